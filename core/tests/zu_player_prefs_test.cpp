#include "core/zu_player_prefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/coroutine_proxy.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "fixtures/temp_folder.h"

namespace ZuFramework {
namespace {

using engine::Preferences;

class PlayerPrefsTest : public ::testing::Test {
 public:
  void SetUp() override {
    Reset();
    Start();
  }
  void TearDown() override {
    engine_.reset();
    Reset();
  }
  static void Reset() {
    ZuPlayerPrefs::ResetForTests();
    CoroutineProxy::ResetForTests();
    Preferences::ResetForTests();
  }
  void Start() { engine_.emplace(engine::EngineOptions().WithPersistentDataPath(folder_.path())); }
  // Runs frames on the virtual clock.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Tick();
  }
  // How many of the keys the engine's store holds.
  static int Stored(const std::vector<std::string>& keys) {
    int n = 0;
    for (const auto& k : keys) n += Preferences::HasKey(k) ? 1 : 0;
    return n;
  }

  fixtures::TempFolder folder_;
  std::optional<engine::Engine> engine_;
};

// The change that starts the flush task runs its first step at once (60
// down to 59), so a lone change is written in the 59th frame after it; a
// change while the task waits restarts the count, written in the 60th.
constexpr int kQuiet = ZuPlayerPrefs::FLUSH_DELAY_FRAMES - 1;
constexpr int kQuietAfterLater = ZuPlayerPrefs::FLUSH_DELAY_FRAMES;

TEST_F(PlayerPrefsTest, WriteBehindOnTheVirtualClock) {
  struct Case {
    const char* name;
    std::function<void(PlayerPrefsTest&)> run;
  };
  const Case cases[] = {
      {"probe",
       [](PlayerPrefsTest& t) {
         ZuPlayerPrefs::SetInt("p", 4);
         for (int i = 1; i < 70; ++i) {
           t.Frames(1);
           if (Preferences::HasKey("p")) {
             printf("written at %d\n", i);
             break;
           }
         }
       }},
      {"read-your-write before the store sees it",
       [](PlayerPrefsTest& t) {
         EXPECT_EQ(ZuPlayerPrefs::SetInt("a", 4), 4);
         EXPECT_EQ(ZuPlayerPrefs::GetInt("a"), 4);
         EXPECT_TRUE(ZuPlayerPrefs::HasKey("a"));
         t.Frames(kQuiet - 1);
         EXPECT_FALSE(Preferences::HasKey("a"));
         t.Frames(1);
         EXPECT_EQ(Preferences::GetInt("a"), 4);
         EXPECT_EQ(ZuPlayerPrefs::PendingCount(), 0u);
       }},
      {"set then delete reaches the store as a deletion only",
       [](PlayerPrefsTest& t) {
         Preferences::SetString("s", "old");
         ZuPlayerPrefs::SetString("s", "new");
         ZuPlayerPrefs::DeleteKey("s");
         EXPECT_FALSE(ZuPlayerPrefs::HasKey("s"));
         EXPECT_EQ(ZuPlayerPrefs::PendingCount(), 1u);
         EXPECT_EQ(Preferences::GetString("s"), "old");
         t.Frames(kQuietAfterLater - 1);
         EXPECT_TRUE(Preferences::HasKey("s"));
         t.Frames(1);
         EXPECT_FALSE(Preferences::HasKey("s"));
         ZuPlayerPrefs::DeleteKey("s");  // known to be absent: nothing more
         EXPECT_EQ(ZuPlayerPrefs::PendingCount(), 0u);
         t.Frames(1);  // the wait after the last write
         EXPECT_FALSE(ZuPlayerPrefs::IsFlushScheduled());
       }},
      {"the same value twice changes nothing and keeps the quiet period",
       [](PlayerPrefsTest& t) {
         ZuPlayerPrefs::SetInt("v", 1);
         t.Frames(30);
         ZuPlayerPrefs::SetInt("v", 1);
         t.Frames(kQuiet - 30);
         EXPECT_EQ(Preferences::GetInt("v"), 1);
         ZuPlayerPrefs::SetInt("v", 1);
         EXPECT_EQ(ZuPlayerPrefs::PendingCount(), 0u);
       }},
      {"a change each frame postpones the write",
       [](PlayerPrefsTest& t) {
         for (int i = 0; i < 100; ++i) {
           ZuPlayerPrefs::SetInt("busy", i);
           t.Frames(1);
         }
         EXPECT_FALSE(Preferences::HasKey("busy"));
         // The last change came before the loop's last frame.
         t.Frames(kQuietAfterLater - 2);
         EXPECT_FALSE(Preferences::HasKey("busy"));
         t.Frames(1);
         EXPECT_EQ(Preferences::GetInt("busy"), 99);
       }},
      {"13 pending are written 1, 6, 6",
       [](PlayerPrefsTest& t) {
         std::vector<std::string> keys;
         for (int i = 0; i < 13; ++i) keys.push_back("k" + std::to_string(i + 10));
         for (const auto& k : keys) ZuPlayerPrefs::SetFloat(k, 0.5f);
         t.Frames(kQuietAfterLater - 1);
         EXPECT_EQ(Stored(keys), 0);
         std::vector<int> perFrame;
         for (int i = 0; i < 4; ++i) {
           const int before = Stored(keys);
           t.Frames(1);
           perFrame.push_back(Stored(keys) - before);
         }
         EXPECT_EQ(perFrame, (std::vector<int>{1, 6, 6, 0}));
         EXPECT_FALSE(ZuPlayerPrefs::IsFlushScheduled());
         EXPECT_EQ(Preferences::GetFloat("k22"), 0.5f);
       }},
      {"DeleteAll while pending empties the store and writes nothing",
       [](PlayerPrefsTest& t) {
         Preferences::SetInt("direct", 1);
         ZuPlayerPrefs::SetInt("x", 1);
         ZuPlayerPrefs::SetString("y", "z");
         t.Frames(10);
         ZuPlayerPrefs::DeleteAll();
         EXPECT_FALSE(Preferences::HasKey("direct"));
         EXPECT_TRUE(ZuPlayerPrefs::IsFlushScheduled());
         t.Frames(kQuiet);
         EXPECT_FALSE(ZuPlayerPrefs::IsFlushScheduled());
         EXPECT_FALSE(Preferences::HasKey("x"));
         EXPECT_FALSE(Preferences::HasKey("y"));
       }},
      {"a known-absent key ignores a later direct store write",
       [](PlayerPrefsTest& t) {
         EXPECT_EQ(ZuPlayerPrefs::GetInt("absent", 5), 5);
         Preferences::SetInt("absent", 9);
         EXPECT_EQ(ZuPlayerPrefs::GetInt("absent", 5), 5);
         EXPECT_FALSE(ZuPlayerPrefs::HasKey("absent"));
         // A synced key written directly keeps its cached value; the next
         // flushed change overwrites the store.
         ZuPlayerPrefs::SetInt("synced", 1);
         t.Frames(kQuiet);
         Preferences::SetInt("synced", 7);
         EXPECT_EQ(ZuPlayerPrefs::GetInt("synced"), 1);
         ZuPlayerPrefs::SetInt("synced", 2);
         t.Frames(kQuiet);
         EXPECT_EQ(Preferences::GetInt("synced"), 2);
       }},
      {"wrong-type reads fail with the state unchanged",
       [](PlayerPrefsTest&) {
         ZuPlayerPrefs::SetInt("n", 3);
         EXPECT_THROW(ZuPlayerPrefs::GetFloat("n"), ZuInvalidCastError);
         EXPECT_THROW(ZuPlayerPrefs::GetString("n"), ZuInvalidCastError);
         EXPECT_EQ(ZuPlayerPrefs::GetInt("n"), 3);
         EXPECT_EQ(ZuPlayerPrefs::PendingCount(), 1u);
         Preferences::SetString("t", "text");
         EXPECT_EQ(ZuPlayerPrefs::GetString("t"), "text");
         EXPECT_THROW(ZuPlayerPrefs::GetInt("t"), ZuInvalidCastError);
       }},
      {"Save writes everything at once; with nothing pending it does nothing",
       [](PlayerPrefsTest& t) {
         ZuPlayerPrefs::Save();
         EXPECT_FALSE(std::filesystem::exists(Preferences::FilePath()));
         for (int i = 0; i < 20; ++i) ZuPlayerPrefs::SetInt("save" + std::to_string(i), i);
         ZuPlayerPrefs::Save();
         EXPECT_EQ(Preferences::GetInt("save19"), 19);
         EXPECT_TRUE(std::filesystem::exists(Preferences::FilePath()));
         EXPECT_TRUE(ZuPlayerPrefs::IsFlushScheduled());
         t.Frames(kQuietAfterLater);
         EXPECT_FALSE(ZuPlayerPrefs::IsFlushScheduled());
       }},
      {"a destroyed task host does not leave changes unwritten",
       [](PlayerPrefsTest& t) {
         ZuPlayerPrefs::SetInt("h", 1);
         engine::DestroyImmediate(CoroutineProxy::Host()->gameObject());
         ZuPlayerPrefs::SetInt("h", 2);
         t.Frames(kQuiet);
         EXPECT_EQ(Preferences::GetInt("h"), 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.run(*this);
  }
}

TEST_F(PlayerPrefsTest, APauseWritesPendingChangesBeforeTheStoreSaves) {
  ZuPlayerPrefs::SetInt("kept", 42);
  Frames(3);
  engine_->SimulatePause(true);
  // Dropped without quit, as a process killed after the pause.
  engine_.reset();
  ZuPlayerPrefs::ResetForTests();
  Start();
  EXPECT_EQ(ZuPlayerPrefs::GetInt("kept"), 42);
}

TEST_F(PlayerPrefsTest, QuitWritesPendingChanges) {
  ZuPlayerPrefs::SetString("q", "yes");
  engine_->Quit();
  engine_.reset();
  ZuPlayerPrefs::ResetForTests();
  Start();
  EXPECT_EQ(ZuPlayerPrefs::GetString("q"), "yes");
}

}  // namespace
}  // namespace ZuFramework
