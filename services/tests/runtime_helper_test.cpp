// The environment selector on a real preferences file: each "process" is a
// new engine on the same data folder, built as a test or a release build
// (the content's GameSettings resource); the getters of each environment;
// the class from Lua.
#include "services/runtime_helper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_settings.h"
#include "core/register.h"
#include "core/zu_context.h"
#include "core/zu_player_prefs.h"
#include "di/container.h"
#include "di/register.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/register.h"
#include "fixtures/temp_folder.h"
#include "services/register.h"
#include "services/tests/services_fixture.h"
#include "services/zu_services_setting.h"

namespace Zuvanti::Pgame {
namespace {

using engine::Preferences;
using ZuFramework::ZuPlayerPrefs;
using ZuFramework::ZuServicesSetting;

// The three hosts differ, so a finished address shows which setting it was built from.
constexpr const char* kHostTest = "wox.test.example";
constexpr const char* kHostPre = "wox.pre.example";
constexpr const char* kHostPro = "wox.example";

// Forgets what one process held in memory, as a new process starts.
void ForgetProcessState() {
  // Memory alone is dropped here. The preferences file in the data folder stays, so the next
  // engine on that folder reads what was saved and nothing else.
  RuntimeHelper::ResetForTests();
  ZuPlayerPrefs::ResetForTests();
  ZuFramework::GameSettings::ResetForTests();
  engine::Application::ResetForTests();
  Preferences::ResetForTests();
}

class RuntimeHelperTest : public ::testing::Test {
 protected:
  // Registers the types and binds the settings but makes no engine, so each test has to call
  // StartProcess before it touches the preferences.
  RuntimeHelperTest() {
    di::RegisterTypes(registry_);
    engine::RegisterTypes(registry_);
    ZuFramework::Core::RegisterTypes(registry_);
    ZuFramework::Services::RegisterTypes(registry_);
    container_.Bind<ZuServicesSetting>()
        .FromMethod([](di::InjectContext&) {
          auto setting = std::make_shared<ZuServicesSetting>();
          setting->ServiceHostTest = kHostTest;
          setting->ServiceHostPre = kHostPre;
          setting->ServiceHostPro = kHostPro;
          setting->ReportHostTest = "report.test.example";
          setting->ReportHostPre = "report.pre.example";
          setting->ReportHostPro = "report.example";
          return setting;
        })
        .AsSingle();
    // From here on the settings bound above are the ones found through the context.
    context_.Container = &container_;
    ForgetProcessState();
  }
  ~RuntimeHelperTest() override {
    // The engine goes first, while the registry and folders it was given still exist and before
    // the static state it may use is cleared.
    engine_.reset();
    ForgetProcessState();
    ZuFramework::ZuContext::ResetForTests();
  }

  // Ends the running process (a clean quit saves the store; a kill loses
  // what was not saved), then starts the next one as a build of environment.
  void StartProcess(const std::string& environment) {
    // The old engine has to be gone before the static state is reset, and the new GameSettings
    // must be on disk before the next engine starts, or the process would run as the previous
    // build. The name is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
    engine_.reset();
    ForgetProcessState();
    fixtures::WriteFile(content_.path() / "Resources" / "GameSettings.json",
                        R"({"_environmentName": ")" + environment + R"(", "_buildNumber": 1})");
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions()
                                                   .WithTypeRegistry(&registry_)
                                                   .WithPersistentDataPath(data_.path())
                                                   .WithContentPath(content_.path()));
  }
  void QuitProcess() {
    engine_->Quit();
    engine_.reset();
  }

  engine::ConsoleCapture console_{false};
  fixtures::TempFolder data_;
  fixtures::TempFolder content_;
  di::TypeRegistry registry_;
  di::Container container_{registry_};
  ZuFramework::ZuContext context_;
  // Declared last so that it is destroyed before the registry it points to and the folders it
  // works in.
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(RuntimeHelperTest, AFreshTestBuildRecordsItsEnvironmentWithoutAWipe) {
  StartProcess("Test");
  // This process never asks for the environment, so it leaves a saved preference but no recorded
  // build environment. The next process therefore meets a store with no record, which must not be
  // taken for a change of build.
  Preferences::SetString("Player.Name", "Ann");
  Preferences::Save();
  QuitProcess();

  StartProcess("Test");
  EXPECT_EQ(RuntimeHelper::EnvironmentName(), "Test");
  EXPECT_TRUE(RuntimeHelper::IsTestEnvironment());
  EXPECT_EQ(Preferences::GetString(RuntimeHelper::BuildInEnvironmentKey), "Test");
  EXPECT_EQ(Preferences::GetString("Player.Name"), "Ann");
}

TEST_F(RuntimeHelperTest, AReleaseBuildOverATestStoreLosesEveryPreferenceAtTheFirstResolution) {
  StartProcess("Test");
  // Asking for the name is what records Test as the store's build environment; without this line
  // the release build below would find no record to differ from.
  EXPECT_EQ(RuntimeHelper::EnvironmentName(), "Test");
  Preferences::SetString("Player.Name", "Ann");
  QuitProcess();

  StartProcess("Release");
  ZuPlayerPrefs::SetString("Player.Coins", "40");  // pending, not written yet
  // Starting the release build has wiped nothing yet. The wipe comes with the first
  // EnvironmentName call on the next line, when the recorded Test meets the build's Release.
  ASSERT_EQ(Preferences::GetString("Player.Name"), "Ann");
  EXPECT_EQ(RuntimeHelper::EnvironmentName(), "Release");
  EXPECT_FALSE(Preferences::HasKey("Player.Name"));
  // The wipe also covers the change still waiting in ZuPlayerPrefs; had it been kept, a later
  // flush would write it back into the emptied store.
  EXPECT_EQ(ZuPlayerPrefs::GetString("Player.Coins"), "");
  engine_->RunFrames(ZuPlayerPrefs::FLUSH_DELAY_FRAMES + 10);  // a dropped change is never flushed
  EXPECT_FALSE(Preferences::HasKey("Player.Coins"));
  EXPECT_EQ(Preferences::GetString(RuntimeHelper::BuildInEnvironmentKey), "Release");
  engine_.reset();  // killed: only what the selector saved is on disk

  StartProcess("Release");
  EXPECT_FALSE(Preferences::HasKey("Player.Name"));
  EXPECT_FALSE(Preferences::HasKey("Player.Coins"));
  EXPECT_EQ(Preferences::GetString(RuntimeHelper::BuildInEnvironmentKey), "Release");
  // The record now matches the build, so this resolution has no reason to wipe again.
  EXPECT_EQ(RuntimeHelper::EnvironmentName(), "Release");
}

TEST_F(RuntimeHelperTest, ASwitchTakesEffectAtTheNextProcessWithoutASecondWipe) {
  StartProcess("Test");
  EXPECT_EQ(RuntimeHelper::EnvironmentName(), "Test");
  Preferences::SetString("Player.Name", "Ann");
  Preferences::Save();
  RuntimeHelper::SetEnvironment_Release();
  // The name resolved earlier is kept for the life of the process, so the addresses stay on the
  // test host although the switch has already emptied the store.
  EXPECT_EQ(RuntimeHelper::EnvironmentName(), "Test");
  EXPECT_EQ(RuntimeHelper::GetWoxServerCgi(), std::string("https://") + kHostTest + "/wls/api/v1/");
  EXPECT_FALSE(Preferences::HasKey("Player.Name"));
  // The switch removes the build record along with the rest. That absence is what spares the next
  // process a second wipe.
  EXPECT_FALSE(Preferences::HasKey(RuntimeHelper::BuildInEnvironmentKey));
  engine_.reset();  // killed: the switch was saved by itself

  StartProcess("Test");
  Preferences::SetString("Player.Level", "3");  // written before the resolution
  EXPECT_EQ(RuntimeHelper::EnvironmentName(), "Release");
  EXPECT_EQ(RuntimeHelper::GetWoxServerCgi(), std::string("https://") + kHostPro + "/wls/api/v1/");
  // The value written before the resolution survives because the store had no build record to
  // compare with.
  EXPECT_EQ(Preferences::GetString("Player.Level"), "3");
  // The two keys are separate: the build is recorded as Test, while the custom key holds Release
  // and decides the name.
  EXPECT_EQ(Preferences::GetString(RuntimeHelper::BuildInEnvironmentKey), "Test");
  EXPECT_EQ(Preferences::GetString(RuntimeHelper::CustomEnvironmentKey), "Release");
}

TEST_F(RuntimeHelperTest, EachEnvironmentNameSelectsItsEndpoints) {
  struct Case {
    std::string name;
    bool release, pre, test;
    std::string wox, qrv, log, adjust, report;
  } cases[] = {
      {"Test", false, false, true, "https://wox.test.example/wls/api/v1/",
       "https://wox.test.example/qrv/api/v1/", "https://wox.test.example/logsrv/api", "Sandbox",
       "report.test.example"},
      {"Beta", false, true, false, "https://wox.pre.example/wls/api/v1/",
       "https://wox.pre.example/qrv/api/v1/", "https://wox.test.example/logsrv/api", "Sandbox",
       "report.pre.example"},
      {"Release", true, false, false, "https://wox.example/wls/api/v1/", "https://wox.example/qrv/api/v1/",
       "https://wox.example/logsrv/api", "Production", "report.example"},
      {"Staging", false, false, false, "https://wox.test.example/wls/api/v1/",
       "https://wox.test.example/qrv/api/v1/", "https://wox.test.example/logsrv/api", "Sandbox",
       "report.test.example"},
  };
  // Beta mixes hosts: its game and qrv addresses use the pre host, but its log address stays on
  // the test host. Staging is a name no check knows, so all three checks are false and its
  // endpoints fall back to those of Test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartProcess("Test");
    // Matches the build started above, so the resolution sees no change of build and does not wipe
    // the custom key set on the next line. Both must be written before EnvironmentName is first
    // called, since the result is then kept.
    Preferences::SetString(RuntimeHelper::BuildInEnvironmentKey, "Test");
    Preferences::SetString(RuntimeHelper::CustomEnvironmentKey, c.name);
    EXPECT_EQ(RuntimeHelper::EnvironmentName(), c.name);
    EXPECT_EQ(RuntimeHelper::IsReleaseEnvironment(), c.release);
    EXPECT_EQ(RuntimeHelper::IsPreEnvironment(), c.pre);
    EXPECT_EQ(RuntimeHelper::IsTestEnvironment(), c.test);
    EXPECT_EQ(RuntimeHelper::GetWoxServerCgi(), c.wox);
    EXPECT_EQ(RuntimeHelper::GetQrvServerCgi(), c.qrv);
    EXPECT_EQ(RuntimeHelper::GetLogServerCgi(), c.log);
    EXPECT_EQ(RuntimeHelper::GetAdjustEnvironment(), c.adjust);
    EXPECT_EQ(RuntimeHelper::GetReportHost(), c.report);
  }
}

class RuntimeHelperLuaTest : public ZuFramework::testing::ServicesFixture {
 protected:
  // The shared fixture does not reset RuntimeHelper, so the name resolved here would otherwise
  // carry over into the next test.
  ~RuntimeHelperLuaTest() override { RuntimeHelper::ResetForTests(); }
};

TEST_F(RuntimeHelperLuaTest, TheScriptsReachEveryStaticMemberAndMayMakeAStatelessInstance) {
  // Starts from no resolved name, whatever an earlier test left.
  RuntimeHelper::ResetForTests();
  Lua(R"(
    local H = Zuvanti.Pgame.RuntimeHelper
    note(H.BuildInEnvironmentKey, H.CustomEnvironmentKey, H.EnvironmentName, H.IsTestEnvironment(),
         H.IsPreEnvironment(), H.IsReleaseEnvironment(), H.GetAdjustEnvironment(), H() ~= nil)
    H.SetEnvironment("Beta")
    note(H.EnvironmentName)
  )");
  // The part after the bar is still Test: SetEnvironment stores Beta for the next process and
  // leaves the running one as it was. EnvironmentName is read as a property, while the checks are
  // called as functions.
  EXPECT_EQ(Trace(), "BuildInEnvironmentKey CustomEnvironmentKey Test true false false Sandbox true|Test");
  EXPECT_EQ(engine::Preferences::GetString(RuntimeHelper::CustomEnvironmentKey), "Beta");
}

}  // namespace
}  // namespace Zuvanti::Pgame
