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

void LogFailure(const char* what, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ThreadLoom::s_logger().Error(what, e);
  } catch (...) {
    ThreadLoom::s_logger().Error(std::string(what) + ": unknown exception");
  }
}

}  // namespace

tasks::MainThreadQueue<std::function<void()>> ThreadLoom::_actions{
    [](std::exception_ptr error) { LogFailure("queued action failed", error); }};
tasks::MainThreadQueue<DelayedQueueItem> ThreadLoom::_delayed{
    [](std::exception_ptr error) { LogFailure("delayed action failed", error); }};

void ThreadLoom::QueueOnMainThread(std::function<void()> action) {
  QueueOnMainThread(std::move(action), 0.0f);
}

void ThreadLoom::QueueOnMainThread(std::function<void()> action, float delaySeconds) {
  if (delaySeconds == 0.0f) {
    _actions.Post(std::move(action));
    return;
  }
  _delayed.Post(DelayedQueueItem{GameTimeNow() + delaySeconds, std::move(action)});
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
    } catch (...) {
      LogFailure("worker item failed", std::current_exception());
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

void ThreadLoom::Update() {
  if (s_instance != this) return;  // only the instance serves the queues

  // 1-2: the immediate actions queued before this run (an empty one throws
  // std::bad_function_call, logged like any failure).
  _actions.Drain([](const std::function<void()>& action) { action(); });

  // 3-4: the delayed items due by this frame's game time, in queue order.
  const double now = engine::Time::time();
  _delayed.DrainWhere([now](const DelayedQueueItem& item) { return item.time <= now; },
                      [](const DelayedQueueItem& item) { item.action(); });
}

void ThreadLoom::ResetForTests() {
  s_instance = nullptr;
  _actions.Clear();
  _delayed.Clear();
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
