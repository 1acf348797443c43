#include "core/thread_loom.h"

#include <algorithm>
#include <chrono>

#include "core/zu_async_utils.h"
#include "engine/engine.h"
#include "tasks/thread_pool.h"

namespace ZuFramework {

IZuLogger& ThreadLoom::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ThreadLoom");
  return *logger;
}

namespace {

// The game time of the current frame on the main thread; elsewhere the last
// frame's, which the engine publishes for any thread.
double GameTimeNow() {
  return ZuAsyncUtils::IsInEngineThread() ? engine::Time::time() : engine::Engine::GameTimeAnyThread();
}

}  // namespace

std::vector<std::function<void()>> ThreadLoom::_actions;
std::vector<DelayedQueueItem> ThreadLoom::_delayed;

void ThreadLoom::QueueOnMainThread(std::function<void()> action) {
  QueueOnMainThread(std::move(action), 0.0f);
}

void ThreadLoom::QueueOnMainThread(std::function<void()> action, float delaySeconds) {
  if (delaySeconds == 0.0f) {
    std::lock_guard lock(s_actionsMutex);
    _actions.push_back(std::move(action));
    return;
  }
  DelayedQueueItem item{GameTimeNow() + delaySeconds, std::move(action)};
  std::lock_guard lock(s_delayedMutex);
  _delayed.push_back(std::move(item));
}

void ThreadLoom::RunAsync(std::function<void()> action) {
  // Claim a slot: the test against MaxThreads and the claim are one atomic step.
  for (;;) {
    int running = s_numThreads.load();
    if (running < MaxThreads) {
      if (s_numThreads.compare_exchange_weak(running, running + 1)) break;
      continue;
    }
    std::unique_lock lock(s_slotMutex);
    ++s_waitingForSlot;
    s_slotFreed.wait_for(lock, std::chrono::milliseconds(1), [] { return s_numThreads.load() < MaxThreads; });
    --s_waitingForSlot;
  }
  tasks::ThreadPool::Instance().Enqueue([action = std::move(action)] {
    try {
      if (!action) throw std::bad_function_call();
      action();
    } catch (const std::exception& e) {
      s_logger().Error("worker item failed", e);
    } catch (...) {
      s_logger().Error("worker item failed with an unknown exception");
    }
    {
      std::lock_guard lock(s_slotMutex);
      s_numThreads.fetch_sub(1);
    }
    s_slotFreed.notify_one();
  });
}

void ThreadLoom::Awake() {
  s_instance = this;
}

void ThreadLoom::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void ThreadLoom::Invoke(const std::function<void()>& action, const char* what) {
  try {
    if (!action) throw std::bad_function_call();
    action();
  } catch (const std::exception& e) {
    s_logger().Error(what, e);
  } catch (...) {
    s_logger().Error(std::string(what) + ": unknown exception");
  }
}

void ThreadLoom::Update() {
  if (s_instance != this) return;  // only the instance serves the queues

  // 1-2: the immediate actions queued before this run.
  _currentActions.clear();
  {
    std::lock_guard lock(s_actionsMutex);
    std::swap(_currentActions, _actions);
  }
  for (const auto& action : _currentActions) Invoke(action, "queued action failed");
  _currentActions.clear();

  // 3-4: the delayed items due by this frame's game time, in queue order.
  const double now = engine::Time::time();
  _currentDelayed.clear();
  {
    std::lock_guard lock(s_delayedMutex);
    // Moves the due items out and closes up the rest, both in queue order.
    auto keep = _delayed.begin();
    for (auto it = _delayed.begin(); it != _delayed.end(); ++it) {
      if (it->time <= now) {
        _currentDelayed.push_back(std::move(*it));
      } else {
        if (keep != it) *keep = std::move(*it);
        ++keep;
      }
    }
    _delayed.erase(keep, _delayed.end());
  }
  for (const auto& item : _currentDelayed) Invoke(item.action, "delayed action failed");
  _currentDelayed.clear();
}

void ThreadLoom::ResetForTests() {
  s_instance = nullptr;
  {
    std::lock_guard lock(s_actionsMutex);
    _actions.clear();
  }
  std::lock_guard lock(s_delayedMutex);
  _delayed.clear();
}

void ZuAsyncUtils::RunInEngineThread(std::function<void()> action) {
  if (IsInEngineThread()) {
    if (!action) throw std::bad_function_call();
    action();
    return;
  }
  ThreadLoom::QueueOnMainThread(std::move(action));
}

}  // namespace ZuFramework
