// Sign in with Apple from real Lua through the binding, with the sign-in kit
// driven by the test; its answers arrive in the component's per-frame update.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kits/signin/sign_in_driver.h"
#include "services/apple_component.h"
#include "services_fixture.h"

namespace ZuFramework {
namespace {

using kits::signin::AuthorizationError;
using kits::signin::CredentialState;
using kits::signin::SignInDriver;

class AppleTest : public testing::ServicesFixture {
 protected:
  ~AppleTest() override { AppleComponent::ResetForTests(); }

  AppleComponent* Wake(engine::RuntimePlatform platform) {
    engine::Application::SetPlatform(platform);
    auto* component = launch->AddComponent<AppleComponent>();
    Lua("apple = ZuFramework.AppleComponent.Instance");
    return component;
  }
  void Login() { Lua("apple:Login(function(ok, cancelled, value) note(ok, cancelled, value) end)"); }
  // Signs in with that code: the login asked, answered, delivered.
  void SignIn(const std::string& code) {
    ASSERT_EQ(kit.pendingLogins(), 1);
    kit.AnswerLogin({"user-1", SignInDriver::Bytes(code)});
    EXPECT_EQ(Trace(), "");  // only in the next update
    engine_.Tick();
    EXPECT_EQ(Trace(), "true false " + code);
  }
  // A Login of a stored credential whose state answers authorised.
  void ConfirmedLogin(const std::string& code) {
    Login();
    EXPECT_EQ(kit.log().Last("GetCredentialState")->args[0], "user-1");
    kit.AnswerCredentialState(CredentialState::Authorized);
    engine_.Tick();
    EXPECT_EQ(Trace(), "true false " + code);
  }

  SignInDriver kit;
};

TEST_F(AppleTest, OnAndroidEveryLoginFailsInsideTheCall) {
  AppleComponent* apple = Wake(engine::RuntimePlatform::Android);
  EXPECT_FALSE(apple->enabled());
  EXPECT_TRUE(console.Contains("Is current platform supported:False"));
  for (int i = 0; i < 2; ++i) {
    Login();
    EXPECT_EQ(Trace(), "false false 1000");
  }
  EXPECT_EQ(kit.log().Count("CreateManager"), 0);
  EXPECT_EQ(kit.log().Count("LoginWithAppleId"), 0);
}

TEST_F(AppleTest, OnIosTheFirstLoginSignsInAndLaterOnesConfirmTheSameCode) {
  AppleComponent* apple = Wake(engine::RuntimePlatform::IPhonePlayer);
  EXPECT_TRUE(apple->enabled());
  EXPECT_TRUE(console.Contains("Is current platform supported:True"));
  Login();
  EXPECT_TRUE(console.Contains("Start login."));
  EXPECT_EQ(kit.log().Last("LoginWithAppleId")->args[0], "0");  // neither name nor e-mail
  SignIn("code-1");
  ConfirmedLogin("code-1");
  ConfirmedLogin("code-1");
  EXPECT_TRUE(console.Contains("Get credential state success: Authorized"));
  EXPECT_EQ(kit.log().Count("LoginWithAppleId"), 1);
  EXPECT_FALSE(console.Contains("code-1"));  // the code is never logged
}

TEST_F(AppleTest, ARevokedOrUnreadableStateLeadsToAFreshSignInWhoseCodeIsKept) {
  struct Case {
    const char* name;
    std::function<void(SignInDriver&)> answer;
    const char* line;
  };
  const Case cases[] = {
      {"revoked", [](SignInDriver& k) { k.AnswerCredentialState(CredentialState::Revoked); },
       "Get credential state success: Revoked"},
      {"not found", [](SignInDriver& k) { k.AnswerCredentialState(CredentialState::NotFound); },
       "Get credential state success: NotFound"},
      {"state error",
       [](SignInDriver& k) {
         k.FailCredentialState({1004, "state failed"});
       },
       "Get credential state failed: 1004 AuthorizationError 1004: state failed"},
  };
  Wake(engine::RuntimePlatform::IPhonePlayer);
  Login();
  SignIn("code-0");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = "code-" + std::to_string(++n);
    Login();
    c.answer(kit);
    engine_.Tick();  // the state answer starts the new sign-in
    EXPECT_TRUE(console.Contains(c.line));
    SignIn(code);
    ConfirmedLogin(code);  // the new code replaced the stored one
  }
}

TEST_F(AppleTest, ACancelAndOtherErrorsAnswerTheirCodes) {
  struct Case {
    int code;
    std::string answer;
    engine::LogType type;
    const char* line;
  };
  const Case cases[] = {
      {1001, "false true 1001", engine::LogType::Log, "Login canceled."},
      {1004, "false false 1004", engine::LogType::Error, "Login error. Code: Failed"},
      {1002, "false false 1002", engine::LogType::Error, "Login error. Code: InvalidResponse"},
  };
  Wake(engine::RuntimePlatform::IPhonePlayer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Login();
    kit.FailLogin(AuthorizationError{c.code, "login failed"});
    engine_.Tick();
    EXPECT_EQ(Trace(), c.answer);
    EXPECT_TRUE(console.Contains(c.type, c.line));
  }
  // Nothing was stored: the next Login signs in again.
  Login();
  EXPECT_EQ(kit.log().Count("GetCredentialState"), 0);
  EXPECT_EQ(kit.pendingLogins(), 1);
}

}  // namespace
}  // namespace ZuFramework
