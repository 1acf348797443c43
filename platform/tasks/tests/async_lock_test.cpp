#include "tasks/async_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "frame_pump.h"
#include "tasks/frame_waits.h"
#include "tasks/task.h"
#include "tasks/thread_pool.h"
#include "tasks/thread_switch.h"

namespace tasks {
namespace {

using testing::FramePump;

class AsyncLockTest : public ::testing::Test {
 protected:
  FramePump pump;
};

// One operation takes the lock on the main thread, moves to the pool and
// back while twice as many operations as there are pool threads queue for
// it. If waiting held a thread, the pool would be used up and the holder
// could never come back; instead everyone gets the lock in queue order.
TEST_F(AsyncLockTest, HeldAcrossTwoThreadSwitchesWhileTwicePoolSizeOthersWaitInOrder) {
  AsyncLock lock;
  const std::size_t others = 2 * ThreadPool::Instance().Size();
  std::mutex orderMutex;
  std::vector<std::size_t> queued;
  std::vector<std::size_t> acquired;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  bool holderKeptIt = false;
  bool othersWaitedMeanwhile = false;

  auto holder = [&]() -> Task<void> {
    AsyncLock::Releaser held = co_await lock.LockAsync();
    co_await WaitUntil([&] { return lock.WaiterCount() == others; });
    co_await SwitchToThreadPool();
    co_await SwitchToMainThread();
    holderKeptIt = held.OwnsLock() && lock.IsLocked();
    othersWaitedMeanwhile = lock.WaiterCount() == others;
  };
  auto other = [&](std::size_t id) -> Task<void> {
    co_await SwitchToThreadPool();
    Task<AsyncLock::Releaser> turn;
    {
      std::lock_guard guard(orderMutex);
      queued.push_back(id);
      turn = lock.LockAsync();
    }
    AsyncLock::Releaser held = co_await turn;
    if (inside.fetch_add(1) != 0) overlapped = true;
    {
      std::lock_guard guard(orderMutex);
      acquired.push_back(id);
    }
    co_await SwitchToThreadPool();
    inside.fetch_sub(1);
  };

  Task<void> holding = holder();
  ASSERT_TRUE(lock.IsLocked());
  std::vector<Task<void>> waiting;
  for (std::size_t i = 0; i < others; ++i) waiting.push_back(other(i));
  Task<void> all = WhenAll(waiting);

  ASSERT_TRUE(pump.FramesUntil([&] { return holding.IsCompleted() && all.IsCompleted(); }));
  EXPECT_EQ(holding.Status(), TaskStatus::Succeeded);
  EXPECT_EQ(all.Status(), TaskStatus::Succeeded);
  EXPECT_TRUE(holderKeptIt);
  EXPECT_TRUE(othersWaitedMeanwhile);
  EXPECT_FALSE(overlapped);
  std::lock_guard guard(orderMutex);
  ASSERT_EQ(acquired.size(), others);
  EXPECT_EQ(acquired, queued);
  EXPECT_FALSE(lock.IsLocked());
}

TEST_F(AsyncLockTest, MainThreadWaitingForTheLockDoesNotBlockTheFrame) {
  AsyncLock lock;
  Task<AsyncLock::Releaser> first = lock.LockAsync();
  ASSERT_TRUE(first.IsCompleted());
  AsyncLock::Releaser held = first.Result();
  bool got = false;
  auto waiter = [&]() -> Task<void> {
    auto mine = co_await lock.LockAsync();
    got = MainLoop::Main().IsMainThread();
  };
  Task<void> task = waiter();
  pump.Frames(3);  // returns: nothing blocks
  EXPECT_FALSE(got);
  EXPECT_EQ(lock.WaiterCount(), 1u);
  held.Release();
  EXPECT_TRUE(got) << "released on the main thread, so the main-thread waiter goes on at once";
  EXPECT_FALSE(lock.IsLocked());
}

TEST_F(AsyncLockTest, ReleaseOnAnotherThreadHandsTheLockToAMainThreadWaiterAtTheNextFrame) {
  AsyncLock lock;
  AsyncLock::Releaser held = lock.LockAsync().Result();
  std::int64_t gotIn = -1;
  auto waiter = [&]() -> Task<void> {
    auto mine = co_await lock.LockAsync();
    gotIn = MainLoop::Main().Now().frameCount;
  };
  Task<void> task = waiter();
  std::thread other([released = std::move(held)]() mutable { released.Release(); });
  other.join();
  EXPECT_TRUE(lock.IsLocked()) << "passed on to the waiter, never free in between";
  EXPECT_EQ(gotIn, -1);
  pump.Frame();
  EXPECT_EQ(gotIn, 1);
}

TEST_F(AsyncLockTest, ReleasingTwiceOrDroppingAnUnawaitedGrantFreesTheLockOnce) {
  AsyncLock lock;
  AsyncLock::Releaser held = lock.LockAsync().Result();
  Task<AsyncLock::Releaser> next = lock.LockAsync();
  held.Release();
  held.Release();
  EXPECT_TRUE(next.IsCompleted());
  EXPECT_TRUE(lock.IsLocked());
  next = {};  // the grant nobody took goes with its task
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_TRUE(lock.LockAsync().IsCompleted());
}

}  // namespace
}  // namespace tasks
