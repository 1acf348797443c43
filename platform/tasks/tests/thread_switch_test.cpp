#include "tasks/thread_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "frame_pump.h"
#include "tasks/cancellation.h"
#include "tasks/main_thread_context.h"
#include "tasks/task.h"
#include "tasks/thread_pool.h"

namespace tasks {
namespace {

using testing::FramePump;

class ThreadSwitchTest : public ::testing::Test {
 protected:
  FramePump pump;
};

TEST_F(ThreadSwitchTest, PoolHasOneThreadPerHardwareThreadAndAtLeastFour) {
  const std::size_t expected = std::max<std::size_t>(std::thread::hardware_concurrency(), 4);
  EXPECT_EQ(ThreadPool::Instance().Size(), expected);
  EXPECT_EQ(&ThreadPool::Instance(), &ThreadPool::Instance());
}

TEST_F(ThreadSwitchTest, PendingWorkCountsQueuedAndRunningItemsUntilTheyEnd) {
  ThreadPool pool(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  pool.Enqueue([&, released] {
    started.set_value();
    released.wait();
  });
  std::atomic<std::size_t> seenInside{0};
  pool.Enqueue([&] { seenInside = pool.PendingWork(); });
  started.get_future().wait();
  EXPECT_EQ(pool.PendingWork(), 2u) << "one running, one queued";
  release.set_value();
  // No sleep: the count falls to zero once both items have returned.
  for (int spins = 0; pool.PendingWork() != 0 && spins < 100'000'000; ++spins) std::this_thread::yield();
  EXPECT_EQ(pool.PendingWork(), 0u);
  EXPECT_EQ(seenInside.load(), 1u) << "a running item counts itself";
}

TEST_F(ThreadSwitchTest, HopsToThePoolAndBackToTheMainThread) {
  const std::thread::id mainId = std::this_thread::get_id();
  std::thread::id poolId;
  bool poolThread = false;
  bool backOnMain = false;
  std::atomic<bool> done{false};
  auto body = [&]() -> Task<void> {
    co_await SwitchToThreadPool();
    poolId = std::this_thread::get_id();
    poolThread = ThreadPool::Instance().IsPoolThread();
    co_await SwitchToMainThread();
    backOnMain = std::this_thread::get_id() == mainId && MainLoop::Main().IsMainThread();
    done = true;
  };
  Task<void> task = body();
  ASSERT_TRUE(pump.FramesUntil([&] { return done.load(); }));
  EXPECT_NE(poolId, mainId);
  EXPECT_TRUE(poolThread);
  EXPECT_TRUE(backOnMain);
}

TEST_F(ThreadSwitchTest, SwitchToMainThreadOnTheMainThreadGoesOnAtOnce) {
  auto body = []() -> Task<void> { co_await SwitchToMainThread(); };
  EXPECT_TRUE(body().IsCompleted());
}

// Work finished on the pool must not run the main-thread continuation early:
// it waits for the next frame's drain, even though the result is long there.
TEST_F(ThreadSwitchTest, AwaitStartedOnTheMainThreadResumesThereOnlyAtTheNextFrame) {
  std::atomic<bool> workDone{false};
  std::atomic<bool> release{false};
  int value = 0;
  std::int64_t resumedFrame = -1;
  bool resumedOnMain = false;
  auto body = [&]() -> Task<void> {
    value = co_await RunOnPool([&] {
      // Held until the first frame has passed, so its drain cannot already
      // find the continuation.
      while (!release) std::this_thread::yield();
      workDone = true;
      return 41;
    });
    resumedOnMain = MainLoop::Main().IsMainThread();
    resumedFrame = MainLoop::Main().FrameNumber();
  };
  Task<void> task = body();
  pump.Frame();
  release = true;
  // Let the pool finish without running any frame.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!workDone && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(workDone);
  const std::int64_t finishedBy = MainLoop::Main().FrameNumber();
  EXPECT_FALSE(task.IsCompleted()) << "the continuation waits for the main thread";
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(pump.FramesUntil([&] { return task.IsCompleted(); }));
  EXPECT_EQ(value, 41);
  EXPECT_TRUE(resumedOnMain);
  EXPECT_GT(resumedFrame, finishedBy);
}

TEST_F(ThreadSwitchTest, PoolWorkCompletedBeforeTheNextDrainResumesInThatFrame) {
  CompletionSource<int> source;
  std::int64_t resumedFrame = -1;
  auto body = [&]() -> Task<void> {
    co_await source.GetTask();
    resumedFrame = MainLoop::Main().Now().frameCount;
  };
  Task<void> task = body();
  std::thread other([&] { source.TrySetResult(1); });
  other.join();
  EXPECT_EQ(resumedFrame, -1) << "not resumed on the completing thread";
  pump.Frame();
  EXPECT_EQ(resumedFrame, 1);
}

TEST_F(ThreadSwitchTest, AwaitStartedOffTheMainThreadResumesOnTheCompletingThread) {
  CompletionSource<int> source;
  std::thread::id resumedOn;
  auto body = [&]() -> Task<void> {
    co_await source.GetTask();
    resumedOn = std::this_thread::get_id();
  };
  Task<void> task;
  std::thread other([&] { task = body(); });  // suspends on the source there
  other.join();
  ASSERT_FALSE(task.IsCompleted());
  source.TrySetResult(3);  // completes on the main thread: resumes right here
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(ThreadSwitchTest, RunOnPoolReturnsValuesVoidAndInnerTasks) {
  std::atomic<bool> ran{false};
  Task<int> value = RunOnPool([] { return 5; });
  Task<void> nothing = RunOnPool([&] { ran = true; });
  Task<int> inner = RunOnPool([]() -> Task<int> {
    co_await SwitchToThreadPool();
    co_return 8;
  });
  ASSERT_TRUE(
      pump.FramesUntil([&] { return value.IsCompleted() && nothing.IsCompleted() && inner.IsCompleted(); }));
  EXPECT_EQ(value.Result(), 5);
  EXPECT_TRUE(ran);
  EXPECT_EQ(inner.Result(), 8);
}

TEST_F(ThreadSwitchTest, RunOnPoolWithACanceledTokenNeverRunsTheWork) {
  CancellationTokenSource source;
  source.Cancel();
  std::atomic<bool> ran{false};
  Task<void> task = RunOnPool([&] { ran = true; }, source.Token());
  ASSERT_TRUE(pump.FramesUntil([&] { return task.IsCompleted(); }));
  EXPECT_EQ(task.Status(), TaskStatus::Canceled);
  EXPECT_FALSE(ran);
}

TEST_F(ThreadSwitchTest, FailedFireAndForgetPoolWorkIsReported) {
  std::atomic<bool> ran{false};
  RunOnPool([&] {
    ran = true;
    throw std::runtime_error("worker broke");
  });
  ASSERT_TRUE(pump.FramesUntil([&] { return !pump.Failures().empty(); }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(pump.Failures(), (std::vector<std::string>{"worker broke"}));
}

TEST_F(ThreadSwitchTest, MainThreadContextIsCurrentOnlyOnTheMainThreadAndPostsToTheNextFrame) {
  MainThreadContext::Install();
  EXPECT_EQ(MainThreadContext::Current(), &MainThreadContext::Instance());
  MainThreadContext* onOther = &MainThreadContext::Instance();
  std::thread other([&] {
    onOther = MainThreadContext::Current();
    MainThreadContext::Instance().Post([] {});
  });
  other.join();
  EXPECT_EQ(onOther, nullptr);

  std::int64_t ranIn = -1;
  bool ranOnMain = false;
  std::thread poster([&] {
    MainThreadContext::Instance().Post([&] {
      ranIn = MainLoop::Main().Now().frameCount;
      ranOnMain = MainLoop::Main().IsMainThread();
    });
  });
  poster.join();
  EXPECT_EQ(ranIn, -1);
  pump.Frame();
  EXPECT_EQ(ranIn, 1);
  EXPECT_TRUE(ranOnMain);
}

}  // namespace
}  // namespace tasks
