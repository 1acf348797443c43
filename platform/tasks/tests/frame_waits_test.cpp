#include "tasks/frame_waits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame_pump.h"
#include "tasks/cancellation.h"
#include "tasks/task.h"
#include "tasks/thread_switch.h"

namespace tasks {
namespace {

using testing::FramePump;

struct Resumed {
  std::int64_t frame = -1;
  FramePoint point = FramePoint::Update;
};

class FrameWaitsTest : public ::testing::Test {
 protected:
  Resumed Here() const { return {MainLoop::Main().Now().frameCount, pump.CurrentPoint()}; }

  FramePump pump;
};

struct PointCase {
  FramePoint point;
  const char* name;
};

class NextFrameAtPointTest : public FrameWaitsTest, public ::testing::WithParamInterface<PointCase> {};

// Awaited in the Update of frame 1, each point resumes in frame 2, at that point.
TEST_P(NextFrameAtPointTest, ResumesAtThatPointOfTheNextFrame) {
  const FramePoint point = GetParam().point;
  Resumed resumed;
  auto body = [&]() -> Task<void> {
    co_await NextFrame(FramePoint::Update);  // now inside frame 1's Update
    co_await NextFrame(point);
    resumed = Here();
  };
  Task<void> task = body();
  pump.Frame();
  EXPECT_EQ(resumed.frame, -1);
  pump.Frame();
  EXPECT_EQ(resumed.frame, 2);
  EXPECT_EQ(resumed.point, point);
  EXPECT_TRUE(task.IsCompleted());
}

INSTANTIATE_TEST_SUITE_P(Points, NextFrameAtPointTest,
                         ::testing::Values(PointCase{FramePoint::FixedUpdate, "FixedUpdate"},
                                           PointCase{FramePoint::Update, "Update"},
                                           PointCase{FramePoint::LateUpdate, "LateUpdate"},
                                           PointCase{FramePoint::EndOfFrame, "EndOfFrame"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameWaitsTest, NextFrameAwaitedAtEndOfFrameDoesNotResumeInTheSameFrame) {
  std::vector<Resumed> trace;
  auto body = [&]() -> Task<void> {
    co_await NextFrame(FramePoint::EndOfFrame);
    trace.push_back(Here());
    co_await NextFrame(FramePoint::EndOfFrame);
    trace.push_back(Here());
  };
  Task<void> task = body();
  pump.Frames(3);
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].frame, 1);
  EXPECT_EQ(trace[1].frame, 2);
}

TEST_F(FrameWaitsTest, DelayFramesCountsFrames) {
  std::int64_t resumedAt = -1;
  auto body = [&]() -> Task<void> {
    co_await DelayFrames(60);
    resumedAt = MainLoop::Main().Now().frameCount;
  };
  Task<void> task = body();  // awaited in frame 0
  pump.Frames(59);
  EXPECT_EQ(resumedAt, -1);
  pump.Frame();
  EXPECT_EQ(resumedAt, 60);
}

TEST_F(FrameWaitsTest, DelayFramesOfZeroGoesOnAtOnce) {
  auto body = []() -> Task<void> { co_await DelayFrames(0); };
  EXPECT_TRUE(body().IsCompleted());
}

struct DelayCase {
  const char* name;
  double seconds;
  DelayType type;
  double timeScale;
  double dt;
  std::int64_t expectedFrame;
};

class DelayTest : public FrameWaitsTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTest, ResumesAtTheFirstFrameWhoseClockHasReachedTheDelay) {
  const DelayCase& c = GetParam();
  pump.timeScale = c.timeScale;
  std::int64_t resumedAt = -1;
  auto body = [&]() -> Task<void> {
    co_await Delay(c.seconds, c.type);
    resumedAt = MainLoop::Main().Now().frameCount;
  };
  Task<void> task = body();
  for (int i = 0; i < 1000 && resumedAt < 0; ++i) pump.Frame(c.dt);
  EXPECT_EQ(resumedAt, c.expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, DelayTest,
    ::testing::Values(DelayCase{"GameSecond", 1.0, DelayType::GameTime, 1.0, 0.1, 10},
                      DelayCase{"GameSecondAtSixtyFps", 1.0, DelayType::GameTime, 1.0, 1.0 / 60, 60},
                      DelayCase{"GameTimeFollowsTheScale", 1.0, DelayType::GameTime, 0.5, 0.1, 20},
                      DelayCase{"RealTimeIgnoresTheScale", 1.0, DelayType::RealTime, 0.5, 0.1, 10},
                      DelayCase{"TenSeconds", 10.0, DelayType::GameTime, 1.0, 0.25, 40},
                      DelayCase{"ZeroWaitsForTheNextFrame", 0.0, DelayType::GameTime, 1.0, 0.1, 1},
                      DelayCase{"NegativeWaitsForTheNextFrame", -3.0, DelayType::RealTime, 1.0, 0.1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameWaitsTest, GameTimeDelayDoesNotAdvanceWhileTheScaleIsZero) {
  pump.timeScale = 0;
  bool resumed = false;
  auto body = [&]() -> Task<void> {
    co_await Delay(0.5);
    resumed = true;
  };
  Task<void> task = body();
  pump.Frames(100, 0.1);
  EXPECT_FALSE(resumed);
  pump.timeScale = 1;
  pump.Frames(5, 0.1);
  EXPECT_TRUE(resumed);
}

TEST_F(FrameWaitsTest, WaitUntilChecksEachFrameAndSkipsTheWaitWhenAlreadyTrue) {
  int counter = 0;
  std::int64_t resumedAt = -1;
  auto body = [&]() -> Task<void> {
    co_await WaitUntil([&] { return counter >= 3; });
    resumedAt = MainLoop::Main().Now().frameCount;
  };
  Task<void> task = body();
  for (int i = 0; i < 5; ++i) {
    ++counter;
    pump.Frame();
  }
  EXPECT_EQ(resumedAt, 3);

  auto ready = [&]() -> Task<void> { co_await WaitUntil([] { return true; }); };
  EXPECT_TRUE(ready().IsCompleted());
}

TEST_F(FrameWaitsTest, ConditionThatThrowsEndsTheWaitWithItsException) {
  int calls = 0;
  auto body = [&]() -> Task<void> {
    co_await WaitUntil([&]() -> bool {
      if (++calls == 2) throw std::runtime_error("bad state");
      return false;
    });
  };
  Task<void> task = body();
  pump.Frame();
  ASSERT_EQ(task.Status(), TaskStatus::Failed);
  EXPECT_THROW(task.Result(), std::runtime_error);
}

TEST_F(FrameWaitsTest, CancelingATokenEndsEveryKindOfWaitAtItsNextPoint) {
  CancellationTokenSource source;
  CancellationToken token = source.Token();
  auto frames = [&]() -> Task<void> { co_await DelayFrames(1000, FramePoint::LateUpdate, token); };
  auto delay = [&]() -> Task<void> { co_await Delay(1000, DelayType::RealTime, FramePoint::Update, token); };
  auto until = [&]() -> Task<void> {
    co_await WaitUntil([] { return false; }, FramePoint::EndOfFrame, token);
  };
  std::vector<Task<void>> waits{frames(), delay(), until()};
  pump.Frames(3);
  for (const Task<void>& t : waits) EXPECT_FALSE(t.IsCompleted());
  source.Cancel();
  for (const Task<void>& t : waits)
    EXPECT_FALSE(t.IsCompleted()) << "ends at the next point, not inside Cancel";
  pump.Frame();
  for (const Task<void>& t : waits) EXPECT_EQ(t.Status(), TaskStatus::Canceled);
}

TEST_F(FrameWaitsTest, AlreadyCanceledTokenEndsTheWaitAtOnce) {
  CancellationTokenSource source;
  source.Cancel();
  auto body = [&]() -> Task<void> { co_await NextFrame(FramePoint::Update, source.Token()); };
  Task<void> task = body();
  EXPECT_EQ(task.Status(), TaskStatus::Canceled);
}

TEST_F(FrameWaitsTest, FrameWaitAwaitedOnAPoolThreadResumesOnTheMainThread) {
  bool onMain = false;
  bool done = false;
  auto body = [&]() -> Task<void> {
    co_await SwitchToThreadPool();
    co_await NextFrame();
    onMain = MainLoop::Main().IsMainThread();
    done = true;
  };
  Task<void> task = body();
  ASSERT_TRUE(pump.FramesUntil([&] { return done; }));
  EXPECT_TRUE(onMain);
}

TEST_F(FrameWaitsTest, WaitsResumeInTheOrderTheyWereAwaited) {
  std::vector<int> order;
  auto body = [&](int id) -> Task<void> {
    co_await NextFrame();
    order.push_back(id);
  };
  std::vector<Task<void>> all;
  for (int i = 0; i < 5; ++i) all.push_back(body(i));
  pump.Frame();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(FrameWaitsTest, FramesAreCountedByDrainsNotByThePublishedFrameCount) {
  bool resumed = false;
  auto body = [&]() -> Task<void> {
    co_await NextFrame();
    resumed = true;
  };
  Task<void> task = body();
  MainLoop& loop = MainLoop::Main();
  loop.SetFrameTime(FrameTime{});  // a driver that still says frame 0
  loop.RunPoint(FramePoint::Update);
  EXPECT_FALSE(resumed) << "no new frame has begun";
  loop.DrainPosted();
  loop.RunPoint(FramePoint::Update);
  EXPECT_TRUE(resumed);
}

// A bare coroutine that its owner can destroy while it waits, as a scheduler
// stopping a routine does.
struct Stoppable {
  struct promise_type {
    Stoppable get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};

TEST_F(FrameWaitsTest, CoroutineDestroyedWhileWaitingIsTakenOffTheLoop) {
  int steps = 0;
  auto body = [&]() -> Stoppable {
    for (;;) {
      co_await NextFrame();
      ++steps;
    }
  };
  Stoppable first = body();
  Stoppable second = body();
  pump.Frame();
  EXPECT_EQ(steps, 2);
  first.handle.destroy();
  pump.Frames(2);  // would touch the destroyed wait if it were still listed
  EXPECT_EQ(steps, 4);
  second.handle.destroy();
}

TEST_F(FrameWaitsTest, ResetForgetsCoroutinesOfOtherKindsButLeavesThemToTheirOwners) {
  int steps = 0;
  auto body = [&]() -> Stoppable {
    co_await NextFrame();
    ++steps;
  };
  Stoppable other = body();
  MainLoop::Main().Reset();
  pump.Frame();
  EXPECT_EQ(steps, 0);
  EXPECT_FALSE(other.handle.done());
  other.handle.destroy();  // still alive, so its owner can end it
}

}  // namespace
}  // namespace tasks
