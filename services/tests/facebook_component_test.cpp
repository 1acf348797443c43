// Facebook login and sharing from real Lua through the binding, with the
// social kit driven by the test on the virtual clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kits/social/social_driver.h"
#include "services/facebook_component.h"
#include "services_fixture.h"

namespace ZuFramework {
namespace {

using kits::Delivery;
using kits::social::AccessToken;
using kits::social::AppRequestParams;
using kits::social::AppRequestResult;
using kits::social::GraphResult;
using kits::social::LoginResult;
using kits::social::ShareResult;
using kits::social::SocialDriver;

// The kit plays the social SDK: a test starts a request from Lua, answers it through the kit and
// reads what the Lua callback noted. The session and the initialized state live in the kit, not in
// the component.
class FacebookTest : public testing::ServicesFixture {
 protected:
  // The count comes first, so a callback with two arguments differs from one with three whose last
  // is nil. For example, answer(true, { "u1", "u2" }) notes "2 true u1,u2", and answer(false, nil)
  // notes "2 false nil". Of a list item that is a table, such as a friend, only the name is noted.
  FacebookTest() {
    // Every callback notes its argument count and arguments (arrays joined by ",").
    Lua(R"(
      function answer(...)
        local parts = { select("#", ...) }
        for i = 1, select("#", ...) do
          local v = select(i, ...)
          if type(v) == "table" then
            local items = {}
            for _, item in ipairs(v) do items[#items + 1] = type(item) == "table" and item.name or item end
            v = table.concat(items, ",")
          end
          parts[#parts + 1] = tostring(v)
        end
        note(table.concat(parts, " "))
      end
    )");
  }
  // This body runs before the kit member and the base fixture are destroyed, so the component's
  // static state is reset while both still exist.
  ~FacebookTest() override { FacebookComponent::ResetForTests(); }

  void Wake() {
    launch->AddComponent<FacebookComponent>();
    Lua("fb = ZuFramework.FacebookComponent.Instance");
  }
  // Woken, and the kit's start answered.
  void WakeReady() {
    Wake();
    kit.CompleteInit();
  }
  // Sets the session in the kit directly, with no login request, so a test can still count the
  // requests the component makes.
  void LoggedIn() { kit.SetLoggedIn(AccessToken{"tok-7", "user-7"}); }

  SocialDriver kit;
};

TEST_F(FacebookTest, WakeStartsTheKitAndItsAnswerSwitchesTrackingOn) {
  Wake();
  EXPECT_TRUE(console.Contains("Initialize called. IsInitialized = False;  IsLoggedIn = False"));
  EXPECT_EQ(kit.log().Count("Init"), 1);
  EXPECT_FALSE(kit.advertiserTracking());
  // The answer arrives within the next tick, so tracking may be on only after that frame.
  kit.CompleteInit(Delivery::NextFrame);
  engine_.Tick();
  EXPECT_EQ(kit.advertiserTracking(), true);
  EXPECT_TRUE(console.Contains("Initialize completed.  IsInitialized = True;  IsLoggedIn = False"));
  kit.FireHideUnity(false);
  EXPECT_TRUE(console.Contains("isGameShown = False"));

  // Woken again once the kit is up: only the app's activation.
  engine::DestroyImmediate(FacebookComponent::Instance());
  // Destroying the component leaves the kit initialized, so this wake finds it up and the count of
  // Init stays at 1.
  Wake();
  EXPECT_EQ(kit.log().Count("Init"), 1);
  EXPECT_EQ(kit.log().Count("ActivateApp"), 1);
  Lua("note(ZuFramework.FacebookComponent.AppID, ZuFramework.FacebookComponent.ClientToken)");
  EXPECT_EQ(Trace(), std::string(kits::social::LocalSocialKit::kAppId) + " " +
                         kits::social::LocalSocialKit::kClientToken);
}

TEST_F(FacebookTest, LoginAnswersAtOnceBeforeTheKitIsUpAndWhileLoggedIn) {
  Wake();
  Lua("fb:Login({ 'public_profile' }, answer)");
  EXPECT_EQ(Trace(), "2 false false");  // two arguments only
  EXPECT_TRUE(console.Contains(engine::LogType::Warning, "FB is not initialized."));
  // One Init came from the wake and one from the early Login, so two answers are given below.
  EXPECT_EQ(kit.log().Count("Init"), 2);  // and a new start
  kit.CompleteInit();
  kit.CompleteInit();

  LoggedIn();
  Lua("fb:Login({ 'public_profile' }, answer)");
  EXPECT_EQ(Trace(), "2 true false");
  // The existing session answers the script, and no request goes to the kit.
  EXPECT_EQ(kit.log().Count("LogInWithReadPermissions"), 0);
  EXPECT_TRUE(console.Contains("Login called. IsInitialized = True;  IsLoggedIn = True"));
}

TEST_F(FacebookTest, LoginOutcomesAndAFailedCheckWithAUserLogsOut) {
  WakeReady();
  // Puts a user on the result whatever its outcome. The kit then has a session even when the
  // answer is an error or empty, and this is the case in which the component has to log out.
  auto withToken = [](LoginResult r) {
    r.accessToken = AccessToken{"tok-9", "user-9"};
    return r;
  };
  struct Case {
    const char* name;
    LoginResult result;
    std::string answer;
    bool loggedIn;  // afterwards
    int logOuts;    // the component's log-outs
    const char* warning;
  };
  const Case cases[] = {
      {"success", withToken(SocialDriver::Succeeded<LoginResult>("raw-ok")), "3 true false raw-ok", true, 0,
       ""},
      {"cancelled", SocialDriver::Cancelled<LoginResult>("raw-c"), "3 false true raw-c", false, 0,
       "Cancelled"},
      {"error with a user", withToken(SocialDriver::Failed<LoginResult>("denied", "raw-e")),
       "3 false false raw-e", false, 1, "denied"},
      {"empty with a user", withToken(SocialDriver::Succeeded<LoginResult>("")), "3 false false ", false, 1,
       "Empty Response."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the session left by the success case would make the next Login answer at once
    // and send no request.
    kit.SetLoggedIn(std::nullopt);
    // Counted from here, so that the log-outs of earlier cases do not add to this one's.
    const int logOutsBefore = kit.log().Count("LogOut");
    Lua("fb:Login({ 'public_profile', 'email' }, answer)");
    EXPECT_EQ(kit.log().Last("LogInWithReadPermissions")->args[0], "public_profile,email");
    kit.AnswerLogin(c.result, Delivery::NextFrame);
    engine_.Tick();
    EXPECT_EQ(Trace(), c.answer);
    EXPECT_EQ(kits::social::Social().IsLoggedIn(), c.loggedIn);
    EXPECT_EQ(kit.log().Count("LogOut") - logOutsBefore, c.logOuts);
    if (*c.warning) EXPECT_TRUE(console.Contains(engine::LogType::Warning, c.warning));
  }
  // The invite and share callbacks log their raw result, but a login's raw text goes only to the
  // script's callback and stays out of the console.
  for (const char* raw : {"raw-ok", "raw-c", "raw-e"}) EXPECT_FALSE(console.Contains(raw)) << raw;
}

TEST_F(FacebookTest, TheResultCheckTestsErrorThenCancelledThenEmpty) {
  struct Case {
    ShareResult result;
    bool passes;
    std::vector<std::string> warnings;
  };
  // This result is both failed and cancelled. The single warning "broken" shows that the error is
  // tested first and that the check stops at the first reason. In the same way, the cancelled
  // result with empty text warns "Cancelled" and not "Empty Response."
  ShareResult all = SocialDriver::Failed<ShareResult>("broken");
  all.Cancelled = true;
  const Case cases[] = {
      {all, false, {"broken"}},
      {SocialDriver::Cancelled<ShareResult>(""), false, {"Cancelled"}},
      {SocialDriver::Succeeded<ShareResult>(""), false, {"Empty Response."}},
      {SocialDriver::Succeeded<ShareResult>("{}"), true, {}},
  };
  for (const Case& c : cases) {
    // A capture of its own for each case keeps the warnings of earlier ones out of the count.
    engine::ConsoleCapture capture(false);
    EXPECT_EQ(FacebookComponent::CheckResult(c.result), c.passes);
    std::vector<std::string> warnings;
    for (const std::string& line : capture.Messages(engine::LogType::Warning)) warnings.push_back(line);
    ASSERT_EQ(warnings.size(), c.warnings.size());
    // Only the end is compared, so a prefix before the text does not matter.
    for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_TRUE(warnings[i].ends_with(c.warnings[i]));
  }
}

TEST_F(FacebookTest, InviteAndAppRequestSendTheirRequestsAndAnswerTheRecipients) {
  WakeReady();
  Lua("fb:Invite('A title', 'Join me', answer)");
  AppRequestParams invite;
  invite.message = "Join me";
  invite.filters = std::vector<std::string>{"app_non_users"};
  ASSERT_EQ(kit.appRequests().size(), 1u);
  // Comparing the whole structure also catches a field that was filled without need.
  EXPECT_EQ(kit.appRequests()[0], invite);  // no recipients, exclusions or maximum; data and title ""
  AppRequestResult listed = SocialDriver::Succeeded<AppRequestResult>("raw-inv");
  listed.To = std::vector<std::string>{"u1", "u2"};
  kit.AnswerAppRequest(listed);
  EXPECT_EQ(Trace(), "2 true u1,u2");
  EXPECT_TRUE(console.Contains("Invite callback. RawResult = raw-inv"));

  Lua("fb:AppRequest('Help me', { 'u3' }, 'gift:1', 'Gift', answer)");
  AppRequestParams request;
  request.message = "Help me";
  request.to = std::vector<std::string>{"u3"};
  request.data = "gift:1";
  request.title = "Gift";
  // The kit keeps its requests in order: the invite is at 0 and this one at 1.
  EXPECT_EQ(kit.appRequests()[1], request);
  // Success without a recipient list still answers false and nil, the same as the cancelled
  // request further down. A script cannot tell the two apart by the arguments; only the warning
  // does.
  kit.AnswerAppRequest(SocialDriver::Succeeded<AppRequestResult>("raw-req"));  // without recipients
  EXPECT_EQ(Trace(), "2 false nil");
  EXPECT_TRUE(console.Contains(engine::LogType::Warning, "IAppRequestResult.To is null."));
  EXPECT_TRUE(console.Contains("AppRequest callback. RawResult = raw-req"));

  Lua("fb:AppRequest('Again', { 'u3' }, '', '', answer)");
  kit.AnswerAppRequest(SocialDriver::Cancelled<AppRequestResult>("raw"));
  EXPECT_EQ(Trace(), "2 false nil");
}

TEST_F(FacebookTest, SharesSendAddressesOnlyForTextsGivenAndRefuseRelativeOnes) {
  WakeReady();
  Lua("fb:ShareLink('https://game.example/invite', 'Title', 'Text', '', answer)");
  ASSERT_EQ(kit.linkShares().size(), 1u);
  EXPECT_EQ(kit.linkShares()[0].contentURL->text(), "https://game.example/invite");
  EXPECT_EQ(kit.linkShares()[0].contentTitle, "Title");
  // An empty picture text becomes no address at all and is not refused as a relative one.
  EXPECT_FALSE(kit.linkShares()[0].photoURL);  // no picture address
  kit.AnswerShareLink(SocialDriver::Succeeded<ShareResult>("raw-share"));
  // Shares answer with one argument, the outcome, unlike the requests above, which add the
  // recipients.
  EXPECT_EQ(Trace(), "1 true");
  EXPECT_TRUE(console.Contains("ShareLink callback. RawResult = raw-share"));

  Lua("fb:FeedShare('friend-1', 'https://game.example/', 'Name', 'Caption', 'About', '', answer)");
  ASSERT_EQ(kit.feedShares().size(), 1u);
  const auto& feed = kit.feedShares()[0];
  EXPECT_EQ(feed.toId, "friend-1");
  EXPECT_EQ(feed.link->text(), "https://game.example/");
  EXPECT_EQ(feed.linkName + "|" + feed.linkCaption + "|" + feed.linkDescription, "Name|Caption|About");
  EXPECT_FALSE(feed.picture);
  EXPECT_EQ(feed.mediaSource, "");
  kit.AnswerFeedShare(SocialDriver::Failed<ShareResult>("no permission"));
  EXPECT_EQ(Trace(), "1 false");

  // An address text that is not absolute is that call's error; nothing is sent.
  Lua(R"(
    note(pcall(fb.ShareLink, fb, 'game.example/invite', 'T', 'D', '', answer))
    note(pcall(fb.FeedShare, fb, 'f', 'https://game.example/', 'N', 'C', 'D', 'pics/1.png', answer))
  )");
  // For each refused call pcall returned false and a message, which names the refused text. In the
  // second call the link is absolute and only the picture is not, yet the whole share is refused.
  const std::string trace = Trace();
  EXPECT_NE(trace.find("false"), std::string::npos);
  EXPECT_NE(trace.find("game.example/invite"), std::string::npos);
  EXPECT_NE(trace.find("pics/1.png"), std::string::npos);
  // Both counts still stand at the one valid share made earlier.
  EXPECT_EQ(kit.linkShares().size(), 1u);
  EXPECT_EQ(kit.feedShares().size(), 1u);
}

TEST_F(FacebookTest, FriendInGameAsksOnlyWhileLoggedIn) {
  WakeReady();
  Lua("fb:FriendInGame(answer)");
  EXPECT_TRUE(console.Contains("GetFBFriendInGame"));
  EXPECT_TRUE(console.Contains("FBNotLogin"));
  EXPECT_EQ(kit.log().Count("GraphGet"), 0);
  // Two frames give a late callback the chance to show. A script that waits for an answer while
  // logged out would wait without end, so it has to check IsLoggedIn first.
  engine_.RunFrames(2);
  EXPECT_EQ(Trace(), "");  // never called back

  LoggedIn();
  Lua("fb:FriendInGame(answer)");
  EXPECT_EQ(kit.log().Last("GraphGet")->args[0], "me/friends?fields=id,name,picture");
  GraphResult friends = SocialDriver::Succeeded<GraphResult>("raw-friends");
  // The second friend has no id and is passed on all the same; answer notes the names, which gives
  // "Ann,Bo".
  friends.ResultList =
      std::vector<kits::social::GraphObject>{{{"id", "1"}, {"name", "Ann"}}, {{"name", "Bo"}}};
  kit.AnswerGraph(friends);
  EXPECT_EQ(Trace(), "2 true Ann,Bo");
  EXPECT_TRUE(console.Contains("FriendInGame callback. RawResult = raw-friends"));

  Lua("fb:FriendInGame(answer)");
  kit.AnswerGraph(SocialDriver::Succeeded<GraphResult>("raw"));
  // A successful answer without a list counts as a failure for the script, which gets nil and not
  // an empty table.
  EXPECT_EQ(Trace(), "2 false nil");
  EXPECT_TRUE(console.Contains(engine::LogType::Warning, "IFriedInGame.ResultList is null."));
}

TEST_F(FacebookTest, TokenAndUserAreNilWhileLoggedOut) {
  WakeReady();
  Lua("note(fb:GetAccessToken(), fb:GetUserID(), fb:IsLoggedIn(), fb:IsInitialized())");
  // While logged out the token and the user are nil, not empty text, so a script can test them
  // directly.
  EXPECT_EQ(Trace(), "nil nil false true");
  LoggedIn();
  Lua("note(fb:GetAccessToken(), fb:GetUserID(), fb:IsLoggedIn())");
  EXPECT_EQ(Trace(), "tok-7 user-7 true");
  Lua("fb:Logout(); fb:SetAdvertiserTrackingEnabled(false); note(fb:GetAccessToken())");
  EXPECT_EQ(Trace(), "nil");
  // The line still says IsLoggedIn = True because it is written before the session is ended.
  EXPECT_TRUE(console.Contains("Logout called. IsInitialized = True;  IsLoggedIn = True"));
  EXPECT_EQ(kit.advertiserTracking(), false);
}

}  // namespace
}  // namespace ZuFramework
