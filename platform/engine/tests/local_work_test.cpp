// Local reads and the frame they belong to: on the virtual clock a read sent
// in one frame is done when the next frame begins, however slow the disk;
// on the wall clock, and for the network, real time decides.
#include "engine/local_work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/download_cache.h"
#include "engine/engine.h"
#include "engine/web_request.h"
#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A disk that takes 100 ms for every read.
void MakeLocalReadsSlow() {
  WebRequestSettings::SetLocalReadHook(
      [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
}

// Sends a request from a component's Update in the frame the test names, and
// notes what the request reads like at points of that frame and the next one.
class Sender : public Component {
 public:
  std::function<WebRequest()> make;
  std::int64_t sendInFrame = 2;
  std::optional<WebRequest> request;
  bool doneInSendFrame = true;  // at LateUpdate of the frame that sent it
  std::uint64_t bytesInSendFrame = 1;
  std::optional<bool> doneWhenNextFrameBegan;  // first thing the next frame runs

  void Update() override {
    if (Time::frameCount() + 1 != sendInFrame) return;
    request.emplace(make());
    request->Send();
    Engine::Post([this] { doneWhenNextFrameBegan = request->isDone(); });
  }
  void LateUpdate() override {
    if (!request || Time::frameCount() + 1 != sendInFrame) return;
    doneInSendFrame = request->isDone();
    bytesInSendFrame = request->downloadedBytes();
  }
};

class LocalWorkTest : public testing::Test {
 protected:
  void SetUp() override {
    fixtures::WriteFile(folder_.path() / "config/items.json", R"([1, 2, 3])");
    fs::create_directories(folder_.path() / "empty-folder");
    DownloadCache::Shared().SetFolders({folder_.path() / "cache"});
    const std::string stored = DownloadCache::Shared().Store("ui", Hash128::Parse(kHash), "cached bundle");
    ASSERT_TRUE(stored.empty()) << stored;
  }
  void TearDown() override {
    WebRequestSettings::Reset();
    DownloadCache::Shared().SetFolders({});
  }

  std::string FileUrl(const std::string& relative) const {
    return "file://" + (folder_.path() / relative).string();
  }

  static constexpr const char* kHash = "0123456789abcdef0123456789abcdef";
  fixtures::TempFolder folder_;
};

TEST_F(LocalWorkTest, SlowLocalReadOfAFrameIsDoneWhenTheNextFrameBegins) {
  struct Case {
    const char* name;
    std::function<WebRequest()> make;
    const char* body;  // nullptr: an error
  };
  const Case cases[] = {
      {"file URL", [this] { return WebRequest::Get(FileUrl("config/items.json")); }, "[1, 2, 3]"},
      {"absolute path", [this] { return WebRequest::Get((folder_.path() / "config/items.json").string()); },
       "[1, 2, 3]"},
      {"missing file", [this] { return WebRequest::Get(FileUrl("config/none.json")); }, nullptr},
      {"folder", [this] { return WebRequest::Get(FileUrl("empty-folder")); }, nullptr},
      {"download-cache hit",
       [] {
         return WebRequest::GetAssetBundle("https://content.invalid/bundles/ui.hd", Hash128::Parse(kHash), 0);
       },
       "cached bundle"},
      {"cache miss read from a file",
       [this] {
         return WebRequest::GetAssetBundle(FileUrl("config/items.json"),
                                           Hash128::Parse("ffffffffffffffffffffffffffffffff"), 0);
       },
       "[1, 2, 3]"},
  };
  MakeLocalReadsSlow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine(EngineOptions().WithVirtualClock(true));
    auto* sender = GameObject::Create("sender")->AddComponent<Sender>();
    sender->make = c.make;
    engine.RunFrames(2);  // the second frame sends
    ASSERT_TRUE(sender->request.has_value());
    EXPECT_FALSE(sender->doneInSendFrame);
    EXPECT_EQ(sender->bytesInSendFrame, 0u);
    engine.Tick();
    ASSERT_TRUE(sender->doneWhenNextFrameBegan.has_value());
    EXPECT_TRUE(*sender->doneWhenNextFrameBegan);
    if (c.body != nullptr) {
      EXPECT_EQ(sender->request->error(), "");
      EXPECT_EQ(sender->request->text(), c.body);
      EXPECT_EQ(sender->request->responseCode(), 200);
      EXPECT_EQ(sender->request->downloadProgress(), 1.0f);
    } else {
      EXPECT_NE(sender->request->error(), "");
    }
  }
}

TEST_F(LocalWorkTest, OnTheWallClockALocalReadTakesTheTimeItTakes) {
  std::promise<void> disk;
  std::shared_future<void> diskReady = disk.get_future().share();
  WebRequestSettings::SetLocalReadHook([diskReady](const std::string&) { diskReady.wait(); });
  ConsoleCapture console(false);
  Engine engine(EngineOptions().WithVirtualClock(false));
  auto* sender = GameObject::Create("sender")->AddComponent<Sender>();
  sender->make = [&] { return WebRequest::Get(FileUrl("config/items.json")); };
  engine.Tick();
  engine.Tick();  // sends
  engine.Tick();  // the disk has not answered: the frame does not wait for it
  ASSERT_TRUE(sender->doneWhenNextFrameBegan.has_value());
  EXPECT_FALSE(*sender->doneWhenNextFrameBegan);
  EXPECT_FALSE(sender->request->isDone());
  EXPECT_EQ(console.Count(LogType::Error), 0u);  // no frame waited for it
  disk.set_value();
  EXPECT_TRUE(engine.TickUntil([&] { return sender->request->isDone(); }, 10));
  EXPECT_EQ(sender->request->text(), "[1, 2, 3]");
}

TEST_F(LocalWorkTest, ABundleMissingFromTheCacheIsFetchedInRealTime) {
  fixtures::TempFolder served;
  fixtures::WriteFile(served.path() / "bundles/shop.hd", "served bundle");
  fixtures::ContentServer server(served.path());
  server.SetFault("/bundles/shop.hd", fixtures::Fault::GateAfter(0));
  ConsoleCapture console(false);
  Engine engine(EngineOptions().WithVirtualClock(true));
  WebRequest request = WebRequest::GetAssetBundle(server.Url("/bundles/shop.hd"), Hash128::Parse(kHash), 0);
  request.Send();
  ASSERT_TRUE(server.WaitUntilHeld("/bundles/shop.hd"));
  engine.RunFrames(3);  // the frames go on while the server holds the reply
  EXPECT_FALSE(request.isDone());
  EXPECT_EQ(console.Count(LogType::Error), 0u);  // no frame waited for it
  server.OpenGate("/bundles/shop.hd");
  EXPECT_TRUE(engine.TickUntil([&] { return request.isDone(); }, 10));
  EXPECT_EQ(request.text(), "served bundle");
}

TEST_F(LocalWorkTest, AbortWinsOverALocalResultNotYetReported) {
  Engine engine(EngineOptions().WithVirtualClock(true));
  WebRequest request = WebRequest::Get(FileUrl("config/items.json"));
  request.Send();
  request.Abort();
  EXPECT_TRUE(request.isDone());
  engine.RunFrames(2);
  EXPECT_EQ(request.error(), "Request aborted");
  EXPECT_EQ(request.data(), "");
  EXPECT_EQ(request.responseCode(), 0);
}

TEST(LocalWorkOrderTest, ReportsRunWhenTheNextFrameBeginsInTheOrderTheWorkBegan) {
  Engine engine(EngineOptions().WithVirtualClock(true));
  std::vector<std::string> log;
  LocalWork first = LocalWork::Begin([&] { log.push_back("first"); });
  LocalWork second = LocalWork::Begin([&] { log.push_back("second"); });
  LocalWork dropped = LocalWork::Begin([&] { log.push_back("dropped"); });
  EXPECT_TRUE(first.holdsFrame());
  std::thread worker([&] {
    second.Finish();
    dropped.Release();
    first.Finish();
  });
  worker.join();
  EXPECT_TRUE(log.empty());
  Engine::Post([&] { log.push_back("posted"); });
  engine.Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "posted"}));
  first.Finish();  // once only
  engine.Tick();
  EXPECT_EQ(log.size(), 3u);
}

TEST(LocalWorkOrderTest, WithoutAVirtualClockWorkReportsTheMomentItFinishes) {
  for (bool withWallClockEngine : {false, true}) {
    std::optional<Engine> engine;
    if (withWallClockEngine) engine.emplace(EngineOptions().WithVirtualClock(false));
    int reports = 0;
    LocalWork work = LocalWork::Begin([&] { ++reports; });
    EXPECT_FALSE(work.holdsFrame());
    work.Finish();
    EXPECT_EQ(reports, 1);
  }
}

TEST(LocalWorkOrderTest, WorkStillHeldWhenTheEngineGoesReportsThen) {
  int reports = 0;
  LocalWork finished;
  LocalWork running;
  {
    Engine engine(EngineOptions().WithVirtualClock(true));
    finished = LocalWork::Begin([&] { ++reports; });
    running = LocalWork::Begin([&] { reports += 10; });
    finished.Finish();
  }
  EXPECT_EQ(reports, 1);
  running.Finish();  // no engine waits any more: at once
  EXPECT_EQ(reports, 11);
}

}  // namespace
}  // namespace engine
