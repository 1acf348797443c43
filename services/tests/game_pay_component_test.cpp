// The billing bridge and the help-centre front from real Lua: the bridge over
// the Java-bridge stand-in's host activity (its calls, the -11 rule, a failed
// activity read, an error of the Android side), the Android side's answers by
// method name, and the help front's forwarding to the help centre.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "kits/webview/web_view_driver.h"
#include "services/game_pay_component.h"
#include "services/help/zu_help_core.h"
#include "services/tests/services_fixture.h"
#include "services/zu_help_sdk_component.h"

namespace ZuFramework {
namespace {

using BillingCalls = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Puts the billing bridge on an object named "PayBridge" and checks both directions of its
// traffic. Calls from scripts go through the bridge to the host activity, which records them in
// its state; answers come back through SendMessage, addressed by that object name and a method
// name. Fields and methods that a test registers on the Java VM would outlive it, so the VM is
// reset before and after.
class GamePayComponentTest : public testing::ServicesFixture {
 protected:
  GamePayComponentTest() {
    engine::JavaVm::ResetForTests();
    pay = engine::GameObject::Create("PayBridge")->AddComponent<GamePayComponent>();
    // The script's global is read once, so the component has to exist by now.
    Lua("pay = ZuFramework.GamePayComponent.Instance");
  }
  ~GamePayComponentTest() override {
    // A test that destroys the object itself sets the pointer to null, which keeps it from being
    // destroyed a second time here.
    if (pay != nullptr) engine::DestroyImmediate(pay->gameObject());
    engine::JavaVm::ResetForTests();
  }
  static BillingCalls Calls() { return engine::AndroidHostApp::Current().state().billingCalls; }

  GamePayComponent* pay = nullptr;
};

TEST_F(GamePayComponentTest, TheScriptsCallsReachTheActivityWithOneTextOrNone) {
  // The activity's own result has to come back to the script unchanged; 3 cannot be mistaken for
  // the bridge's -11.
  engine::AndroidHostApp::Current().Update(
      [](engine::AndroidHostState& s) { s.launchBillingFlowResult = 3; });
  Lua(R"(
    pay:QuerySkuDetails("")
    pay:QuerySkuDetails("gems_100,vip")
    note(pay:LaunchBillingFlow("gems_100"))
    pay:ConfirmPurchase("token-1")
    pay:RestoreTransactions()
  )");
  EXPECT_EQ(Trace(), "3");
  // An empty list of products is sent as a call with no argument, not as one empty text. A list
  // joined by commas stays a single text; the bridge does not split it.
  EXPECT_EQ(Calls(), (BillingCalls{{"querySkuDetails", {}},
                                   {"querySkuDetails", {"gems_100,vip"}},
                                   {"launchBillingFlow", {"gems_100"}},
                                   {"confirmPurchase", {"token-1"}},
                                   {"restoreTransactions", {}}}));
}

TEST_F(GamePayComponentTest, WithoutAnActivityNothingIsCalledAndLaunchAnswersMinusEleven) {
  engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) { s.hasActivity = false; });
  Lua(R"(note(pay:LaunchBillingFlow("gems_100")) pay:QuerySkuDetails("x"))");
  EXPECT_EQ(Trace(), "-11");

  // The activity is put back so that the second half fails through the throwing field read alone.
  engine::AndroidHostApp::Current().Update([](engine::AndroidHostState& s) { s.hasActivity = true; });
  engine::JavaVm::Instance().RegisterStaticField(
      engine::kAndroidPlayerClass, "currentActivity", []() -> engine::JavaValue {
        throw engine::JavaException("java.lang.IllegalStateException", "player not started",
                                    "\tat com.zuvanti.engine.GamePlayer.currentActivity(GamePlayer.java:12)");
      });
  Lua(R"(note(pay:LaunchBillingFlow("gems_100")) pay:ConfirmPurchase("t"))");
  EXPECT_EQ(Trace(), "-11");
  // Covers both halves: the query and the confirmation, which return nothing to the script, were
  // dropped as quietly as the two launches.
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(console.Contains(engine::LogType::Error,
                               "player not started\n\tat com.zuvanti.engine.GamePlayer.currentActivity"));
}

TEST_F(GamePayComponentTest, AnErrorOfTheAndroidSideReachesTheCallingScript) {
  // Here the activity is found and its method throws. That is not turned into -11; the error
  // passes through the binding to the script, where pcall catches it.
  engine::JavaVm::Instance().RegisterInstanceMethod(
      engine::AndroidHostApp::kActivityClass, "launchBillingFlow",
      [](const engine::JavaCall&) -> engine::JavaValue {
        throw engine::JavaException("java.lang.IllegalStateException", "billing client not ready");
      });
  Lua(R"(
    local ok, err = pcall(function() return pay:LaunchBillingFlow("gems_100") end)
    note(ok, string.find(tostring(err), "billing client not ready", 1, true) ~= nil)
  )");
  EXPECT_EQ(Trace(), "false true");
}

TEST_F(GamePayComponentTest, TheAndroidSidesAnswersReachTheRegisteredFunctionsAndReplacedOnesAreReleased) {
  // An answer that arrives before any function is registered is lost, not kept for later: nothing
  // of it shows in the traces below.
  engine::AndroidHostApp::SendMessage("PayBridge", "OnProductInfoBack", "dropped: nothing registered");
  engine_.Tick();
  // The weak table lets the test watch the function without keeping it alive. Once this chunk ends
  // its local is gone too, so just a reference held by the bridge could keep the entry.
  Lua(R"(
    local first = function(text) note("first", text) end
    weak = setmetatable({ first }, { __mode = "v" })
    pay:RegOnProductInfoBack(first)
    pay:RegOnProductInfoBack(function(text) note("products", text) end)
    pay:RegOnPurchasesUpdated(function(text) note("purchases", text) end)
  )");
  lua.Collect();
  Lua("note(weak[1])");
  EXPECT_EQ(Trace(), "nil") << "the replaced function was released";
  engine::AndroidHostApp::SendMessage("PayBridge", "OnProductInfoBack", R"([{"sku":"gems_100"}])");
  engine::AndroidHostApp::SendMessage("PayBridge", "OnPurchasesUpdated", "ok");
  engine_.Tick();
  EXPECT_EQ(Trace(), R"(products [{"sku":"gems_100"}]|purchases ok)");

  // The same watch for the component's end: the function is still registered when the object is
  // destroyed, and the entry must be nil after the collection.
  Lua(R"(weak = setmetatable({}, { __mode = "v" })
         local kept = function() end
         weak[1] = kept
         pay:RegOnPurchasesUpdated(kept))");
  engine::DestroyImmediate(pay->gameObject());  // releases both functions
  pay = nullptr;
  lua.Collect();
  Lua("note(weak[1], ZuFramework.GamePayComponent.Instance)");
  EXPECT_EQ(Trace(), "nil nil");
}

TEST_F(GamePayComponentTest, TheHelpFrontForwardsToTheHelpCentre) {
  kits::webview::WebViewDriver web;
  engine::Application::SetResourcesPath(std::filesystem::path(ZU_SAMPLE_GAME) / "resources");
  ZuHelp::ZuHelpCore::ResetForTests();
  launch->AddComponent<ZuHelpSdkComponent>();
  // The four texts given to Initialize end up as environment, language, game code and platform.
  // ShowFAQ gets nil for the name, which becomes an empty "name=" in the address.
  Lua(R"(
    help = ZuFramework.ZuHelpSdkComponent.Instance
    help:Initialize("2", "ko", "game01", "android")
    note(help:IsZuHelpShowing())
    help:ShowFAQ("10001", nil, "pic")
    note(help:IsZuHelpShowing())
    help:UpdateSDKLanguage("en")
  )");
  EXPECT_EQ(Trace(), "false|true");
  ZuHelp::ZuHelpCore* core = ZuHelp::ZuHelpCore::getInstance();
  EXPECT_EQ(core->_gameCode, "game01");
  EXPECT_EQ(core->_gamePlatform, "android");
  EXPECT_EQ(core->_env, "2");
  EXPECT_EQ(core->_language, "en");
  // The address still says language=ko although the core already holds "en": the page was opened
  // before UpdateSDKLanguage, and the change does not reload it.
  EXPECT_EQ(web.Only().Url(), std::string(testing::kHelpBasePre) +
                                  "?uid=10001&name=&avatar=pic&game_code=game01&game_platform=android&env=2"
                                  "&language=ko&sdk_version=1.3.0&close_webview=true");
  ZuHelp::ZuHelpCore::ResetForTests();
}

}  // namespace
}  // namespace ZuFramework
