// The push kit's stand-in: default answers a frame later, a driver that
// answers checks and token requests from another thread, fires the messaging
// events and makes analytics calls fail.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "kits/push/push_driver.h"
#include "tasks/task.h"

namespace kits::push {
namespace {

// Checks the push kit's paths: dependency checks answered through a callback, token requests
// answered through a task, and messaging and analytics traffic. Default answers need an engine
// tick, while the driver's answers here arrive during its own call. Messaging runs from the driver
// to the handlers, with null standing for absent arguments; analytics runs from the kit into the
// driver's record.
class PushKitTest : public ::testing::Test {
 protected:
  engine::Engine engine_;
};

TEST_F(PushKitTest, DefaultAnswersComeTheNextFrame) {
  PushDriver driver(Answers::Default);
  std::optional<DependencyStatus> status;
  Push().CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
  tasks::Task<std::string> token = Push().GetTokenAsync();
  EXPECT_FALSE(status);
  EXPECT_FALSE(token.IsCompleted());
  engine_.Tick();
  EXPECT_EQ(status, DependencyStatus::Available);
  // Result is read only once the task is completed, hence the assert.
  ASSERT_TRUE(token.IsCompleted());
  EXPECT_EQ(token.Result(), LocalPushKit::kDefaultToken);
  EXPECT_EQ(driver.log().names(), (std::vector<std::string>{"CheckAndFixDependencies", "GetToken"}));
}

TEST_F(PushKitTest, DriverAnswersOnAnotherThreadAndFailsTokenRequests) {
  PushDriver driver;
  std::thread::id answeredOn;
  Push().CheckAndFixDependenciesAsync([&](DependencyStatus) { answeredOn = std::this_thread::get_id(); });
  engine_.RunFrames(2);
  EXPECT_EQ(driver.pendingChecks(), 1);  // held
  driver.AnswerDependencies(DependencyStatus::UnavailableMissing, Delivery::OtherThread);
  // Set on the other thread and read here without a lock: the answer call returns after the
  // callback has run.
  EXPECT_NE(answeredOn, std::this_thread::get_id());
  // The one held check is already answered.
  EXPECT_THROW(driver.AnswerDependencies(DependencyStatus::Available), std::logic_error);
  EXPECT_EQ(DependencyStatusName(DependencyStatus::UnavailableMissing), "UnavailableMissing");

  tasks::Task<std::string> token = Push().GetTokenAsync();
  driver.FailToken("no network");
  ASSERT_TRUE(token.IsCompleted());
  // The failure is kept in the task and comes out as an exception when the result is asked for.
  EXPECT_THROW(token.Result(), std::runtime_error);
  EXPECT_THROW(driver.AnswerToken("t"), std::logic_error);
}

TEST_F(PushKitTest, MessagingEventsCarryNullOrTheirArguments) {
  PushDriver driver;
  std::vector<std::string> seen;
  Push().messaging().tokenReceived.Add([&](const void* sender, const TokenReceivedEventArgs* args) {
    // The sender is the address of the local kit itself.
    EXPECT_EQ(sender, &LocalPushKit::Instance());
    seen.push_back(args ? "token " + args->Token : "token null");
  });
  Push().messaging().messageReceived.Add([&](const void*, const MessageReceivedEventArgs* args) {
    // Each level is tested before the next is followed: the arguments, then the message, then its
    // data.
    if (!args) return seen.push_back("args null");
    if (!args->Message) return seen.push_back("message null");
    seen.push_back(args->Message->Data ? "data " + std::to_string(args->Message->Data->size()) : "no data");
  });
  driver.FireTokenReceived(std::nullopt);
  driver.FireTokenReceived("abc", Delivery::OtherThread);
  driver.FireMessageReceived(std::nullopt);
  driver.FireMessageReceived(MessageReceivedEventArgs{});
  driver.FireMessageReceived(MessageReceivedEventArgs{std::make_shared<PushMessage>()});
  driver.FireMessageReceived(
      MessageReceivedEventArgs{std::make_shared<PushMessage>(PushMessage{MessageData{{"a", "1"}}})});
  EXPECT_EQ(seen, (std::vector<std::string>{"token null", "token abc", "args null", "message null", "no data",
                                            "data 1"}));
}

TEST_F(PushKitTest, AnalyticsEventsAreRecordedOrThrowWhenMadeToFail) {
  PushDriver driver;
  Push().LogEvent("start");
  Push().LogEvent("level", AnalyticsParameter{"n", std::int64_t{5}});
  Push().LogEvent("mix", std::vector<AnalyticsParameter>{{"x", 0.5}, {"t", std::string("5")}});
  // Each parameter is logged as name, kind and value, so the text 5 differs from a number 5.
  EXPECT_EQ(driver.log().Last("LogEvent")->args,
            (std::vector<std::string>{"mix", "x:floating:0.5", "t:text:5"}));
  driver.FailAnalytics("analytics down");
  EXPECT_THROW(Push().LogEvent("lost"), std::runtime_error);
  driver.FailAnalytics(std::nullopt);
  Push().LogEvent("back");
  const auto events = driver.analytics();
  // The call that threw left no record: start, level, mix and back make four.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1], (AnalyticsEvent{"level", {{"n", std::int64_t{5}}}, false}));
  // A vector sets the list mark, which the single parameter of the event before did not.
  EXPECT_TRUE(events[2].list);
  EXPECT_EQ(events[3].name, "back");
}

}  // namespace
}  // namespace kits::push
