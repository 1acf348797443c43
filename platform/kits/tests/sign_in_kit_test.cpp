// The sign-in kit's stand-in: support only on iOS, answers delivered inside
// the manager's Update (default ones and the driver's), dropped with the
// manager.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/application.h"
#include "kits/signin/sign_in_driver.h"

namespace kits::signin {
namespace {

// Checks sign-in and credential requests on their way from the manager to its callbacks. A request
// waits until the default answer or the driver's settles it, but the callback runs only inside the
// manager's Update, so the tests call Update and need no engine. Login and State turn the outcomes
// into lines in seen. Requests belong to their manager, and ending it drops those still open.
class SignInKitTest : public ::testing::Test {
 protected:
  // The platform is set for the whole process; without this reset the iOS setting would leak into
  // the tests after it.
  void TearDown() override { engine::Application::ResetForTests(); }
  void Login(IAppleAuthManager& manager) {
    manager.LoginWithAppleId(
        LoginOptions::None,
        [this](const AppleIdCredential& c) {
          // The code is a run of bytes and is joined into a string here to be comparable.
          seen.push_back(c.User + " " + std::string(c.AuthorizationCode.begin(), c.AuthorizationCode.end()));
        },
        [this](const AuthorizationError& e) { seen.push_back("error " + std::to_string(e.code)); });
  }
  void State(IAppleAuthManager& manager, const std::string& user) {
    manager.GetCredentialState(
        user, [this](CredentialState s) { seen.push_back(CredentialStateName(s)); },
        [this](const AuthorizationError& e) { seen.push_back(e.ToString()); });
  }
  std::vector<std::string> seen;
};

TEST_F(SignInKitTest, SupportedOnlyOnIos) {
  EXPECT_FALSE(SignIn().IsCurrentPlatformSupported());
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  EXPECT_FALSE(SignIn().IsCurrentPlatformSupported());
  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  EXPECT_TRUE(SignIn().IsCurrentPlatformSupported());
}

TEST_F(SignInKitTest, DefaultAnswersArriveInTheNextUpdate) {
  SignInDriver driver(Answers::Default);
  auto manager = SignIn().CreateManager(PayloadDeserializer{});
  Login(*manager);
  State(*manager, "someone-else");
  EXPECT_TRUE(seen.empty());
  manager->Update();
  // The default user is Authorized, while the other name gets NotFound.
  State(*manager, LocalSignInKit::kDefaultUser);
  manager->Update();
  EXPECT_EQ(seen, (std::vector<std::string>{std::string(LocalSignInKit::kDefaultUser) + " local-code-1",
                                            "NotFound", "Authorized"}));
  EXPECT_EQ(driver.log().Last("LoginWithAppleId")->args[0], "0");
}

TEST_F(SignInKitTest, DriverAnswersTheOldestRequestAndAnEndedManagerGetsNothing) {
  SignInDriver driver;
  auto manager = SignIn().CreateManager(PayloadDeserializer{});
  Login(*manager);
  State(*manager, "u1");
  State(*manager, "u1");
  // Two state requests are open, so the failure goes to the first and Revoked to the second.
  driver.FailCredentialState({1004, "failed"});
  driver.AnswerCredentialState(CredentialState::Revoked);
  driver.FailLogin({1001, "canceled"});
  EXPECT_TRUE(seen.empty());  // only inside Update
  // An answered request stops being pending before its callback has run.
  EXPECT_EQ(driver.pendingLogins(), 0);
  manager->Update();
  // The login error comes first although it was answered last.
  EXPECT_EQ(seen, (std::vector<std::string>{"error 1001", "AuthorizationError 1004: failed", "Revoked"}));
  EXPECT_THROW(driver.AnswerLogin({}), std::logic_error);

  Login(*manager);
  manager.reset();
  EXPECT_EQ(driver.pendingLogins(), 0);  // dropped with its manager
}

TEST(SignInNamesTest, CodesAndStatesHaveTheirNames) {
  const std::pair<int, const char*> codes[] = {{1000, "Unknown"},
                                               {1001, "Canceled"},
                                               {1002, "InvalidResponse"},
                                               {1003, "NotHandled"},
                                               {1004, "Failed"}};
  for (const auto& [code, name] : codes) {
    const AuthorizationError error{code, ""};
    EXPECT_EQ(AuthorizationErrorCodeName(error.GetAuthorizationErrorCode()), name);
  }
  // A code outside the table falls back to Unknown.
  EXPECT_EQ((AuthorizationError{42, ""}.GetAuthorizationErrorCode()), AuthorizationErrorCode::Unknown);
  EXPECT_EQ(CredentialStateName(CredentialState::Transferred), "Transferred");
}

}  // namespace
}  // namespace kits::signin
