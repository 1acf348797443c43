// End to end: zu-content builds a small content source, then a client boots
// on it through the launch sequence: the component table, the asset-package
// start, the scripts, pause and quit, and the game restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "assetpkg/asset_handle.h"
#include "assetpkg/asset_package.h"
#include "assetpkg/package_components.h"
#include "client_app.h"
#include "core/coroutine_proxy.h"
#include "core/game_settings.h"
#include "core/native_utility.h"
#include "core/thread_loom.h"
#include "core/zu_context.h"
#include "core/zu_initialize_proxy.h"
#include "core/zu_logger.h"
#include "di/container.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "engine/preferences.h"
#include "engine/process.h"
#include "engine/screen.h"
#include "fixtures/client_boot_fixture.h"
#include "fixtures/client_source.h"
#include "fixtures/temp_folder.h"
#include "fixtures/wav_file.h"
#include "kits/admediation/ad_mediation_driver.h"
#include "kits/store/store_driver.h"
#include "launch/asset_package_custom_loader.h"
#include "launch/asset_package_helper.h"
#include "launch/config_file_loader.h"
#include "launch/patch_manager.h"
#include "launch/zu_launch_manager.h"
#include "lua/lua.h"
#include "script/asset_bundle_setting.h"
#include "script/lua_manager.h"
#include "services/advertisement_component.h"
#include "tween/tween.h"
#include "ui/audio_player.h"
#include "ui/safe_area_adaptiver.h"

namespace {

namespace fs = std::filesystem;
using namespace ZuFramework;
using fixtures::WriteFile;

// The top-level lines run at each load of the entry script, main when the launch calls it. E2E is
// created just once, because the global outlives a restart, so runs goes 1, 2, 3 and the traces
// read "main 1", "main 2". The built-in configuration is loaded in the first run alone, which
// keeps its late callback out of the traces of a restart. The probe is optional, since scenes with
// a plain ZuLaunchManager do not register it.
constexpr const char* kMainScript = R"(
local function trace(text) ZuFramework.ZuLoggerInterface.Log(2, "[trace] " .. text) end
trace("zu_main base=" .. tostring(UpdateBeat ~= nil) .. (probe and " " .. probe() or ""))
E2E = E2E or { runs = 0 }
function DestroyGame() trace("DestroyGame") end
function OnApplicationPause(paused) trace("pause " .. tostring(paused)) end
function OnApplicationQuit() trace("quit") end
function main()
  E2E.runs = E2E.runs + 1
  trace("main " .. E2E.runs)
  local safe = ZuFramework.Utility.GetReferenceSafeArea()
  E2E.safeArea = string.format("%.2f %.2f %.2f %.2f", safe.x, safe.y, safe.width, safe.height)
  if E2E.runs == 1 then
    ZuFramework.ConfigFileLoader.Instance:LoadLocalConfig("Items", function(name, data)
      trace("built-in " .. name .. " " .. tostring(data))
    end)
  end
end
)";

const std::string kSettings = fixtures::ClientSettings("  luaBundlePrefix: lua_\n");

// The 23 components of the launch table, in order.
const std::vector<std::string>& TableOrder() {
  // Compared with ZuLogger::SimpleTypeName of the live components, so the entries are bare class
  // names without a namespace. A component added to, removed from or moved in the launch table
  // needs the same change here.
  static const std::vector<std::string> names = {"ThreadLoom",
                                                 "PatchManager",
                                                 "LuaManager",
                                                 "LuaFuncManager",
                                                 "AssetManager",
                                                 "AndroidBackDispatcher",
                                                 "EventTriggerManager",
                                                 "FontManager",
                                                 "AudioPlayer",
                                                 "TouchBridge",
                                                 "DownloaderManager",
                                                 "ConfigFileLoader",
                                                 "HTTPRequestSender",
                                                 "NetStreamClient",
                                                 "LocalNotificationComponent",
                                                 "PurchasingComponent",
                                                 "AppleComponent",
                                                 "FacebookComponent",
                                                 "AdvertisementComponent",
                                                 "FirebaseComponent",
                                                 "AIHelpComponent",
                                                 "ZuHelpSdkComponent",
                                                 "CrashSightComponent"};
  return names;
}

// Restarts of this component record where the restart stands; one that is
// told to throws.
struct RestartProbe : ZuComponent {
  // Logs the two values that show where the restart stands: the search bundles, already dropped by
  // the steps before, and the patch manager's count, not yet raised by the step after. A first
  // restart therefore logs "bundles=0 patch=0".
  void Restart() override {
    const auto* lua = LuaManager::Instance();
    engine::Console::Log(
        "[trace] restart-components bundles=" + std::to_string(lua->loader()->searchBundles().size()) +
        " patch=" + std::to_string(PatchManager::Instance()->initializeCount()));
    // Thrown after the log line, so a failing restart still leaves its trace.
    if (s_throw) throw std::runtime_error("probe restart failed");
  }
  // Static because the scene creates the component during the boot, when a test holds no pointer
  // to it. It outlives a test, so TearDown clears it.
  static inline bool s_throw = false;
};

// What the entry script sees when it runs: how many built-in configuration
// files are known and how often the patch manager was initialised.
int ProbeState(lua_State* L) {
  // Runs inside the entry script's first trace, after the components exist, so both Instance()
  // calls have an object. On the first boot it gives "config=2 patch=0".
  const std::string state =
      "config=" + std::to_string(ConfigFileLoader::Instance()->originConfigDict().size()) +
      " patch=" + std::to_string(PatchManager::Instance()->initializeCount());
  // Lua copies the bytes, so the local string may end with this function; the returned 1 is the
  // number of results on the stack.
  lua_pushlstring(L, state.data(), state.size());
  return 1;
}

// The launch with the probe added after the table, so a test sees the
// restart's component step, and the entry script sees the global "probe".
class ProbedLaunch : public ZuLaunchManager {
 public:
  // The order matters: the base call creates the table, LuaManager included, which the last line
  // needs. The probe then becomes the last entry of ComponentList, and the global is in place
  // before the entry script runs.
  void AddComponents() override {
    ZuLaunchManager::AddComponents();
    AddComponent<RestartProbe>();
    LuaManager::Instance()->LuaState()->RegisterGlobal("probe", &ProbeState);
  }
};

// One content is built for the suite and shared; each test gets its own data folder. A test first
// adjusts scene_ or content_, then calls Boot, then runs frames until the trace it waits for
// appears. Boot is left to the test because most of the work happens in the frames after it.
class LaunchEndToEnd : public ZuFramework::testing::ClientBootFixture {
 protected:
  static void SetUpTestSuite() {
    // Must stay alive until TearDownTestSuite, since tests boot straight from the "content" folder
    // inside it.
    s_root = std::make_unique<fixtures::TempFolder>();
    const fs::path source = s_root->path() / "source";
    // The service-platform kit loads its configuration in the first frame.
    fixtures::WriteClientSource(source, kMainScript, kSettings,
                                {.buildNumber = 3, .appId = "e2e", .appSecret = "e2e-placeholder"});
    WriteFile(source / "config/Items.json", "[1, 2, 3]");
    WriteFile(source / "assets/Sfx/Hit.wav", fixtures::WavFile({.frames = 4000}));  // 0.5 s
    // At the rate implied by the line above, 4000 frames in 0.5 s or 8000 a second, this clip
    // lasts 2 s.
    WriteFile(source / "assets/Bgm/Main.wav", fixtures::WavFile({.frames = 16000}));
    engine::ProcessResult built = engine::RunProcess(
        ZU_CONTENT_TOOL, {"build", source.string(), (s_root->path() / "content").string()}, {{}, 60.0});
    // Checked before the exit code, which says nothing about the build when the tool did not
    // start.
    ASSERT_TRUE(built.started) << built.error;
    ASSERT_EQ(built.exitCode, 0);
  }
  static void TearDownTestSuite() { s_root.reset(); }

  // Sets the defaults without booting, so that a test can still replace the scene or the content.
  void SetUp() override {
    content_ = s_root->path() / "content";
    ProbedLaunchScene();
  }

  // Puts back what a test may have changed in process-wide state.
  // DamagedBuiltInPackageIsNamedAtBoot also calls it after each of its cases, so the framework's
  // own call then follows with no new boot between; the steps here must bear being run twice.
  void TearDown() override {
    ClientBootFixture::TearDown();
    RestartProbe::s_throw = false;
    AudioPlayer::ResetForTests();
    NativeUtility::ResetForTests();
    // Installs the host app that the next line updates. The SDK level goes back to 33 after the
    // test that lowers it to 26.
    engine::JavaVm::Instance();
    engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) { s.sdkInt = 33; });
  }

  void ProbedLaunchScene() {
    // Stored, not run: the objects are created when Boot hands the function to BootScene.
    scene_ = [] { engine::GameObject::Create("Launch")->AddComponent<ProbedLaunch>(); };
  }

  // A content copy the test may change.
  fs::path OwnContent() {
    // Call it before Boot, which reads content_, and once per test: a second recursive copy onto
    // the same files would throw. The copy sits beside the "data" folder given to the client, not
    // inside it.
    const fs::path copy = data_.path() / "content-copy";
    fs::copy(content_, copy, fs::copy_options::recursive);
    content_ = copy;
    return copy;
  }

  // Changes to preferences, platform or screen that the launch must already see when it wakes
  // belong in beforeBoot; anything done after this returns may come too late.
  void Boot(const std::function<void()>& beforeBoot = {}) {
    BootScene(data_.path() / "data", content_, "TestLaunch", scene_, beforeBoot);
  }

  static inline std::unique_ptr<fixtures::TempFolder> s_root;
  fs::path content_;
  std::function<void()> scene_;
};

TEST_F(LaunchEndToEnd, WakesTheTableInOrderAndRunsTheScriptsAfterTheConfigurationList) {
  Boot();
  ASSERT_TRUE(RunUntilTrace("main 1"));
  // Waited for separately, as the configuration's callback may come in a later frame than the
  // "main 1" trace.
  ASSERT_TRUE(RunUntil([&] { return Count("built-in Items [1, 2, 3]") == 1; }));

  ZuLaunchManager* launch = ZuLaunchManager::Instance();
  ASSERT_NE(launch, nullptr);
  EXPECT_TRUE(launch->gameObject()->persistent());
  std::vector<std::string> order;
  for (const auto& entry : launch->ComponentList()) {
    // A handle to a destroyed or absent component stops the test here, before it is dereferenced
    // below.
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->hasAwoken());
    // typeid on the dereferenced pointer gives the class of the object itself, not the ZuComponent
    // base.
    order.push_back(ZuLogger::SimpleTypeName(typeid(*entry.Get())));
  }
  order.pop_back();  // the probe
  EXPECT_EQ(order, TableOrder());
  // Each was woken inside its AddComponent, so the engine's order of
  // addition is the table's: a component woken sees the ones above it.
  std::vector<engine::Component*> onObject;
  // The object also carries the launch manager, which is not in its own list; the cast keeps just
  // the ZuComponents, in the order they were added.
  for (auto* c : launch->gameObject()->components())
    if (dynamic_cast<ZuComponent*>(c)) onObject.push_back(c);
  // Equal sizes are asserted first, because the loop indexes both lists with one counter.
  ASSERT_EQ(onObject.size(), launch->ComponentList().size());
  for (std::size_t i = 0; i < onObject.size(); ++i) EXPECT_EQ(onObject[i], launch->ComponentList()[i].Get());

  // The base script ran before the entry script, which ran once before "main",
  // both after the built-in configuration list (the manifest's name and
  // "Items") was read.
  auto trace = Trace();
  // Guards the two indexed reads below.
  ASSERT_GE(trace.size(), 2u);
  // patch=0 holds because a first boot does not initialise the patch manager; that is a step of
  // the restart.
  EXPECT_EQ(trace[0], "zu_main base=true config=2 patch=0");
  EXPECT_EQ(trace[1], "main 1");
  EXPECT_FALSE(ConfigFileLoader::Instance()->originConfigDict().empty());
  EXPECT_NE(engine::GameObject::Find("Native"), nullptr);
  EXPECT_TRUE(engine::GameObject::Find("Native")->persistent());
  EXPECT_TRUE(tween::Tween::initialized());
  EXPECT_EQ(assetpkg::AssetPackage::downloadRoot(),
            "https://content.test/cdn/moonquay/platform/moonquay_en/AssetBundles/");
  // The store brought the online services up in its first frame; the ads set
  // the SDK up when woken, and it reported.
  EXPECT_EQ(storeKit_.servicesState(), kits::store::ServicesState::Initialized);
  EXPECT_EQ(adKit_.log().Count("InitializeSdk"), 1);
  EXPECT_EQ(adKit_.hasUserConsent(), false);
  EXPECT_TRUE(AdvertisementComponent::Instance()->isInited);
  // Covers the whole boot: an error logged by a component or a script up to here fails the test.
  EXPECT_EQ(capture_->Count(engine::LogType::Error) + capture_->Count(engine::LogType::Exception), 0u);
}

TEST_F(LaunchEndToEnd, ScriptSequenceCallbackFiresAfterOneSecond) {
  Boot();
  ASSERT_TRUE(RunUntilTrace("main 1"));
  EXPECT_TRUE(tween::Tween::hooked());  // the launch's Init, before any tween was made
  CallLua(
      "ZuFramework.Sequence.New():AppendInterval(1):AppendCallback(function() "
      "ZuFramework.ZuLoggerInterface.Log(2, '[trace] sequence 1 s') end)");
  engine_->RunFrames(1 + 59);  // the first update starts it; 59 frames of 1/60 s later
  EXPECT_EQ(Count("sequence 1 s"), 0);
  // After the starting update, 59 frames make 59/60 s, just short of the interval; this one
  // completes 60/60 s and fires the callback.
  engine_->RunFrames(1);
  EXPECT_EQ(Count("sequence 1 s"), 1);
}

// The first scene's "Reporter" child starts in the other state, so the
// launch has to switch it.
void ReporterScene(bool startActive) {
  // The launch component goes on last, because adding it wakes it, and by then the child has to be
  // in place with its starting state. A plain ZuLaunchManager is enough here, so the script runs
  // without the probe.
  auto* launch = engine::GameObject::Create("Launch");
  auto* reporter = engine::GameObject::Create("Reporter");
  reporter->transform()->SetParent(launch->transform());
  reporter->SetActive(startActive);
  launch->AddComponent<ZuLaunchManager>();
}

TEST_F(LaunchEndToEnd, ReporterIsActivatedInNonReleaseBuilds) {
  scene_ = [] { ReporterScene(false); };
  Boot();
  // No frame has run since Boot, so the child was switched during the boot itself.
  auto* reporter = ZuLaunchManager::Instance()->transform()->Find("Reporter");
  ASSERT_NE(reporter, nullptr);
  EXPECT_TRUE(reporter->gameObject()->activeSelf());
}

TEST_F(LaunchEndToEnd, ReporterIsDeactivatedInReleaseBuilds) {
  scene_ = [] { ReporterScene(true); };
  // Set before the boot, since the launch decides about the reporter while it starts.
  Boot([] { engine::Preferences::SetString("GameSettings.EnvironmentName", "Release"); });
  auto* reporter = ZuLaunchManager::Instance()->transform()->Find("Reporter");
  ASSERT_NE(reporter, nullptr);
  EXPECT_FALSE(reporter->gameObject()->activeSelf());
  ASSERT_TRUE(RunUntilTrace("main 1"));  // a release build boots as well
}

TEST_F(LaunchEndToEnd, ExistingAssetPackageObjectKeepsItsDownloadRoot) {
  // The package object is created before the launch, which then has to find it and add what it
  // lacks.
  scene_ = [] {
    auto* package = engine::GameObject::Create("AssetPackage");
    package->AddComponent<assetpkg::AssetDownloader>()->SetDownloadRoot("https://kept.test/root/");
    engine::GameObject::Create("Launch")->AddComponent<ZuLaunchManager>();
  };
  Boot();
  ASSERT_TRUE(RunUntilTrace("main 1"));
  EXPECT_EQ(assetpkg::AssetPackage::downloadRoot(), "https://kept.test/root/");
  auto* package = engine::GameObject::Find("AssetPackage");
  ASSERT_NE(package, nullptr);
  EXPECT_TRUE(package->persistent());
  // Exactly one: the launch takes over the downloader it finds. A second one could bring the
  // default download root with it.
  EXPECT_EQ(package->GetComponents<assetpkg::AssetDownloader>().size(), 1u);
  EXPECT_NE(package->GetComponent<assetpkg::AssetUpdater>(), nullptr);
  EXPECT_NE(package->GetComponent<AssetPackageCustomLoader>(), nullptr);
  EXPECT_NE(package->GetComponent<AssetPackageHelper>(), nullptr);
}

TEST_F(LaunchEndToEnd, BootGoesOnWithoutTheConfigurationList) {
  // Changes the test's own copy; the shared content would stay damaged for the tests that follow.
  fs::remove(OwnContent() / "Config/ConfigManifest.txt");
  Boot();
  ASSERT_TRUE(RunUntilTrace("main 1"));
  EXPECT_TRUE(ConfigFileLoader::Instance()->originConfigDict().empty());
  // A missing configuration still reaches the script's callback, with nil as its data, so a script
  // waiting for it goes on.
  ASSERT_TRUE(RunUntilTrace("built-in Items nil"));
}

TEST_F(LaunchEndToEnd, BootGoesOnWhenTheVersionInitialisationFails) {
  fs::remove(OwnContent() / "AssetPackage/versions.txt");
  Boot();
  // Without versions no script can be read: the start-up reaches its last
  // step, which fails in the Lua host.
  ASSERT_TRUE(RunUntil([&] { return SafeAreaAdaptiver::resolution().x > 0; }));
  EXPECT_NE(ConfigFileLoader::Instance(), nullptr);
  // RestartGame comes from the native side and is there although no script ran.
  EXPECT_NE(LuaManager::Instance()->GetFunction("RestartGame"), nullptr);
  EXPECT_EQ(Count("main 1"), 0);
  EXPECT_GE(capture_->Count(engine::LogType::Error) + capture_->Count(engine::LogType::Exception), 1u);
}

// Each way of damaging the built-in package is named at boot, with the file
// and what is wrong with it, before the scripts fail to open.
TEST_F(LaunchEndToEnd, DamagedBuiltInPackageIsNamedAtBoot) {
  // damage receives the copy's AssetPackage folder, while file is relative to the content folder
  // above it. The message must hold the full path of file and the text of why.
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* file;
    const char* why;
  } cases[] = {
      {"no version list", [](const fs::path& p) { fs::remove(p / "versions.txt"); },
       "AssetPackage/versions.txt", "is missing"},
      {"version list that is not one",
       [](const fs::path& p) { WriteFile(p / "versions.txt", "not|a list\n"); }, "AssetPackage/versions.txt",
       "is not a version list"},
      {"manifest with other bytes",
       [](const fs::path& p) { WriteFile(p / "manifests/lua", "ZuLua/base.lua|0123|4\n"); },
       "AssetPackage/manifests/lua", "has hash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case, named after it, so that one case's damage does not reach the next and the
    // copies do not collide.
    const fs::path content = data_.path() / (std::string("content-") + c.name);
    fs::copy(s_root->path() / "content", content, fs::copy_options::recursive);
    content_ = content;
    c.damage(content / "AssetPackage");
    Boot();
    // Opening the base script is where the boot finally fails, so the error that names the cause
    // must be in the log by then.
    ASSERT_TRUE(RunUntil(
        [&] { return capture_->Contains(engine::LogType::Exception, "cannot open ZuLua/base.lua"); }));
    bool named = false;
    for (const auto& line : capture_->lines()) {
      // One single line must meet all four conditions; a path in one message and the reason in
      // another do not count.
      named = named || (line.type == engine::LogType::Error &&
                        line.message.find("AssetPackage:") != std::string::npos &&
                        line.message.find((content / c.file).string()) != std::string::npos &&
                        line.message.find(c.why) != std::string::npos);
    }
    EXPECT_TRUE(named) << "no error names " << c.file;
    // Ends this client so that the next case can boot in the same test.
    TearDown();
  }
}

TEST_F(LaunchEndToEnd, PauseBeforeTheLuaHostDoesNothingAndLaterReachesTheScripts) {
  Boot();
  // Boot returns before the component table has reached LuaManager, which makes the two calls
  // below the early pause this test needs.
  ASSERT_EQ(LuaManager::Instance(), nullptr);
  engine_->SimulatePause(true);
  engine_->SimulatePause(false);
  ASSERT_TRUE(RunUntilTrace("main 1"));
  // The early pause was dropped, not kept and delivered once the scripts were up.
  EXPECT_EQ(Count("pause true"), 0);
  EXPECT_EQ(capture_->Count(engine::LogType::Error) + capture_->Count(engine::LogType::Exception), 0u);

  engine_->SimulatePause(true);
  engine_->SimulatePause(false);
  auto trace = Trace();
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[trace.size() - 2], "pause true");
  EXPECT_EQ(trace[trace.size() - 1], "pause false");
}

TEST_F(LaunchEndToEnd, TheMainScriptReadsTheSafeAreaOfATallAndroid8ScreenInCanvasUnits) {
  Boot([] {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::JavaVm::Instance();  // installs the host app
    // SDK level 26 is Android 8.
    engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) { s.sdkInt = 26; });
    engine::Screen::SetResolution(1080, 2340);
  });
  ASSERT_TRUE(RunUntilTrace("main 1"));
  // The model phone's safe part scaled to 2340 pixels, on a canvas of 1080 x 2340 units.
  CallLua("ZuFramework.ZuLoggerInterface.Log(2, '[trace] safe ' .. E2E.safeArea)");
  // Pixels and canvas units are equal here. The offset and the height add up to 69.16 + 2172.86 =
  // 2242.02, which leaves 97.98 of the 2340 units at the other end.
  EXPECT_EQ(Count("safe 0.00 69.16 1080.00 2172.86"), 1);
}

TEST_F(LaunchEndToEnd, RestartGameStopsTheSoundsAndReleasesThePreloadWhileIdsRiseOn) {
  Boot();
  ASSERT_TRUE(RunUntilTrace("main 1"));
  CallLua(R"(
    local P = ZuFramework.AudioPlayer.Instance
    E2E.before = P:PlaySound("Sfx/Hit", -1, 0, 1, nil)
    P:PreloadAudio("Bgm/Main")
    P:PreloadAudio("Sfx/Hit")   -- one preload at a time: ignored
  )");
  // Two assets: the clip of the playing sound and the preloaded music. The ignored second preload
  // takes no further hold, so the count for "Sfx/Hit.wav" stays 1.
  ASSERT_TRUE(RunUntil([] { return assetpkg::HeldAssets().size() == 2; }));
  EXPECT_EQ(assetpkg::HeldCount("Sfx/Hit.wav", "AudioClip"), 1);
  EXPECT_EQ(assetpkg::HeldCount("Bgm/Main.wav", "AudioClip"), 1);
  // Twice the clip's 0.5 s, so a sound played once would have ended by now.
  engine_->Tick(1.0);
  EXPECT_EQ(AudioPlayer::playingCount(), 1u);  // endless

  CallLua("RestartGame()");
  ASSERT_TRUE(RunUntilTrace("main 2"));
  EXPECT_EQ(AudioPlayer::playingCount(), 0u);
  EXPECT_FALSE(AudioPlayer::Instance()->holdsPreloadAsset());
  EXPECT_TRUE(assetpkg::HeldAssets().empty());
  CallLua(R"(
    local after = ZuFramework.AudioPlayer.Instance:PlaySound("Sfx/Hit", 1, 0, 1, nil)
    ZuFramework.ZuLoggerInterface.Log(2, "[trace] ids rise " .. tostring(after > E2E.before))
  )");
  // E2E.before was kept in the Lua state across the restart. Because the ids rise on, an id a
  // script still holds from before cannot match a new sound.
  EXPECT_EQ(Count("ids rise true"), 1);
}

TEST_F(LaunchEndToEnd, QuitCallsOnApplicationQuitOnce) {
  Boot();
  ASSERT_TRUE(RunUntilTrace("main 1"));
  engine_->Quit();
  EXPECT_EQ(Count("quit"), 1);
}

TEST_F(LaunchEndToEnd, RestartGameRunsTheFiveStepsInOrder) {
  Boot();
  // Waits for the configuration's line, not for "main 1": arriving later, it could land among the
  // last four traces checked below.
  ASSERT_TRUE(RunUntilTrace("built-in Items [1, 2, 3]"));
  // Gives the restart something to forget; without it "bundles=0" would hold even if the step did
  // nothing.
  LuaManager::Instance()->AddSearchBundle("lua_game", nullptr);
  CallLua("RestartGame()");
  ASSERT_TRUE(RunUntilTrace("main 2"));
  auto trace = Trace();
  // At least seven lines exist by now, three from the first boot and four from the restart, so the
  // subtraction stays in range.
  std::vector<std::string> tail(trace.end() - 4, trace.end());
  // Bundles forgotten, "DestroyGame", the components, the patch manager's
  // initialisation, then the entry script and "main" again.
  EXPECT_EQ(tail, (std::vector<std::string>{"DestroyGame", "restart-components bundles=0 patch=0",
                                            "zu_main base=true config=2 patch=1", "main 2"}));
  EXPECT_EQ(PatchManager::Instance()->initializeCount(), 1);
}

TEST_F(LaunchEndToEnd, ThrowingRestartStopsTheRestart) {
  Boot();
  ASSERT_TRUE(RunUntilTrace("built-in Items [1, 2, 3]"));
  RestartProbe::s_throw = true;
  CallLua("RestartGame()");
  // A fixed number of frames, since a restart that stops leaves no final trace to wait for.
  engine_->RunFrames(10);
  // "DestroyGame" comes before the component step, so it still ran; the patch manager and "main"
  // come after it and did not.
  EXPECT_EQ(Count("DestroyGame"), 1);
  EXPECT_EQ(Count("main 2"), 0);
  EXPECT_EQ(PatchManager::Instance()->initializeCount(), 0);
  EXPECT_TRUE(capture_->Contains("probe restart failed"));
  // The failed restart has left the queue, so it does not stand in the way of the next one.
  EXPECT_EQ(ZuLaunchManager::pendingRestarts(), 0u);

  // The next restart runs in full.
  RestartProbe::s_throw = false;
  CallLua("RestartGame()");
  ASSERT_TRUE(RunUntilTrace("main 2"));
}

TEST_F(LaunchEndToEnd, TwoQuickRestartsRunOneAfterTheOther) {
  Boot();
  ASSERT_TRUE(RunUntilTrace("built-in Items [1, 2, 3]"));
  // Both calls are in one chunk, so the second request is made before a frame can finish the first
  // restart.
  CallLua("RestartGame(); RestartGame()");
  ASSERT_TRUE(RunUntilTrace("main 3"));
  // Keeps the step lines and drops the configuration's line, whose place among them is not the
  // point here. The second restart's components see patch=1, the count left by the first.
  std::vector<std::string> steps;
  for (const auto& line : Trace())
    if (line == "DestroyGame" || line.starts_with("main ") || line.starts_with("restart-components") ||
        line.starts_with("zu_main"))
      steps.push_back(line);
  // Each restart runs all its steps before the next one starts.
  EXPECT_EQ(steps, (std::vector<std::string>{"zu_main base=true config=2 patch=0", "main 1", "DestroyGame",
                                             "restart-components bundles=0 patch=0",
                                             "zu_main base=true config=2 patch=1", "main 2", "DestroyGame",
                                             "restart-components bundles=0 patch=1",
                                             "zu_main base=true config=2 patch=2", "main 3"}));
  EXPECT_EQ(PatchManager::Instance()->initializeCount(), 2);
}

TEST_F(LaunchEndToEnd, RestartGameWithArgumentsFailsInTheScript) {
  Boot();
  ASSERT_TRUE(RunUntilTrace("main 1"));
  // The call must throw: reaching the line after it is itself recorded as a failure.
  try {
    CallLua("RestartGame(1)");
    ADD_FAILURE() << "RestartGame(1) did not fail";
  } catch (const lua::LuaException& e) {
    EXPECT_NE(std::string(e.what()).find("invalid arguments to method: RestartGame"), std::string::npos);
  }
  // Gives a restart that was queued in spite of the error time to show its "DestroyGame".
  engine_->RunFrames(3);
  EXPECT_EQ(Count("DestroyGame"), 0);
}

TEST_F(LaunchEndToEnd, CallAtNextFrameRunsOnlyOnAnActiveLaunchObject) {
  Boot();
  ASSERT_TRUE(RunUntilTrace("main 1"));
  ZuLaunchManager* launch = ZuLaunchManager::Instance();
  int calls = 0;
  // Taken before the call, to show that exactly one frame passed until the callback ran.
  const auto frame = engine_->frameCount();
  launch->CallAtNextFrame([&] { ++calls; });
  // The callback does not run inside the call, even on an active object.
  EXPECT_EQ(calls, 0);
  engine_->Tick();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(engine_->frameCount(), frame + 1);

  launch->gameObject()->SetActive(false);
  launch->CallAtNextFrame([&] { ++calls; });
  // Three frames, where one was enough above, and the count stays at 1: on an inactive object the
  // callback is refused with an error.
  engine_->RunFrames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(
      capture_->Contains(engine::LogType::Error, "CallAtNextFrame调用失败, 此时ZuLaunchManager未激活"));
}

}  // namespace
