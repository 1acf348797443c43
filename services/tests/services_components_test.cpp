// The outside-service components of the launch table: what each does when
// woken, started and restarted.
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "lua/lua.h"
#include "services/advertisement_component.h"
#include "services/apple_component.h"
#include "services/crash_sight_component.h"
#include "services/local_notification_component.h"
#include "services/purchasing_component.h"
#include "services/zu_help_sdk_component.h"

namespace ZuFramework {
namespace {

class ServicesTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(ZuHelpSdkComponent::Instance(), nullptr);
}

TEST_F(ServicesTest, AppleDisablesItselfWhereSignInWithAppleIsMissing) {
  engine::ConsoleCapture capture(false);
  auto* android = Object()->AddComponent<AppleComponent>();
  EXPECT_FALSE(android->enabled());
  EXPECT_FALSE(android->hasAuthenticationManager());
  EXPECT_TRUE(capture.Contains("Is current platform supported: False"));

  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  auto* ios = Object()->AddComponent<AppleComponent>();
  EXPECT_TRUE(ios->enabled());
  EXPECT_TRUE(ios->hasAuthenticationManager());
}

TEST_F(ServicesTest, AdvertisingStartsWithEveryConsentFlagFalse) {
  auto* ads = Object()->AddComponent<AdvertisementComponent>();
  EXPECT_TRUE(ads->kitInitialized());
  EXPECT_FALSE(ads->ageRestrictedUser());
  EXPECT_FALSE(ads->doNotSell());
  EXPECT_FALSE(ads->userConsent());
}

TEST_F(ServicesTest, StoreAndCrashReportsStartInTheirFirstFrame) {
  auto* go = Object();
  auto* store = go->AddComponent<PurchasingComponent>();
  auto* crashes = go->AddComponent<CrashSightComponent>();
  EXPECT_FALSE(store->kitInitialized());
  EXPECT_FALSE(crashes->kitInitialized());
  engine_->Tick();
  EXPECT_TRUE(store->kitInitialized());
  EXPECT_TRUE(crashes->kitInitialized());
}

TEST_F(ServicesTest, PurchasingRestartReleasesTheScriptsListeners) {
  lua::LuaState state;
  state.DoString("listener = {} function OnInitialized() end function OnFailed() end");
  auto* store = Object()->AddComponent<PurchasingComponent>();
  auto table = state.GetTable("listener");
  auto a = state.GetFunction("OnInitialized");
  auto b = state.GetFunction("OnFailed");
  store->SetListeners(table, {a, b});
  store->Restart();
  EXPECT_FALSE(store->holdsListeners());
  EXPECT_TRUE(table->IsReleased());
  EXPECT_TRUE(a->IsReleased());
  EXPECT_TRUE(b->IsReleased());
}

TEST_F(ServicesTest, LocalNotificationsWriteTheLocalTime) {
  engine::ConsoleCapture capture(false);
  auto* notifications = Object()->AddComponent<LocalNotificationComponent>();
  EXPECT_TRUE(notifications->handlerInstalled());
  EXPECT_TRUE(capture.Contains(engine::LogType::Log, "LocalNotificationComponent: "));
}

}  // namespace
}  // namespace ZuFramework
