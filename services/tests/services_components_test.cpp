// The outside-service components of the launch table: what each does when
// woken, started and restarted.
#include <gtest/gtest.h>

#include "core/device_info.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "kits/admediation/ad_mediation_driver.h"
#include "kits/crashreport/crash_report_driver.h"
#include "kits/store/store_driver.h"
#include "services/advertisement_component.h"
#include "services/apple_component.h"
#include "services/crash_sight_component.h"
#include "services/purchasing_component.h"
#include "services/zu_help_sdk_component.h"

namespace ZuFramework {
namespace {

class ServicesTest : public ::testing::Test {
 protected:
  // Runs after the test's local drivers and captures are gone. The platform is reset because one
  // test changes it and the setting outlives the engine.
  void TearDown() override {
    engine_.reset();
    engine::Application::ResetForTests();
  }
  engine::GameObject* Object() { return engine::GameObject::Create("Launch"); }
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
};

TEST_F(ServicesTest, WakeSetsInstanceAndDestroyClearsIt) {
  auto* help = Object()->AddComponent<ZuHelpSdkComponent>();
  EXPECT_EQ(ZuHelpSdkComponent::Instance(), help);
  engine::DestroyImmediate(help->gameObject());
  // The engine is still running here, so it is the component's own destruction that clears the
  // instance.
  EXPECT_EQ(ZuHelpSdkComponent::Instance(), nullptr);
}

TEST_F(ServicesTest, AppleDisablesItselfWhereSignInWithAppleIsMissing) {
  engine::ConsoleCapture capture(false);
  auto* android = Object()->AddComponent<AppleComponent>();
  // No frame has run, so support was checked and the component disabled during AddComponent. That
  // is why the platform has to be set before the second component is added.
  EXPECT_FALSE(android->enabled());
  EXPECT_FALSE(android->hasAuthenticationManager());
  EXPECT_TRUE(capture.Contains("Is current platform supported:False"));

  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  auto* ios = Object()->AddComponent<AppleComponent>();
  EXPECT_TRUE(ios->enabled());
  EXPECT_TRUE(ios->hasAuthenticationManager());
}

TEST_F(ServicesTest, AdvertisingStartsTheKitWithEveryConsentFlagFalse) {
  kits::admediation::AdMediationDriver kit;
  Object()->AddComponent<AdvertisementComponent>();
  // The kit starts while the component is being added, with no tick, so the driver has to be made
  // first.
  EXPECT_EQ(kit.log().Count("InitializeSdk"), 1);
  EXPECT_EQ(kit.ageRestrictedUser(), false);
  EXPECT_EQ(kit.doNotSell(), false);
  EXPECT_EQ(kit.hasUserConsent(), false);
}

TEST_F(ServicesTest, StoreAndCrashReportsStartInTheirFirstFrame) {
  engine::ConsoleCapture capture(false);
  kits::store::StoreDriver store;
  kits::crashreport::CrashReportDriver crashes;
  auto* go = Object();
  go->AddComponent<PurchasingComponent>();
  go->AddComponent<CrashSightComponent>();
  // Waking alone must not reach either kit; both calls belong to the first frame, ticked below.
  EXPECT_EQ(store.log().Count("InitializeOnlineServices"), 0);
  EXPECT_EQ(crashes.log().Count("InitWithAppId"), 0);
  engine_->Tick();
  EXPECT_EQ(store.log().Count("InitializeOnlineServices"), 1);
  EXPECT_EQ(crashes.log().Count("InitWithAppId"), 1);
  // TearDown does not reset DeviceInfo, so this test clears it itself to leave nothing for the
  // next one.
  DeviceInfo::ResetForTests();
}

}  // namespace
}  // namespace ZuFramework
