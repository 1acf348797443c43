// A thread-safe queue of actions that the main thread drains once a frame
// for a bounded time: background code hands work to the main thread at a
// bounded cost per frame.
//
//   queue.Enqueue([] { ... });        // any thread
//   queue.ExecuteTimeAtMost(5);       // main thread: until more than 5 ms have passed
//   queue.Clear();                    // drops what is left, unrun
//
// The budget is measured on a monotonic clock, so a step of the wall clock
// cannot stretch or cut a drain. On an engine with a virtual clock it is the
// engine's real time, which stands still within a frame: the drain then runs
// everything queued, whatever the machine's speed. Tests set a clock of
// their own.
#pragma once

#include <cstdint>
#include <functional>

#include "tasks/main_thread_queue.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;

class ZuRunActionThrottleQueue {
 public:
  using Action = std::function<void()>;
  // Milliseconds of a monotonic clock.
  using Clock = std::function<std::int64_t()>;
  // Passes over the queue in one drain: actions queued while it runs run too,
  // while time remains, for at most this many passes.
  static constexpr int kDrainPasses = 16;

  ZuRunActionThrottleQueue();
  void Enqueue(Action action);
  void Clear();
  // Runs queued actions, oldest first, until the first one that returns
  // normally leaves more than throttleRunningTimeMs elapsed; at least one
  // when any is queued. A failing action is logged at error level and the
  // drain goes on without the time test. Actions queued meanwhile run too
  // while time remains, in up to kDrainPasses passes (so on a clock that
  // stands still within a frame, an action that queues itself again is run
  // kDrainPasses times, not forever).
  void ExecuteTimeAtMost(int throttleRunningTimeMs);
  std::size_t Count() const;

  // Replaces the clock of every queue (null restores the default); tests.
  static void SetClockForTests(Clock clock);

 private:
  static IZuLogger& s_logger();
  static std::int64_t NowMs();

  tasks::MainThreadQueue<Action> actionQueue;
};

}  // namespace Zuvanti::Tessel::Core
