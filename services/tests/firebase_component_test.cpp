// Push messages and analytics from real Lua through the binding, with the
// push kit driven by the test on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/native_utility.h"
#include "engine/java_bridge.h"
#include "engine/java_host_app.h"
#include "kits/push/push_driver.h"
#include "services/firebase_component.h"
#include "services_fixture.h"

namespace ZuFramework {
namespace {

using kits::Delivery;
using kits::push::AnalyticsEvent;
using kits::push::AnalyticsParameter;
using kits::push::DependencyStatus;
using kits::push::MessageData;
using kits::push::MessageReceivedEventArgs;
using kits::push::PushMessage;

// Drives the component from both ends: scripts call in through the binding, the push kit's driver
// fires its events, and results are read from the trace of note() calls and from the console. What
// the component raises for scripts appears after an engine tick, so tests tick before reading
// Trace(). Reading the trace also empties it, so each check sees just what was noted since the
// last one. The platform decision and the Java VM are shared by the whole process, hence the
// resets on both sides of a test.
class FirebaseTest : public testing::ServicesFixture {
 protected:
  FirebaseTest() {
    NativeUtility::ResetForTests();
    engine::JavaVm::ResetForTests();
  }
  ~FirebaseTest() override {
    FirebaseComponent::ResetForTests();
    NativeUtility::ResetForTests();
    engine::JavaVm::ResetForTests();
  }
  // Android, whose host app allows notifications unless told otherwise.
  void OnAndroid(bool notificationsEnabled = true) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    NativeUtility::ResetForTests();  // decided again, for Android
    engine::AndroidHostApp::Current().Update(
        [=](engine::AndroidHostState& s) { s.notificationsEnabled = notificationsEnabled; });
  }
  // Wakes the component and listens to its three events.
  void Wake() {
    launch->AddComponent<FirebaseComponent>();
    // The payload is noted in brackets so that an event raised with an empty payload, "name []",
    // can be told from no event at all.
    Lua(R"(
      fb = ZuFramework.FirebaseComponent.Instance
      for _, name in ipairs({ "Firebase:initCompleted", "Firebase:reportFirebaseToken", "Firebase:messageReceived" }) do
        ZuFramework.LuaFuncManager.Instance:addCustomListener(name, function(payload) note(name, "[" .. payload .. "]") end)
      end
    )");
  }
  // Android is set before the component wakes, because waking already asks for the dependency
  // check. The closing assertion also empties the trace, so a test starts from nothing. A failed
  // ASSERT here returns from this helper but does not stop the calling test.
  void WakeInitialised() {
    OnAndroid();
    Wake();
    kit.AnswerDependencies(DependencyStatus::Available);
    engine_.Tick();
    ASSERT_EQ(Trace(), "Firebase:initCompleted [init]");
  }
  // The expression is pasted into the argument list of note(), so it may hold several values
  // separated by commas; they come back joined by spaces, as in "false []". Notes not read before
  // the call would be part of the result too.
  std::string Eval(const std::string& expression) {
    Lua("note(" + expression + ")");
    return Trace();
  }
  // Adds the subscribers of both kit events: one on each gives 2, and 0 means the component is
  // detached from the kit.
  static std::size_t Handlers() {
    auto& events = kits::push::Push().messaging();
    return events.tokenReceived.Count() + events.messageReceived.Count();
  }

  kits::push::PushDriver kit;
};

TEST_F(FirebaseTest, WithNotificationsOffNothingStartsButAnalyticsStillArrive) {
  const std::function<void()> platforms[] = {
      [] {  // iOS: no native side, so off
        engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
        NativeUtility::ResetForTests();
      },
      [this] { OnAndroid(false); },  // the user switched them off
  };
  for (const auto& platform : platforms) {
    platform();
    Wake();
    Lua("fb:Initialize()");
    // Initialize() was called by hand as well, so a few frames are run to let a late start show
    // itself before the checks for nothing.
    engine_.RunFrames(3);
    EXPECT_EQ(kit.log().Count("CheckAndFixDependencies"), 0);
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(Eval("fb:isCompleteInit(), '[' .. fb:getMessageToken() .. ']'"), "false []");
    Lua("fb:onFirebaseLogEvent('opened')");
    ASSERT_FALSE(kit.analytics().empty());
    EXPECT_EQ(kit.analytics().back(), (AnalyticsEvent{"opened", {}, false}));
    // The next round adds the component again under another platform, so this one must be gone
    // first.
    engine::DestroyImmediate(FirebaseComponent::Instance());
  }
}

TEST_F(FirebaseTest, AvailableDependenciesOnAnotherThreadStartMessagingForTheNextFrame) {
  OnAndroid();
  Wake();
  // Nobody called Initialize() here: waking the component was enough to ask for the check.
  EXPECT_EQ(kit.pendingChecks(), 1);
  kit.AnswerDependencies(DependencyStatus::Available, Delivery::OtherThread);
  EXPECT_TRUE(console.Contains("Firebase Start Initialize"));
  // The handlers are attached by the time the answer has been delivered, before any frame runs;
  // just the event for the scripts waits for the tick.
  EXPECT_EQ(Handlers(), 2u);
  EXPECT_EQ(Trace(), "");  // the scripts hear it on the main thread
  engine_.Tick();
  EXPECT_EQ(Trace(), "Firebase:initCompleted [init]");
  EXPECT_EQ(Eval("fb:isCompleteInit()"), "true");
}

TEST_F(FirebaseTest, UnavailableDependenciesOnlyWarnWithTheStatusName) {
  OnAndroid();
  Wake();
  kit.AnswerDependencies(DependencyStatus::UnavailableUpdaterequired, Delivery::OtherThread);
  engine_.Tick();
  EXPECT_TRUE(console.Contains(engine::LogType::Warning,
                               "Could not resolve Firebase Dependencies : UnavailableUpdaterequired"));
  EXPECT_FALSE(console.Contains("Firebase Start Initialize"));
  EXPECT_EQ(Trace(), "");
  EXPECT_EQ(Eval("fb:isCompleteInit()"), "false");
  // With no handler attached, tokens and messages from the kit would not reach the component after
  // this answer.
  EXPECT_EQ(Handlers(), 0u);
}

TEST_F(FirebaseTest, TokenEventsStoreAndRaiseTheTokenAndAnEmptyOneIsIgnored) {
  WakeInitialised();
  kit.FireTokenReceived("tok-1", Delivery::OtherThread);
  engine_.Tick();
  EXPECT_EQ(Trace(), "Firebase:reportFirebaseToken [tok-1]");
  EXPECT_TRUE(console.Contains("[Firebase]receive token:tok-1"));

  // Empty and absent tokens are separate inputs. Both are logged and then dropped, and they differ
  // in how the log line ends: nothing after the colon, or "null".
  kit.FireTokenReceived("");
  kit.FireTokenReceived(std::nullopt);
  engine_.Tick();
  EXPECT_EQ(Trace(), "");
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "Received Registration Token : null"));
  // The searched text is also the beginning of the "null" line, so a plain Contains would pass
  // without the empty token's line. Matching the end of the message tells them apart.
  const auto lines = console.Messages(engine::LogType::Log);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& m) {
    return m.ends_with("Received Registration Token : ");  // the empty one, logged
  }));
  EXPECT_EQ(Eval("fb:getMessageToken()"), "tok-1");  // the earlier token stays
}

TEST_F(FirebaseTest, TryGetTokenRaisesTheTokenAndAFailureRaisesNothing) {
  WakeInitialised();
  // The request stays open until the test fails or answers it through the driver. A failure goes
  // to the error log and leaves the stored token as it was, here still empty.
  Lua("fb:TryGetToken()");
  kit.FailToken("no network", Delivery::OtherThread);
  engine_.RunFrames(2);
  EXPECT_EQ(Trace(), "");
  EXPECT_TRUE(console.Contains(engine::LogType::Error, "no network"));
  EXPECT_EQ(Eval("fb:getMessageToken()"), "");

  // A failed request does not stand in the way of the next one, whose token is stored and raised
  // under the same event name as a pushed token.
  Lua("fb:TryGetToken()");
  kit.AnswerToken("tok-2", Delivery::OtherThread);
  engine_.RunFrames(2);
  EXPECT_EQ(Trace(), "Firebase:reportFirebaseToken [tok-2]");
  EXPECT_TRUE(console.Contains("[Firebase]GetTokenAsync token:tok-2"));
  EXPECT_EQ(Eval("fb:getMessageToken()"), "tok-2");
}

TEST_F(FirebaseTest, MessagesRaiseTheLastPushStatOrEmptyAndNoneWithoutData) {
  WakeInitialised();
  // Passing nullopt builds a message that exists but has no data, which is a different case from
  // arguments that hold no message.
  auto message = [](std::optional<MessageData> data) {
    return MessageReceivedEventArgs{std::make_shared<PushMessage>(PushMessage{std::move(data)})};
  };
  struct Case {
    const char* name;
    std::optional<MessageReceivedEventArgs> args;
    std::string raised;  // the trace of the next frame
    const char* line;    // an Info line it writes, or ""
  };
  // The cases go one level deeper each time: arguments, message, data, then the key. The first
  // three raise nothing, while data without push_stat still raises the event with an empty
  // payload. With the key given twice, 7 is read and logged first, then 9 replaces it and is what
  // the scripts get.
  const Case cases[] = {
      {"no arguments", std::nullopt, "", "Received a new message args : null"},
      {"no message", MessageReceivedEventArgs{}, "", "Received a new message : null"},
      {"no data", message(std::nullopt), "", ""},
      {"no push_stat", message(MessageData{{"kind", "gift"}}), "Firebase:messageReceived []", ""},
      {"two push_stat", message(MessageData{{"push_stat", "7"}, {"kind", "gift"}, {"push_stat", "9"}}),
       "Firebase:messageReceived [9]", "Received FCM Message item _pushStat : 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit.FireMessageReceived(c.args, Delivery::OtherThread);
    engine_.Tick();
    EXPECT_EQ(Trace(), c.raised);
    if (*c.line) EXPECT_TRUE(console.Contains(engine::LogType::Log, c.line));
  }
}

TEST_F(FirebaseTest, EveryAnalyticsFormSendsItsParameterKinds) {
  // Analytics do not depend on a finished initialisation, so no dependency check is answered in
  // this test.
  Wake();
  Lua(R"(
    fb:onFirebaseLogEvent("plain")
    fb:onFirebaseLogEvent("whole", "level", 5)
    fb:onFirebaseLogEvent("fraction", "ratio", 2.5)
    fb:onFirebaseLogEvent("large", "coins", 2^40)
    fb:onFirebaseLogEvent("text", "mode", "5")
    fb:onFirebaseLogEvent("table", { t = "5", n = 5, b = true, [3] = false })
  )");
  const auto events = kit.analytics();
  ASSERT_EQ(events.size(), 6u);
  const std::vector<AnalyticsEvent> single = {
      {"plain", {}, false},
      {"whole", {{"level", std::int64_t{5}}}, false},  // a whole number picks the integer form
      {"fraction", {{"ratio", 2.5}}, false},
      {"large", {{"coins", 1099511627776.0}}, false},  // past 32 bits: floating
      {"text", {{"mode", std::string("5")}}, false},
  };
  EXPECT_EQ(std::vector<AnalyticsEvent>(events.begin(), events.begin() + 5), single);
  EXPECT_TRUE(console.Contains("onFirebaseLogEvent name : plain"));

  // The table's own order is Lua's; compared by name.
  std::vector<AnalyticsParameter> table = events[5].parameters;
  std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  // The table form converts differently from the single forms: the whole number 5 becomes the
  // floating 5.0 instead of an integer, booleans become the texts "True" and "False", and the
  // numeric key 3 becomes the name "3".
  const std::vector<AnalyticsParameter> expected = {
      {"3", std::string("False")}, {"b", std::string("True")}, {"n", 5.0}, {"t", std::string("5")}};
  EXPECT_EQ(table, expected);
  EXPECT_TRUE(events[5].list);
}

TEST_F(FirebaseTest, AnAnalyticsErrorIsLoggedAndTheCallReturns) {
  Wake();
  // The failure stays in force for all five calls below, one for each form: no parameter, integer,
  // floating, text and table. Each form has to catch the error itself, or the script would stop
  // before its last note.
  kit.FailAnalytics("analytics down");
  Lua(R"(
    fb:onFirebaseLogEvent("a")
    fb:onFirebaseLogEvent("b", "p", 1)
    fb:onFirebaseLogEvent("c", "p", 0.5)
    fb:onFirebaseLogEvent("d", "p", "x")
    fb:onFirebaseLogEvent("e", { p = 1 })
    note("went on")
  )");
  EXPECT_EQ(Trace(), "went on");
  const auto errors = console.Messages(engine::LogType::Error);
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& m) { return m.find("analytics down") != std::string::npos; }),
            5);
  EXPECT_TRUE(kit.analytics().empty());
}

TEST_F(FirebaseTest, ARepeatedInitializeRaisesAgainButDeliversEachTokenOnce) {
  WakeInitialised();
  // A second Initialize() asks for a second check, which needs its own answer. The handler count
  // must stay at 2: at 4, the token below would be traced twice in one frame.
  Lua("fb:Initialize()");
  kit.AnswerDependencies(DependencyStatus::Available);
  engine_.Tick();
  EXPECT_EQ(Trace(), "Firebase:initCompleted [init]");
  EXPECT_EQ(Handlers(), 2u);
  kit.FireTokenReceived("tok-3");
  engine_.Tick();
  EXPECT_EQ(Trace(), "Firebase:reportFirebaseToken [tok-3]");
}

TEST_F(FirebaseTest, AfterItsEndTheKitsEventsReachNothing) {
  WakeInitialised();
  // The component's end must detach both handlers, otherwise the kit would go on calling into a
  // destroyed object.
  engine::DestroyImmediate(FirebaseComponent::Instance());
  EXPECT_EQ(Handlers(), 0u);
  kit.FireTokenReceived("late", Delivery::OtherThread);
  // Gives an event that had been queued by mistake the chance to appear, so the empty trace means
  // something.
  engine_.Tick();
  EXPECT_EQ(Trace(), "");
}

TEST_F(FirebaseTest, ScriptsMayCallTheHandlersWithTheKitsArguments) {
  WakeInitialised();
  // The sender may be nil. Of these four calls two raise an event: nil arguments and arguments
  // without a message are dropped. Both events arrive in the same frame, in the order of the
  // calls.
  Lua(R"(
    fb:OnTokenReceived(nil, Kits.Push.TokenReceivedEventArgs("tok-lua"))
    fb:OnTokenReceived(nil, nil)
    local m = Kits.Push.PushMessage()
    m:AddData("push_stat", "3")
    fb:OnMessageReceived(nil, Kits.Push.MessageReceivedEventArgs(m))
    fb:OnMessageReceived(nil, Kits.Push.MessageReceivedEventArgs())
  )");
  engine_.Tick();
  EXPECT_EQ(Trace(), "Firebase:reportFirebaseToken [tok-lua]|Firebase:messageReceived [3]");
}

}  // namespace
}  // namespace ZuFramework
