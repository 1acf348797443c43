// The social kit's stand-in: default answers a frame later, and a driver that
// answers each pending call, logs the kit in and out, and keeps what was sent.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "kits/social/social_driver.h"

namespace kits::social {
namespace {

// Checks the social kit's calls and the answers that reach their callbacks, which write lines into
// seen. With default answers one tick settles the start, login, request and friend list in the
// order they were called. With a held kit, calls of the same kind queue up and the driver answers
// the oldest, in its own call or a frame later. A login answer also changes the kit's access
// token, and LogOut removes it. The last test checks addresses alone, without driver or engine.
class SocialKitTest : public ::testing::Test {
 protected:
  engine::Engine engine_;
  std::vector<std::string> seen;
};

TEST_F(SocialKitTest, DefaultAnswersInitialiseLogInAndListRecipients) {
  SocialDriver driver(Answers::Default);
  Social().Init([&] { seen.push_back("init"); }, [](bool) {});
  Social().LogInWithReadPermissions({"public_profile", "email"}, [&](const LoginResult& r) {
    seen.push_back("login " + r.accessToken->UserId);
  });
  Social().AppRequest({"join", std::nullopt, std::vector<std::string>{"app_non_users"}},
                      [&](const AppRequestResult& r) { seen.push_back("request " + r.To->at(0)); });
  Social().GraphGet("me/friends", std::nullopt, [&](const GraphResult& r) {
    seen.push_back("friend " + r.ResultList->at(0).at("name"));
  });
  EXPECT_FALSE(Social().IsInitialized());
  engine_.Tick();
  EXPECT_EQ(seen, (std::vector<std::string>{"init", std::string("login ") + LocalSocialKit::kDefaultUserId,
                                            std::string("request ") + LocalSocialKit::kDefaultFriendId,
                                            "friend Local Friend"}));
  EXPECT_TRUE(Social().IsInitialized());
  EXPECT_TRUE(Social().IsLoggedIn());
  // The permissions are joined by a comma into one logged argument.
  EXPECT_EQ(driver.log().Last("LogInWithReadPermissions")->args[0], "public_profile,email");
  Social().LogOut();
  EXPECT_FALSE(Social().CurrentAccessToken());
}

TEST_F(SocialKitTest, DriverAnswersTheOldestPendingCallOfEachKind) {
  SocialDriver driver;
  Social().ShareLink({Uri("https://a.example/"), "A", "", std::nullopt},
                     [&](const ShareResult& r) { seen.push_back("a " + r.RawResult); });
  Social().ShareLink({std::nullopt, "B", "", std::nullopt},
                     [&](const ShareResult& r) { seen.push_back("b " + r.Error); });
  engine_.RunFrames(2);
  EXPECT_TRUE(seen.empty());  // held
  driver.AnswerShareLink(SocialDriver::Succeeded<ShareResult>("{}"));
  driver.AnswerShareLink(SocialDriver::Failed<ShareResult>("denied"), Delivery::NextFrame);
  EXPECT_EQ(seen, std::vector<std::string>{"a {}"});
  engine_.Tick();
  EXPECT_EQ(seen, (std::vector<std::string>{"a {}", "b denied"}));
  EXPECT_THROW(driver.AnswerShareLink({}), std::logic_error);
  // Init was not called in this test, so there is no start to complete.
  EXPECT_THROW(driver.CompleteInit(), std::logic_error);
  // Answered shares stay on record, oldest first.
  ASSERT_EQ(driver.linkShares().size(), 2u);
  EXPECT_EQ(driver.linkShares()[0].contentURL->text(), "https://a.example/");

  Social().LogInWithReadPermissions(
      {}, [&](const LoginResult& r) { seen.push_back(r.Cancelled ? "cancelled" : "in"); });
  LoginResult in = SocialDriver::Succeeded<LoginResult>("{}");
  // Succeeded is given just the raw text, so the token that logs the kit in is added by hand.
  in.accessToken = AccessToken{"tok", "u1"};
  driver.AnswerLogin(in);
  EXPECT_EQ(Social().CurrentAccessToken(), (AccessToken{"tok", "u1"}));
}

TEST(SocialUriTest, OnlyAbsoluteAddressesAreAccepted) {
  // A scheme may hold digits, plus, dot and hyphen, and needs no slashes after its colon.
  for (const char* good : {"https://example.com/a?b=1", "mailto:ann@example.com", "fb-app+1.x:open"})
    EXPECT_NO_THROW(Uri{good}) << good;
  // Refused are texts without a scheme, a scheme that starts with a digit or holds a space, a
  // missing host, and white space, a closing line break included.
  for (const char* bad : {"", "example.com/page", "/relative/path", "1http://x", "https://", "https://a b",
                          "ht tp://x", "https://x\n"})
    EXPECT_THROW(Uri{bad}, std::invalid_argument) << bad;
}

}  // namespace
}  // namespace kits::social
