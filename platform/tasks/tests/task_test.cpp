#include "tasks/task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "frame_pump.h"
#include "tasks/cancellation.h"
#include "tasks/frame_waits.h"
#include "tasks/main_loop.h"
#include "tasks/thread_switch.h"

namespace tasks {
namespace {

using testing::FramePump;

class TaskTest : public ::testing::Test {
 protected:
  FramePump pump;
};

TEST_F(TaskTest, RunsSynchronouslyUntilItsFirstWait) {
  std::vector<std::string> trace;
  auto body = [&]() -> Task<void> {
    trace.push_back("start");
    co_await NextFrame();
    trace.push_back("resumed");
  };
  trace.push_back("before");
  Task<void> task = body();
  trace.push_back("after");
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "start", "after"}));
  EXPECT_FALSE(task.IsCompleted());
  pump.Frame();
  EXPECT_EQ(trace.back(), "resumed");
  EXPECT_EQ(task.Status(), TaskStatus::Succeeded);
}

TEST_F(TaskTest, TaskWithoutWaitCompletesInsideTheCall) {
  auto body = []() -> Task<int> { co_return 7; };
  Task<int> task = body();
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.Result(), 7);
}

TEST_F(TaskTest, ExceptionReachesTheAwaiter) {
  auto inner = []() -> Task<int> {
    co_await NextFrame();
    throw std::runtime_error("disk full");
  };
  std::string caught;
  auto outer = [&]() -> Task<void> {
    try {
      co_await inner();
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  };
  Task<void> task = outer();
  pump.Frame();
  EXPECT_EQ(caught, "disk full");
  EXPECT_EQ(task.Status(), TaskStatus::Succeeded);
  EXPECT_TRUE(pump.Failures().empty());
}

TEST_F(TaskTest, FailedTaskCarriesItsExceptionThroughSeveralAwaitLevels) {
  auto leaf = []() -> Task<int> {
    co_await NextFrame();
    throw std::out_of_range("index 9");
  };
  auto middle = [&]() -> Task<int> { co_return co_await leaf() + 1; };
  auto top = [&]() -> Task<int> { co_return co_await middle() + 1; };
  Task<int> task = top();
  pump.Frame();
  ASSERT_EQ(task.Status(), TaskStatus::Failed);
  EXPECT_THROW(task.Result(), std::out_of_range);
}

TEST_F(TaskTest, UnobservedFailureGoesToTheHandlerWhenTheLastReferenceDrops) {
  auto failing = []() -> Task<void> {
    co_await NextFrame();
    throw std::runtime_error("nobody listens");
  };
  {
    Task<void> task = failing();
    pump.Frame();
    EXPECT_EQ(task.Status(), TaskStatus::Failed);
    EXPECT_TRUE(pump.Failures().empty()) << "still referenced, so not yet unobserved";
  }
  EXPECT_EQ(pump.Failures(), (std::vector<std::string>{"nobody listens"}));
}

TEST_F(TaskTest, DroppedTaskKeepsRunningAndReportsItsFailure) {
  auto failing = []() -> Task<void> {
    co_await DelayFrames(2);
    throw std::runtime_error("fire and forget failed");
  };
  failing();  // dropped at once
  pump.Frame();
  EXPECT_TRUE(pump.Failures().empty());
  pump.Frame();
  EXPECT_EQ(pump.Failures(), (std::vector<std::string>{"fire and forget failed"}));
}

TEST_F(TaskTest, ObservedOrCanceledOutcomesAreNotReported) {
  auto failing = []() -> Task<void> {
    throw std::runtime_error("seen");
    co_return;
  };
  auto canceled = []() -> Task<void> {
    throw TaskCanceled();
    co_return;
  };
  {
    Task<void> a = failing();
    EXPECT_NE(a.Error(), nullptr);
    Task<void> b = canceled();
    EXPECT_EQ(b.Status(), TaskStatus::Canceled);
  }
  EXPECT_TRUE(pump.Failures().empty());
}

TEST_F(TaskTest, CanceledIsAnOutcomeOfItsOwn) {
  CancellationTokenSource source;
  auto waiting = [](CancellationToken token) -> Task<void> {
    co_await Delay(10.0, DelayType::GameTime, FramePoint::Update, token);
  };
  Task<void> task = waiting(source.Token());
  pump.Frame();
  EXPECT_FALSE(task.IsCompleted());
  source.Cancel();
  pump.Frame();
  ASSERT_EQ(task.Status(), TaskStatus::Canceled);
  EXPECT_THROW(task.Result(), TaskCanceled);

  bool sawCancel = false;
  bool sawFailure = false;
  auto awaiter = [&]() -> Task<void> {
    try {
      co_await task;
    } catch (const TaskCanceled&) {
      sawCancel = true;
    } catch (...) {
      sawFailure = true;
    }
  };
  Task<void> observer = awaiter();
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(sawFailure);
}

TEST_F(TaskTest, CompletionSourceIsAwaitedBySeveralAndTheFirstCompletionWins) {
  CompletionSource<std::string> source;
  std::vector<std::string> got;
  auto waiter = [&]() -> Task<void> { got.push_back(co_await source.GetTask()); };
  Task<void> a = waiter();
  Task<void> b = waiter();
  Task<void> c = waiter();
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(source.TrySetResult("token-1"));
  EXPECT_FALSE(source.TrySetResult("token-2"));
  EXPECT_FALSE(source.TrySetCanceled());
  EXPECT_EQ(got, (std::vector<std::string>{"token-1", "token-1", "token-1"}));
  // A late awaiter gets the same result without waiting.
  Task<void> d = waiter();
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(got.back(), "token-1");
}

TEST_F(TaskTest, CompletionSourceFailureAndCancellationReachAwaiters) {
  CompletionSource<void> failed;
  CompletionSource<void> canceled;
  failed.TrySetException(std::make_exception_ptr(std::runtime_error("refused")));
  canceled.TrySetCanceled();
  EXPECT_EQ(failed.GetTask().Status(), TaskStatus::Failed);
  EXPECT_EQ(canceled.GetTask().Status(), TaskStatus::Canceled);
  EXPECT_THROW(failed.GetTask().Result(), std::runtime_error);
  EXPECT_THROW(canceled.GetTask().Result(), TaskCanceled);
}

TEST_F(TaskTest, WhenAllGivesResultsInListOrder) {
  CompletionSource<int> first;
  CompletionSource<int> second;
  auto delayed = []() -> Task<int> {
    co_await DelayFrames(2);
    co_return 3;
  };
  Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{first.GetTask(), second.GetTask(), delayed()});
  second.TrySetResult(2);
  pump.Frame();
  first.TrySetResult(1);
  EXPECT_FALSE(all.IsCompleted());
  pump.Frame();
  ASSERT_TRUE(all.IsCompleted());
  EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskAndThenFailsWithTheFirstFailure) {
  CompletionSource<void> slow;
  auto failing = [](std::string message) -> Task<void> {
    co_await NextFrame();
    throw std::runtime_error(message);
  };
  Task<void> all = WhenAll({failing("first"), slow.GetTask(), failing("second")});
  pump.Frame();
  EXPECT_FALSE(all.IsCompleted()) << "one task still runs";
  slow.TrySetResult();
  ASSERT_EQ(all.Status(), TaskStatus::Failed);
  try {
    all.Result();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first");
  }
  EXPECT_TRUE(pump.Failures().empty()) << "WhenAll observed every failure";
}

TEST_F(TaskTest, WhenAllIsCanceledWhenOnlyCancellationsEndedItsTasks) {
  CompletionSource<void> canceled;
  CompletionSource<void> done;
  Task<void> all = WhenAll({canceled.GetTask(), done.GetTask()});
  canceled.TrySetCanceled();
  done.TrySetResult();
  EXPECT_EQ(all.Status(), TaskStatus::Canceled);
}

TEST_F(TaskTest, WhenAllWithResultsPrefersAFailureOverAnEarlierCancellation) {
  CompletionSource<int> canceled;
  CompletionSource<int> failed;
  CompletionSource<int> done;
  Task<std::vector<int>> all =
      WhenAll(std::vector<Task<int>>{canceled.GetTask(), failed.GetTask(), done.GetTask()});
  canceled.TrySetCanceled();
  failed.TrySetException(std::make_exception_ptr(std::runtime_error("broken")));
  EXPECT_FALSE(all.IsCompleted()) << "one task still runs";
  done.TrySetResult(3);
  ASSERT_EQ(all.Status(), TaskStatus::Failed);
  EXPECT_THROW(all.Result(), std::runtime_error);
}

TEST_F(TaskTest, WhenAnyGivesTheFirstTaskToEndAndLeavesTheOthersTheirOutcomes) {
  CompletionSource<int> a;
  CompletionSource<int> b;
  CompletionSource<int> c;
  Task<std::size_t> any = WhenAny(std::vector<Task<int>>{a.GetTask(), b.GetTask(), c.GetTask()});
  EXPECT_FALSE(any.IsCompleted());
  b.TrySetException(std::make_exception_ptr(std::runtime_error("b broke")));
  ASSERT_EQ(any.Status(), TaskStatus::Succeeded) << "a failed winner does not fail WhenAny";
  EXPECT_EQ(any.Result(), 1u);
  a.TrySetResult(7);
  c.TrySetCanceled();
  EXPECT_EQ(any.Result(), 1u) << "later endings change nothing";
  b = CompletionSource<int>();  // the last reference to the failed task goes
  EXPECT_EQ(pump.Failures(), (std::vector<std::string>{"b broke"})) << "WhenAny did not observe the failure";
}

TEST_F(TaskTest, WhenAnyOfEndedTasksPicksTheLowestIndexAndFollowsOtherThreads) {
  CompletionSource<void> pending;
  CompletionSource<void> done1;
  CompletionSource<void> done2;
  done2.TrySetResult();
  done1.TrySetResult();
  Task<std::size_t> ready =
      WhenAny(std::vector<Task<void>>{pending.GetTask(), done1.GetTask(), done2.GetTask()});
  ASSERT_TRUE(ready.IsCompleted());
  EXPECT_EQ(ready.Result(), 1u);

  // A pool thread ends the winner; the main-thread awaiter goes on at the next frame.
  std::size_t seen = 99;
  auto delayed = []() -> Task<int> {
    co_await Delay(100.0);
    co_return 0;
  };
  auto waiter = [&]() -> Task<void> {
    std::vector<Task<int>> racers;
    racers.push_back(delayed());
    racers.push_back(RunOnPool([] { return 5; }));
    seen = co_await WhenAny(racers);
  };
  Task<void> task = waiter();
  EXPECT_TRUE(pump.FramesUntil([&] { return task.IsCompleted(); }));
  EXPECT_EQ(seen, 1u);
  pending.TrySetResult();
}

TEST_F(TaskTest, WhenAnyRefusesAnEmptyListOrAnEmptyTask) {
  EXPECT_THROW(WhenAny(std::vector<Task<void>>{}), std::invalid_argument);
  EXPECT_THROW(WhenAny(std::vector<Task<int>>{Task<int>()}), std::invalid_argument);
}

Task<int> AddOne(Task<int> previous) {
  co_return co_await previous + 1;
}

TEST_F(TaskTest, ChainOfOneHundredThousandContinuationsDoesNotOverflowTheStack) {
  constexpr int kLength = 100000;
  CompletionSource<int> start;
  Task<int> chain = start.GetTask();
  for (int i = 0; i < kLength; ++i) chain = AddOne(std::move(chain));
  EXPECT_FALSE(chain.IsCompleted());
  start.TrySetResult(0);
  ASSERT_TRUE(chain.IsCompleted());
  EXPECT_EQ(chain.Result(), kLength);
}

TEST_F(TaskTest, ChainCompletedFromInsideATaskAlsoRunsFlat) {
  constexpr int kLength = 100000;
  CompletionSource<int> start;
  Task<int> chain = start.GetTask();
  for (int i = 0; i < kLength; ++i) chain = AddOne(std::move(chain));
  auto completer = [&]() -> Task<void> {
    co_await NextFrame();
    start.TrySetResult(5);
  };
  Task<void> done = completer();
  pump.Frame();
  ASSERT_TRUE(chain.IsCompleted());
  EXPECT_EQ(chain.Result(), kLength + 5);
}

TEST_F(TaskTest, ResetEndsTasksThatWaitedOnDroppedWorkAsCanceled) {
  auto waiting = []() -> Task<int> {
    co_await Delay(100.0);
    co_return 1;
  };
  bool canceled = false;
  auto awaiting = [&]() -> Task<void> {
    try {
      co_await waiting();
    } catch (const TaskCanceled&) {
      canceled = true;
    }
  };
  Task<void> task = awaiting();
  MainLoop::Main().Reset();
  EXPECT_TRUE(canceled);
  EXPECT_EQ(task.Status(), TaskStatus::Succeeded);
}

TEST_F(TaskTest, EmptyTaskCannotBeAwaitedOrRead) {
  Task<int> empty;
  EXPECT_FALSE(empty.Valid());
  EXPECT_THROW(empty.Result(), std::logic_error);
  auto awaiting = [&]() -> Task<void> { co_await empty; };
  Task<void> task = awaiting();
  EXPECT_EQ(task.Status(), TaskStatus::Failed);
  EXPECT_THROW(task.Result(), std::logic_error);
}

TEST_F(TaskTest, ResultOfARunningTaskIsAnError) {
  CompletionSource<int> source;
  EXPECT_THROW(source.GetTask().Result(), std::logic_error);
}

}  // namespace
}  // namespace tasks
