/*
 * Tests the path hook by itself from a table of cases, then the helper against real folders, a
 * local content server and a Lua state. WritePackage lays out a package on disk, for the built-in
 * folder in SetUp and for the server root in ServeUpdate, so both sides have the same format.
 * Callbacks in Lua record what they receive in globals; a test starts an operation, ticks the
 * engine until the call counter is high enough, then reads those globals. The asset package and
 * preferences keep process-wide state, which the fixture resets before and after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assetpkg/asset_package.h"
#include "assetpkg/content_hash.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "fixtures/content_server.h"
#include "fixtures/logger_state_test.h"
#include "fixtures/temp_folder.h"
#include "launch/asset_package_custom_loader.h"
#include "launch/asset_package_helper.h"
#include "launch/register.h"
#include "lua/lua_state.h"
#include "lua/stack.h"

namespace ZuFramework {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using Package = std::map<std::string, Files>;

// Returns the text of the version list because CheckUpdate needs the hash of exactly those bytes.
// Files of all manifests go into one shared "files" folder, so a path listed under two manifests
// would be written twice and keep the later bytes.
std::string WritePackage(const fs::path& folder, const Package& package) {
  assetpkg::FileList versions;
  for (const auto& [manifestName, files] : package) {
    assetpkg::FileList manifest;
    for (const auto& [path, bytes] : files) {
      fixtures::WriteFile(folder / "files" / path, bytes);
      manifest.Add({path, assetpkg::ContentHash(bytes), bytes.size()});
    }
    // The manifest is hashed as text, after its last entry is added. A changed file therefore
    // changes its manifest's hash, which in turn changes the version list and its hash.
    std::string text = manifest.ToText();
    fixtures::WriteFile(folder / "manifests" / manifestName, text);
    versions.Add({manifestName, assetpkg::ContentHash(text), text.size()});
  }
  fixtures::WriteFile(folder / assetpkg::kVersionListName, versions.ToText());
  return versions.ToText();
}

// ---- The path hook

struct HookCase {
  const char* what;
  std::vector<AssetPackageReplacePath> replace;
  std::vector<std::string> withoutExtension;
  std::string path;
  // Holds nullopt when the hook must give no extra name, which differs from giving back the same
  // path, as the "no extension to cut" case expects.
  std::optional<std::string> expected;
};

class CustomLoaderTest : public ::testing::TestWithParam<HookCase> {};

TEST_P(CustomLoaderTest, GivesTheExtraLoadName) {
  const HookCase& c = GetParam();
  AssetPackageCustomLoader loader;
  loader.replacePath = c.replace;
  loader.withoutExtensionPathList = c.withoutExtension;
  EXPECT_EQ(loader.CustomLoader(c.path), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    PathHook, CustomLoaderTest,
    ::testing::Values(
        HookCase{"leading folder replaced", {{"Art/", "Res/"}}, {}, "Art/ui/a.png", "Res/ui/a.png"},
        HookCase{"replaced, then extension cut", {{"Art/", "Res/"}}, {"Res/"}, "Art/ui/a.png", "Res/ui/a"},
        HookCase{"no key and no prefix", {{"Art/", "Res/"}}, {"Res/"}, "Other/a.png", std::nullopt},
        HookCase{"listed prefix without key", {{"Art/", "Res/"}}, {"Other/"}, "Other/a.png", "Other/a"},
        HookCase{"every occurrence replaced", {{"Art/", "Res/"}}, {}, "Art/x/Art/b.png", "Res/x/Res/b.png"},
        HookCase{"first match wins", {{"Art/", "A/"}, {"Art/ui/", "B/"}}, {}, "Art/ui/a.png", "A/ui/a.png"},
        HookCase{"empty key never matches", {{"", "X/"}}, {}, "a.png", std::nullopt},
        HookCase{"key not at the start", {{"ui/", "X/"}}, {}, "Art/ui/a.png", std::nullopt},
        HookCase{"no extension to cut", {}, {"Res/"}, "Res/v1.2/file", "Res/v1.2/file"},
        HookCase{"missing lists", {}, {}, "Res/a.png", std::nullopt}));

// ---- The helper

class AssetPackageHelperTest : public testing::LoggerStateTest {
 protected:
  // The built-in package must be on disk before InitializeVersions, and the folders must be set by
  // then. That operation is already finished when it returns, so no engine ticks are needed here.
  void SetUp() override {
    LoggerStateTest::SetUp();
    engine::Preferences::ResetForTests();
    assetpkg::AssetPackage::ResetForTests();
    assetpkg::AssetPackage::SetFolders(builtIn_.path(), download_.path());
    assetpkg::AssetPackage::SetDownloadRoot(server_.Url("/pkg"));
    WritePackage(builtIn_.path(), {{"lua", builtInFiles_}, {"art", {{"Art/ui/a.png", "png"}}}});
    ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
    // select("#", ...) also counts nil arguments, so N tells a lone false from false followed by
    // nil. With a single argument OP and STATUS become nil.
    Launch::RegisterLuaApi(state_);
    // cb(...) records its argument count, first argument and the operation.
    state_.DoString(R"(
      CALLS = 0
      function cb(...)
        CALLS = CALLS + 1
        N = select("#", ...)
        FIRST = (...)
        OP = select(2, ...)
        STATUS = OP and OP.status
      end
      PROGRESS = 0
      function progress(d, t, b) PROGRESS = PROGRESS + 1; LAST_D, LAST_T = d, t end
    )");
    // Created after the package is initialised; the script test relies on this component being
    // there when it reads Instance.
    object_ = engine::GameObject::Create("AssetPackage");
    helper_ = object_->AddComponent<AssetPackageHelper>();
  }
  // The scene object goes first, while the server and the Lua state it may use still exist. The
  // shared state is cleared afterwards so that nothing leaks into the next test.
  void TearDown() override {
    engine::DestroyImmediate(object_);
    server_.Stop();
    assetpkg::AssetPackage::ResetForTests();
    engine::Preferences::ResetForTests();
    LoggerStateTest::TearDown();
  }

  lua::LuaFunctionPtr Fn(const char* name) { return state_.GetFunction(name); }
  template <class T>
  T Global(const char* name) {
    lua_State* L = state_.L();
    // Remembers the stack height before the push, so the value is dropped on return. T should own
    // its data, as int, bool, double and std::string do, because the Lua value may be collected
    // once popped.
    lua::detail::TopGuard guard{L, lua_gettop(L)};
    state_.PushGlobal(name);
    return lua::Stack<T>::Get(L, -1);
  }
  // The counter is never reset within a test, so n is a running total: a second callback is
  // awaited with 2. The result is false if the cap passes first.
  bool Wait(const char* calls, int n, double cap = 10) {
    return engine_.TickUntil([&] { return Global<int>(calls) >= n; }, cap);
  }
  // The server holds a newer package; its changed manifests are fetched, so
  // size queries see the changed files.
  void FetchUpdatedManifests() {
    // The ASSERT macros below leave only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    std::string versions = ServeUpdate();
    auto check = assetpkg::AssetPackage::CheckUpdate(server_.Url("/pkg/versions.txt"),
                                                     assetpkg::ContentHash(versions));
    ASSERT_TRUE(engine_.TickUntil([&] { return check->isDone(); }, 10));
    auto manifests = check->DownloadAsync();
    ASSERT_TRUE(engine_.TickUntil([&] { return manifests->isDone(); }, 10));
    ASSERT_TRUE(manifests->succeeded()) << manifests->error();
  }
  // Compared with the built-in package, Game/b.lua is new (8 bytes) and zu_main.lua has changed
  // (11 bytes). Game/a.lua and the art manifest are identical, so they add nothing to a download.
  std::string ServeUpdate() {
    Files remote = builtInFiles_;
    remote["Game/b.lua"] = "return 2";
    remote["ZuMain/zu_main.lua"] = "print('v2')";
    return WritePackage(server_.root() / "pkg", {{"lua", remote}, {"art", {{"Art/ui/a.png", "png"}}}});
  }

  // Declared before the engine, whose initialiser takes this path; members are built in
  // declaration order and destroyed in reverse. serverRoot_ and server_ depend on each other in
  // the same way.
  fixtures::TempFolder persistent_;
  engine::Engine engine_{engine::EngineOptions().WithPersistentDataPath(persistent_.path())};
  fixtures::TempFolder builtIn_;
  fixtures::TempFolder download_;
  fixtures::TempFolder serverRoot_;
  fixtures::ContentServer server_{serverRoot_.path()};
  Files builtInFiles_{{"ZuMain/zu_main.lua", "print('v1')"}, {"Game/a.lua", "return 1"}};
  lua::LuaState state_;
  engine::GameObject* object_ = nullptr;
  AssetPackageHelper* helper_ = nullptr;
};

TEST_F(AssetPackageHelperTest, HookOnTheSceneObjectGivesExtraNamesAtInitialisation) {
  auto* hook = object_->AddComponent<AssetPackageCustomLoader>();
  hook->replacePath = {{"Art/", "Res/"}};
  hook->withoutExtensionPathList = {"Res/"};
  // Extra names are worked out during initialisation, so it has to run again after the hook is
  // configured, and once more after the hook is destroyed.
  ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  EXPECT_TRUE(AssetPackageHelper::Contains("Res/ui/a"));
  EXPECT_TRUE(AssetPackageHelper::Contains("Art/ui/a.png"));
  EXPECT_FALSE(AssetPackageHelper::Contains("Res/ui/b"));
  engine::DestroyImmediate(hook);  // the hook stays in the chain and answers nothing
  ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
  EXPECT_FALSE(AssetPackageHelper::Contains("Res/ui/a"));
}

TEST_F(AssetPackageHelperTest, BackupFlagIsSetDeletedAndSavedAtOnce) {
  AssetPackageHelper::BackupVersionFile();
  EXPECT_EQ(engine::Preferences::GetInt(AssetPackageHelper::BackupVersionFileFlag), 1);
  // The test makes no save call of its own, so the file can exist only if the helper wrote it.
  EXPECT_TRUE(fs::exists(engine::Preferences::FilePath()));
  AssetPackageHelper::DeleteBackupVersionFile();
  EXPECT_FALSE(engine::Preferences::HasKey("BackupVersionFileFlag"));
}

TEST_F(AssetPackageHelperTest, RestoreWithoutTheFlagOnlyWritesItsLine) {
  fixtures::WriteFile(download_.path() / "files/Game/a.lua", "return 1");
  // -1 stands for a missing key, left so by SetUp, and 0 for a key stored as zero. The missing
  // case must come first, since the key stays once it is set.
  for (int flag : {-1, 0}) {
    if (flag == 0) engine::Preferences::SetInt("BackupVersionFileFlag", 0);
    // A fresh capture per pass keeps the first pass's line from satisfying the second check.
    engine::ConsoleCapture console(false);
    tasks::Task<void> restore = AssetPackageHelper::RestoreBackupVersionFile();
    ASSERT_TRUE(engine_.TickUntil([&] { return restore.IsCompleted(); }, 5));
    EXPECT_TRUE(console.Contains(engine::LogType::Log, "no need to restore backup version file."));
    EXPECT_TRUE(fs::exists(download_.path() / "files/Game/a.lua"));
  }
}

TEST_F(AssetPackageHelperTest, RestoreWithTheFlagClearsDownloadsAndRemovesTheFlag) {
  // Stands in for an earlier download; its disappearance shows that the folder was cleared.
  fixtures::WriteFile(download_.path() / "files/Game/a.lua", "return 1");
  AssetPackageHelper::BackupVersionFile();
  engine::ConsoleCapture console(false);
  tasks::Task<void> restore = AssetPackageHelper::RestoreBackupVersionFile();
  ASSERT_TRUE(engine_.TickUntil([&] { return restore.IsCompleted(); }, 5));
  restore.Result();
  EXPECT_FALSE(fs::exists(download_.path() / "files/Game/a.lua"));
  EXPECT_FALSE(engine::Preferences::HasKey("BackupVersionFileFlag"));
  EXPECT_FALSE(console.Contains("no need to restore"));
}

TEST_F(AssetPackageHelperTest, WaitOprOnAnEndedOperationCallsBackOneSecondLater) {
  std::shared_ptr<assetpkg::Operation> ended = assetpkg::AssetPackage::InitializeVersions();
  ASSERT_TRUE(ended->isDone());
  auto callback = Fn("cb");
  helper_->WaitOpr(ended, callback);
  // The wait applies even though the operation has ended: nothing at 0.9 seconds, one call by 1.1.
  engine_.RunFor(0.9);
  EXPECT_EQ(Global<int>("CALLS"), 0);
  engine_.RunFor(0.2);
  EXPECT_EQ(Global<int>("CALLS"), 1);
  EXPECT_EQ(Global<int>("N"), 1);  // the operation alone
  EXPECT_TRUE(callback->IsReleased());
  EXPECT_TRUE(AssetPackageHelper::IsOprSuccess(ended.get()));
  EXPECT_FALSE(AssetPackageHelper::IsOprSuccess(nullptr));
  EXPECT_THROW(helper_->WaitOpr(nullptr, Fn("cb")), std::invalid_argument);
}

TEST_F(AssetPackageHelperTest, CheckUpdateReportsTrueAndTheCheckOrFalseAlone) {
  std::string versions = ServeUpdate();
  engine::ConsoleCapture console(false);
  // The file is served normally, but its hash differs from the one given, so the check fails.
  helper_->CheckUpdate(server_.Url("/pkg/versions.txt"), assetpkg::ContentHash("other"), Fn("cb"));
  ASSERT_TRUE(Wait("CALLS", 1));
  EXPECT_EQ(Global<int>("N"), 1);
  EXPECT_FALSE(Global<bool>("FIRST"));
  // Must be checked before the second call, because the same capture later receives this line from
  // the successful check.
  EXPECT_FALSE(console.Contains("[cs]CheckUpdate done"));

  helper_->CheckUpdate(server_.Url("/pkg/versions.txt"), assetpkg::ContentHash(versions), Fn("cb"));
  ASSERT_TRUE(Wait("CALLS", 2));
  EXPECT_EQ(Global<int>("N"), 2);
  EXPECT_TRUE(Global<bool>("FIRST"));
  EXPECT_EQ(Global<int>("STATUS"), 2);
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "[cs]CheckUpdate done"));
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "[cs]CheckUpdate downloadAsync done"));
}

TEST_F(AssetPackageHelperTest, SizeQueriesReportTheirOperationAndIgnoreRecursion) {
  ASSERT_NO_FATAL_FAILURE(FetchUpdatedManifests());

  // Results are appended in callback order. Zero is true in Lua, so a size of 0 would stay 0 and
  // only a failed query gives -1.
  state_.DoString("SIZES = {}; function sized(ok, op) SIZES[#SIZES + 1] = ok and op.totalSize or -1 end");
  engine::ConsoleCapture console(false);
  helper_->GetDownloadSizeWithDirectory(Fn("sized"), "Game", true);
  helper_->GetDownloadSizeWithDirectory(Fn("sized"), "Game", false);
  helper_->GetDownloadSizeWithManifest(Fn("sized"), "lua");
  helper_->GetDownloadSizeWithManifests(Fn("sized"), {"lua", "art"});
  helper_->GetDownloadSizeWithManifest(Fn("sized"), "no such manifest");
  engine_.RunFrames(2);
  state_.DoString("SIZES_TEXT = table.concat(SIZES, ',')");
  const std::string changed = std::to_string(std::string("return 2").size());
  const std::string all = std::to_string(std::string("return 2").size() + std::string("print('v2')").size());
  // Expected text is "8,8,19,19,-1": Game holds only the new 8-byte file, lua adds the 11-byte
  // one, and art adds 0.
  EXPECT_EQ(Global<std::string>("SIZES_TEXT"), changed + "," + changed + "," + all + "," + all + ",-1");
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "[cs]getDownloadSizeWithManifest done"));
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "[cs]getDownloadSizeWithManifests done"));
}

TEST_F(AssetPackageHelperTest, DownloadReportsProgressThenTrueAndTheDownload) {
  ASSERT_NO_FATAL_FAILURE(FetchUpdatedManifests());
  auto size = assetpkg::AssetPackage::GetDownloadSizeWithManifest("lua");
  ASSERT_TRUE(size->succeeded());

  auto done = Fn("cb");
  auto update = Fn("progress");
  helper_->DownloadAsync(size, done, update);
  ASSERT_TRUE(Wait("CALLS", 1));
  EXPECT_TRUE(Global<bool>("FIRST"));
  EXPECT_EQ(Global<int>("N"), 2);
  EXPECT_EQ(Global<int>("STATUS"), 2);
  // Only a lower bound, since the number of reports depends on how the download falls across
  // frames.
  EXPECT_GE(Global<int>("PROGRESS"), 1);
  EXPECT_EQ(Global<double>("LAST_T"), static_cast<double>(size->totalSize()));
  EXPECT_TRUE(done->IsReleased());
  EXPECT_TRUE(update->IsReleased());
  // The built-in package has no Game/b.lua, so these bytes can only come from the download.
  EXPECT_EQ(assetpkg::AssetPackage::LoadText("Game/b.lua")->bytes(), "return 2");
}

TEST_F(AssetPackageHelperTest, FailedDownloadReportsFalseAlone) {
  ASSERT_NO_FATAL_FAILURE(FetchUpdatedManifests());
  auto size = assetpkg::AssetPackage::GetDownloadSizeWithManifest("lua");
  // Only this file fails while zu_main.lua is still served, so one missing file is enough to fail
  // the whole download. The null progress callback below is accepted, unlike a null size
  // operation.
  server_.SetFault("/pkg/files/Game/b.lua", fixtures::Fault::Status(404));
  helper_->DownloadAsync(size, Fn("cb"), nullptr);
  ASSERT_TRUE(Wait("CALLS", 1));
  EXPECT_FALSE(Global<bool>("FIRST"));
  EXPECT_EQ(Global<int>("N"), 1);
  EXPECT_THROW(helper_->DownloadAsync(nullptr, Fn("cb"), nullptr), std::invalid_argument);
}

TEST_F(AssetPackageHelperTest, ScriptsReachTheHelperThroughItsRegisteredClass) {
  std::shared_ptr<assetpkg::Operation> ended = assetpkg::AssetPackage::InitializeVersions();
  // waitWith is global so that C++ can hand it an operation, which a text chunk cannot receive; it
  // keeps the local h alive as an upvalue.
  state_.DoString(R"(
    local H = ZuFramework.AssetPackageHelper
    local h = H.Instance
    assert(h ~= nil)
    assert(h:Contains("Game/a.lua") and not h:Contains("Game/zz.lua"))
    h:BackupVersionFile()
    function waitWith(op) h:WaitOpr(op, cb); OK_OP = h:IsOprSuccess(op) end
    assert(H.RestoreBackupVersionFile ~= nil)  -- static, for the launch
  )");
  EXPECT_EQ(engine::Preferences::GetInt("BackupVersionFileFlag"), 1);
  state_.GetFunction("waitWith")->Call(ended);
  EXPECT_TRUE(Global<bool>("OK_OP"));
  // Runs just past the one-second delay of WaitOpr.
  engine_.RunFor(1.1);
  EXPECT_EQ(Global<int>("CALLS"), 1);
  state_.DoString("STATUS = FIRST.status");  // WaitOpr passes the operation alone
  EXPECT_EQ(Global<int>("STATUS"), 2);
}

}  // namespace
}  // namespace ZuFramework
