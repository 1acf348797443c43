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

void ZuRunActionThrottleQueue::Enqueue(Action action) {
  std::lock_guard lock(actionQueueMutex_);
  actionQueue.push_back(std::move(action));
}

void ZuRunActionThrottleQueue::Clear() {
  std::deque<Action> dropped;
  {
    std::lock_guard lock(actionQueueMutex_);
    dropped.swap(actionQueue);
  }
  // Destroyed here, outside the lock: an action's captures may enqueue.
}

std::size_t ZuRunActionThrottleQueue::Count() const {
  std::lock_guard lock(actionQueueMutex_);
  return actionQueue.size();
}

bool ZuRunActionThrottleQueue::TryDequeue(Action& action) {
  std::lock_guard lock(actionQueueMutex_);
  if (actionQueue.empty()) return false;
  action = std::move(actionQueue.front());
  actionQueue.pop_front();
  return true;
}

void ZuRunActionThrottleQueue::ExecuteTimeAtMost(int throttleRunningTimeMs) {
  const std::int64_t start = NowMs();
  Action action;
  while (TryDequeue(action)) {
    if (!action) continue;
    try {
      Action run = std::move(action);
      action = nullptr;
      run();
    } catch (const std::exception& e) {
      if (s_logger().canLogError()) s_logger().Error(e);
      continue;
    } catch (...) {
      if (s_logger().canLogError()) s_logger().Error("a queued action failed with a non-standard error");
      continue;
    }
    if (NowMs() - start > throttleRunningTimeMs) return;
  }
}

}  // namespace Zuvanti::Tessel::Core
