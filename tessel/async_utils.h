// The kit's hand-offs between pool threads and the main thread, and its
// background runs whose failures are logged rather than lost.
//
//   AsyncUtils::Install();                                // load hook, main thread
//   AsyncUtils::RunOnMainThread([] { ... });              // now on main, else at the next frame's drain
//   co_await AsyncUtils::BgThreadRunOnMainThreadTemporarily([] { TouchEngine(); });   // back on a pool
//   thread int n = co_await AsyncUtils::BgThreadRunOnMainThreadTemporarily([]() -> tasks::Task<int> {
//   co_return 3; }); tasks::Task<void> t = AsyncUtils::RunAsync([] { return Work(); }, token);
//   TaskExtensions::CaptureErrors(Worker());              // a failure is logged, never lost
//
// Every member may be called from any thread. The per-frame queue is drained
// completely every frame by a hidden persistent component, and dropped unrun
// when the application quits.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "engine/component.h"
#include "engine/object.h"
#include "tasks/cancellation.h"
#include "tasks/frame_waits.h"
#include "tasks/main_thread_context.h"
#include "tasks/main_thread_queue.h"
#include "tasks/task.h"
#include "tasks/thread_switch.h"

namespace Zuvanti::Tessel::Core {

class IZuLogger;

namespace detail {
template <class T>
struct IsTask : std::false_type {};
template <class U>
struct IsTask<tasks::Task<U>> : std::true_type {};
}  // namespace detail

// Many producers, one consumer (the main thread): the framework's
// main-thread queue under the concurrent-queue calls the kit uses.
class ZuActionQueue : public tasks::MainThreadQueue<std::function<void()>> {
 public:
  using value_type = std::function<void()>;
  using MainThreadQueue::MainThreadQueue;

  void Enqueue(value_type action) { Post(std::move(action)); }
  bool TryDequeue(value_type& action) { return TryTakeOldest(action); }
  std::size_t Count() const { return Size(); }
};

// The per-frame queue object on "AsyncUtilUpdateProxyHolder".
class AsyncUtilsUpdateProxy : public engine::Component {
 public:
  // Passes over the queue in one frame's drain.
  static constexpr int kDrainPasses = 16;

  AsyncUtilsUpdateProxy();
  // Runs every queued action, also those queued meanwhile (up to kDrainPasses
  // passes, so an action that queues itself again waits for the next frame
  // after that); a failing one is logged at error level and the drain goes on.
  void Update() override;
  void OnApplicationQuit() override;

  const std::shared_ptr<ZuActionQueue> actionQueue;
};

class AsyncUtils {
 public:
  static constexpr const char* HOLDER_NAME = "AsyncUtilUpdateProxyHolder";

  // Records the calling (main) thread's dispatch context and makes the hidden
  // persistent queue object, unless a live one exists.
  static void Install();
  // True on the main thread once Install has run.
  static bool IsInMainThread();
  // On the main thread: runs the action at once (its error reaches the
  // caller). Elsewhere: queues it for the next per-frame drain.
  static void RunOnMainThread(std::function<void()> action);

  // Waits for the next frame on the main thread (also when called there),
  // runs the action there, then goes on on a pool thread. The action's error
  // fails the task (and it then ends on the main thread).
  static tasks::Task<void> BgThreadRunOnMainThreadTemporarily(std::function<void()> action);
  // The same for a function whose task gives a value; the task completes
  // with it, on a pool thread.
  template <class F>
  requires detail::IsTask<std::invoke_result_t<F&>>::value &&
      (!std::is_void_v<typename std::invoke_result_t<F&>::value_type>)static std::invoke_result_t<
          F&> BgThreadRunOnMainThreadTemporarily(F function) {
    co_await tasks::NextFrame();
    auto result = co_await function();
    co_await tasks::SwitchToThreadPool();
    co_return result;
  }
  static tasks::Task<void> RunOnMainThreadFromBackgroundAsync(std::function<tasks::Task<void>()> function);

  // Starts the work on the thread pool (a function giving nothing, a value,
  // a task or a task of a value) and hands the task to CaptureErrors. A
  // token cancelled before the start keeps the work from running; the task
  // then ends cancelled. The result, if any, is not kept.
  template <class F>
  static tasks::Task<void> RunAsync(F work, tasks::CancellationToken token = {});

  // The update proxy made by Install, or missing.
  static engine::Handle<AsyncUtilsUpdateProxy> updateProxy() { return s_updateProxy; }
  // The queue the proxy drains; it outlives every proxy, so producers on
  // other threads never race the proxy's destruction.
  static const std::shared_ptr<ZuActionQueue>& MainThreadQueue();
  // Forgets the main thread, the proxy and what is queued; for tests.
  static void ResetForTests();

  // The class's logger (tag "AsyncUtils", prefix "Tessel").
  static IZuLogger& s_logger();

 private:
  template <class T>
  static tasks::Task<void> Discard(tasks::Task<T> task) {
    co_await task;
  }

  static inline std::atomic<tasks::MainThreadContext*> s_mainSynchronizationContext{nullptr};
  static inline engine::Handle<AsyncUtilsUpdateProxy> s_updateProxy;  // main thread
};

struct TaskExtensions {
  // For a task whose completion nobody awaits: a cancellation is logged at
  // debug level, any other failure at error level; nothing reaches the caller.
  template <class T>
  static void CaptureErrors(tasks::Task<T> task) {
    if (!task.Valid()) return;
    Capture(std::move(task));
  }

  // The logger for the two lines (tag "Task", prefix "Tessel").
  static IZuLogger& s_logger();
  static void LogOutcome(std::exception_ptr error);

 private:
  template <class T>
  static tasks::Task<void> Capture(tasks::Task<T> task) {
    std::exception_ptr error;
    try {
      co_await task;
    } catch (...) {
      error = std::current_exception();
    }
    if (error) LogOutcome(error);
  }
};

template <class F>
tasks::Task<void> AsyncUtils::RunAsync(F work, tasks::CancellationToken token) {
  auto started = tasks::RunOnPool(std::move(work), std::move(token));
  tasks::Task<void> task;
  if constexpr (std::is_same_v<decltype(started), tasks::Task<void>>) {
    task = std::move(started);
  } else {
    task = Discard(std::move(started));
  }
  TaskExtensions::CaptureErrors(task);
  return task;
}

}  // namespace Zuvanti::Tessel::Core
