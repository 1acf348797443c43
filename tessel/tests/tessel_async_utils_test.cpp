// The kit's hand-offs: the per-frame queue, the main-thread hops and the
// background runs whose failures are logged.
#include "tessel/async_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tasks/main_loop.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

// Installing in the constructor makes the test's own thread the main thread before a body starts;
// the test of the state before that has to reset it first.
class AsyncUtilsTest : public testing::KitTest {
 protected:
  AsyncUtilsTest() { AsyncUtils::Install(); }
  // Callers assert the result, because they read the task's status or result right afterwards.
  bool Until(const std::function<bool()>& done) { return engine.TickUntil(done, 10.0); }
  static bool OnMain() { return tasks::MainLoop::Main().IsMainThread(); }
};

TEST_F(AsyncUtilsTest, RunOnMainThreadRunsNowOnMainAndAtTheNextDrainElsewhere) {
  EXPECT_TRUE(AsyncUtils::IsInMainThread());
  std::vector<std::string> order;
  AsyncUtils::RunOnMainThread([&] { order.push_back("main, inline"); });
  EXPECT_EQ(order.size(), 1u);

  std::atomic<bool> queued{false};
  // A plain bool is enough, like the vector above: the worker only queues the lambdas that write
  // them, and they run on this thread in the tick after the join.
  bool ranOnMain = false;
  std::thread worker([&] {
    EXPECT_FALSE(AsyncUtils::IsInMainThread());
    AsyncUtils::RunOnMainThread([&] {
      ranOnMain = OnMain();
      order.push_back("from the pool");
      // Already on the main thread, so it runs within the outer action. Had it been queued, its
      // entry would come after "after the failure".
      AsyncUtils::RunOnMainThread([&] { order.push_back("nested, inline"); });
    });
    // A throwing action must cost only itself: the one queued behind it still runs in the same
    // drain, and the error is logged once.
    AsyncUtils::RunOnMainThread([] { throw std::runtime_error("queued action broke"); });
    AsyncUtils::RunOnMainThread([&] { order.push_back("after the failure"); });
    queued = true;
  });
  worker.join();
  EXPECT_EQ(order.size(), 1u) << "nothing runs before the drain";
  engine.Tick();
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(order, (std::vector<std::string>{"main, inline", "from the pool", "nested, inline",
                                             "after the failure"}));
  EXPECT_EQ(CountContaining("[Error][Tessel][AsyncUtils]\nruntime_error:queued action broke"), 1u);

  // Queued when the application quits: dropped unrun.
  std::thread late([&] { AsyncUtils::RunOnMainThread([&] { order.push_back("too late"); }); });
  // Joined before the quit, so the action is certainly queued by then. An empty queue with still
  // four entries in the order shows it was dropped, not run.
  late.join();
  engine.Quit();
  EXPECT_EQ(AsyncUtils::MainThreadQueue()->Count(), 0u);
  EXPECT_EQ(order.size(), 4u);
}

TEST_F(AsyncUtilsTest, NothingIsTheMainThreadBeforeInstall) {
  // Undoes the fixture's Install, so even the test's own thread no longer counts as main.
  AsyncUtils::ResetForTests();
  EXPECT_FALSE(AsyncUtils::IsInMainThread());
  bool ran = false;
  AsyncUtils::RunOnMainThread([&] { ran = true; });
  EXPECT_FALSE(ran) << "queued, as from any other thread";
  // The action queued before this call survives it and runs in the next tick.
  AsyncUtils::Install();
  engine.Tick();
  EXPECT_TRUE(ran);
}

TEST_F(AsyncUtilsTest, TemporaryMainThreadStepWaitsAFrameAndEndsOnAPoolThread) {
  std::int64_t ranInFrame = -1;
  bool ranOnMain = false;
  const std::int64_t startFrame = engine.frameCount();
  tasks::Task<void> task = AsyncUtils::BgThreadRunOnMainThreadTemporarily([&] {
    ranOnMain = OnMain();
    ranInFrame = engine::Time::frameCount();
  });
  // No frame has been ticked since the call, so the step cannot have run yet.
  EXPECT_EQ(ranInFrame, -1) << "also from the main thread it waits for the next frame";
  // A watcher awaiting from a pool thread goes on where the task completes.
  std::atomic<bool> completedOnPool{false};
  // Kept as a named local because a coroutine lambda reads its captures through the closure
  // object, which must outlive each suspension.
  auto watch = [&]() -> tasks::Task<void> {
    co_await tasks::SwitchToThreadPool();
    co_await task;
    completedOnPool = !OnMain();
  };
  tasks::Task<void> watcher = watch();
  ASSERT_TRUE(Until([&] { return watcher.IsCompleted(); }));
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(ranInFrame, startFrame) << "the first frame's Update (frameCount reads the frames before it)";
  EXPECT_TRUE(completedOnPool.load());

  // The value form and the task form, started on a pool thread.
  std::atomic<int> value{0};
  std::atomic<bool> valueOnMain{false};
  auto fromPool = [&]() -> tasks::Task<void> {
    co_await tasks::SwitchToThreadPool();
    value = co_await AsyncUtils::BgThreadRunOnMainThreadTemporarily([&]() -> tasks::Task<int> {
      valueOnMain = OnMain();
      co_return 42;
    });
    // The separate load and store cannot race: 42 was stored before this step began, so a final 43
    // shows that both forms ran in order.
    co_await AsyncUtils::RunOnMainThreadFromBackgroundAsync([&]() -> tasks::Task<void> {
      value = value + 1;
      co_return;
    });
  };
  tasks::Task<void> second = fromPool();
  ASSERT_TRUE(Until([&] { return second.IsCompleted(); }));
  EXPECT_EQ(second.Status(), tasks::TaskStatus::Succeeded);
  EXPECT_TRUE(valueOnMain.load());
  EXPECT_EQ(value.load(), 43);

  tasks::Task<void> failing =
      AsyncUtils::BgThreadRunOnMainThreadTemporarily([] { throw std::runtime_error("step broke"); });
  ASSERT_TRUE(Until([&] { return failing.IsCompleted(); }));
  // The exception stays in the task and comes out only here, when the result is asked for; the
  // frames ticked above went on undisturbed.
  EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST_F(AsyncUtilsTest, RunAsyncLogsAFailureOnceAndItsTaskCarriesIt) {
  std::atomic<int> runs{0};
  tasks::Task<void> failing = AsyncUtils::RunAsync([&]() -> tasks::Task<int> {
    ++runs;
    throw std::runtime_error("work broke");
    // Never reached, but it makes the lambda a coroutine, so the exception lands in the returned
    // task instead of leaving the call.
    co_return 0;
  });
  // The lambda returns an int, which the Task<void> drops.
  tasks::Task<void> value = AsyncUtils::RunAsync([&] { return ++runs; });
  tasks::Task<void> plain = AsyncUtils::RunAsync([&] { ++runs; });
  ASSERT_TRUE(Until([&] { return failing.IsCompleted() && value.IsCompleted() && plain.IsCompleted(); }));
  engine.RunFrames(2);  // the logging step resumes on the main thread
  // One run each for the failing, the value and the plain work: the failure is neither retried nor
  // does it hold up the others.
  EXPECT_EQ(runs.load(), 3);
  EXPECT_EQ(failing.Status(), tasks::TaskStatus::Failed);
  EXPECT_EQ(value.Status(), tasks::TaskStatus::Succeeded);
  EXPECT_EQ(CountContaining("[Error][Tessel][Task]\nruntime_error:work broke"), 1u);
  // The broader search also matches the entry counted above, so one hit means that entry is the
  // only mention of the failure.
  EXPECT_EQ(CountContaining("work broke"), 1u) << "no second report as an unobserved failure";
}

TEST_F(AsyncUtilsTest, APreCancelledTokenNeverRunsTheWork) {
  tasks::CancellationTokenSource source;
  source.Cancel();
  std::atomic<bool> ran{false};
  tasks::Task<void> task = AsyncUtils::RunAsync([&] { ran = true; }, source.Token());
  ASSERT_TRUE(Until([&] { return task.IsCompleted(); }));
  // Further frames give a late run or a pending log step the chance to show before the checks.
  engine.RunFrames(2);
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(task.Status(), tasks::TaskStatus::Canceled);
  // A cancellation is logged at debug level and leaves no error in the console, unlike the failure
  // in the test above.
  EXPECT_EQ(CountContaining("[Debug][Tessel][Task]\nTaskCanceled:task canceled"), 1u);
  EXPECT_EQ(console.Count(engine::LogType::Error), 0u);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
