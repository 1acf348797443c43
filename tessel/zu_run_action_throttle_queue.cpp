#include "tessel/zu_run_action_throttle_queue.h"

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "tessel/zu_logger.h"

namespace Zuvanti::Tessel::Core {

namespace {

std::mutex& ClockMutex() {
  static std::mutex mutex;
  return mutex;
}

ZuRunActionThrottleQueue::Clock& TestClock() {  // guarded by ClockMutex()
  static ZuRunActionThrottleQueue::Clock clock;
  return clock;
}

}  // namespace

IZuLogger& ZuRunActionThrottleQueue::s_logger() {
  static IZuLogger& logger = ZuLogger::ClassLogger("ZuRunActionThrottleQueue");
  return logger;
}

void ZuRunActionThrottleQueue::SetClockForTests(Clock clock) {
  std::lock_guard lock(ClockMutex());
  TestClock() = std::move(clock);
}

std::int64_t ZuRunActionThrottleQueue::NowMs() {
  Clock clock;
  {
    std::lock_guard lock(ClockMutex());
    clock = TestClock();
  }
  if (clock) return clock();
  const engine::Engine* engine = engine::Engine::Current();
  if (engine != nullptr && engine->virtualClock()) {
    return static_cast<std::int64_t>(engine->realtimeSinceStartup() * 1000.0);
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A failing action is logged at error level; the drain goes on, without the
// time test.
ZuRunActionThrottleQueue::ZuRunActionThrottleQueue()
    : actionQueue([](std::exception_ptr error) {
        LogErrorOf(s_logger(), error, "a queued action failed with a non-standard error");
      }) {}

void ZuRunActionThrottleQueue::Enqueue(Action action) {
  actionQueue.Post(std::move(action));
}

void ZuRunActionThrottleQueue::Clear() {
  // The actions are destroyed outside the queue's lock: their captures may enqueue.
  actionQueue.Clear();
}

std::size_t ZuRunActionThrottleQueue::Count() const {
  return actionQueue.Size();
}

void ZuRunActionThrottleQueue::ExecuteTimeAtMost(int throttleRunningTimeMs) {
  const std::int64_t start = NowMs();
  // An empty entry is skipped without the time test, as a failing action is.
  actionQueue.DrainWhile(
      [](const Action& action) {
        if (action) action();
      },
      [&](const Action& action) { return !action || NowMs() - start <= throttleRunningTimeMs; },
      kDrainPasses);
}

}  // namespace Zuvanti::Tessel::Core
