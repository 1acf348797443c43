// Crash reports from real Lua through the binding, with the crash-report kit
// read by the test; the reported user across two engines on one data folder.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/device_info.h"
#include "engine/preferences.h"
#include "kits/crashreport/crash_report_driver.h"
#include "services/crash_sight_component.h"
#include "services_fixture.h"

namespace ZuFramework {
namespace {

using kits::KitCall;

// Unlike a component that starts in its wake, this one calls the kit only in its first frame.
// Start therefore checks for an empty log before the tick, and a test that uses it must not have
// made kit calls earlier.
class CrashSightTest : public testing::ServicesFixture {
 protected:
  CrashSightComponent* Start() {
    auto* component = launch->AddComponent<CrashSightComponent>();
    EXPECT_TRUE(kit.log().calls().empty());  // the wake only sets Instance
    engine_.Tick();
    Lua("crash = ZuFramework.CrashSightComponent.Instance");
    return component;
  }

  kits::crashreport::CrashReportDriver kit;
};

TEST_F(CrashSightTest, FirstFrameSetsTheKitUpForReleaseAndTestBuilds) {
  engine::Application::SetVersion("2.3.4");
  GameSettings::SetCurrentLanguage("German");
  for (const char* environment : {"Release", "Test"}) {
    SCOPED_TRACE(environment);
    GameSettings::Instance()->SetEnvironmentName(environment);
    console.Clear();
    // The kit's log runs on through both rounds. Only the calls after this mark are compared, or
    // the second round would also see the first one's six.
    const std::size_t before = kit.log().calls().size();
    auto* component = launch->AddComponent<CrashSightComponent>();
    engine_.Tick();
    // Asked for only after the tick, so the id given to the kit was there without the test's help.
    const std::string deviceId = DeviceInfo::GetDeviceUniqueIdentifier();
    const std::vector<KitCall> all = kit.log().calls();
    EXPECT_EQ(std::vector<KitCall>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              (std::vector<KitCall>{
                  {"ConfigDebugMode", {std::string(environment) == "Release" ? "false" : "true"}},
                  {"ConfigDefault", {"German", "2.3.4", deviceId, "0"}},
                  {"ConfigAutoReportLogLevel", {"5"}},
                  {"ConfigCrashServerUrl", {testing::kCrashUploadUrl}},
                  {"InitWithAppId", {testing::kCrashAppId}},
                  {"EnableExceptionHandler", {}},
              }));
    EXPECT_TRUE(console.Contains("[Info][Zu][CrashSightComponent] CrashSightComponent Initialize."));
    EXPECT_TRUE(console.Contains("[Info][Zu][CrashSightComponent] CrashSightComponent Initialize finish."));
    EXPECT_FALSE(console.Contains(testing::kCrashAppId));
    EXPECT_FALSE(console.Contains(testing::kCrashUploadUrl));
    // Removed at once, so that the next round starts without this component.
    engine::DestroyImmediate(component);
  }
}

TEST_F(CrashSightTest, FirstStartReportsTheDeviceIdItCreatedAndStored) {
  // With an id already stored, the test could not tell creating one from reading one.
  ASSERT_FALSE(engine::Preferences::HasKey(DeviceInfo::DeviceUniqueIdentifierKey));
  Start();
  const std::string stored = engine::Preferences::GetString(DeviceInfo::DeviceUniqueIdentifierKey);
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(kit.userId(), stored);
}

TEST_F(CrashSightTest, ScriptsChangeTheReportedUserAndAnEmptyOneIsOnlyLogged) {
  Start();
  // The user reported so far went out as the third argument of ConfigDefault, which is why the kit
  // has a user although SetUserId was never called. Empty text and nil must both leave it in
  // place.
  const auto reported = kit.userId();
  Lua(R"(crash:SetUserID("") crash:SetUserID(nil))");
  EXPECT_EQ(kit.log().Count("SetUserId"), 0);
  EXPECT_EQ(kit.userId(), reported);
  EXPECT_FALSE(engine::Preferences::HasKey(CrashSightComponent::CrashSightUserIDKey));
  EXPECT_TRUE(console.Contains("[Info][Zu][CrashSightComponent] CrashSightComponent SetUserID. uid = "));

  Lua(R"(crash:SetUserID("42"))");
  EXPECT_EQ(kit.userId(), "42");
  // The literal pins the stored key: under another name, users saved by earlier starts would no
  // longer be found.
  EXPECT_EQ(engine::Preferences::GetString("CrashSight.UserID"), "42");
  EXPECT_TRUE(console.Contains("CrashSightComponent SetUserID. uid = 42"));

  Lua("crash:TestJavaCrash()");
  EXPECT_EQ(kit.testCrashes(), 1);
}

// A new engine on the same folder, as the next start of the application.
TEST(CrashSightRestartTest, NextStartReportsTheSavedUser) {
  engine::ConsoleCapture console(false);
  fixtures::TempFolder data;
  kits::crashreport::CrashReportDriver kit;
  // Each run builds and ends a whole engine on the same folder, while the kit outlives both and
  // keeps its log. Resetting DeviceInfo drops its state in the process, so the second run has to
  // get the id from the folder.
  const auto run = [&](const std::function<void(CrashSightComponent&)>& then) {
    engine::Engine engine(engine::EngineOptions().WithPersistentDataPath(data.path()));
    auto* component = engine::GameObject::Create("Launch")->AddComponent<CrashSightComponent>();
    engine.Tick();
    then(*component);
    DeviceInfo::ResetForTests();
  };
  std::string deviceId;
  run([&](CrashSightComponent& component) {
    // No user is saved yet, so the reported one is the device's id, kept here for the second run.
    deviceId = *kit.userId();
    component.SetUserID("42");
    EXPECT_TRUE(engine::Preferences::Save());
  });
  run([&](CrashSightComponent&) {
    EXPECT_EQ(kit.log().Last("ConfigDefault")->args[2], "42");
    EXPECT_EQ(DeviceInfo::GetDeviceUniqueIdentifier(), deviceId);  // the device keeps its id
  });
  // This test has no fixture, so it resets the settings itself before other tests run.
  GameSettings::ResetForTests();
}

}  // namespace
}  // namespace ZuFramework
