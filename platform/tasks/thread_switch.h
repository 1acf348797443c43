// Moving a coroutine between the main thread and the thread pool, and work
// started on the pool.
//
//   co_await tasks::SwitchToThreadPool();   // now on a pool thread
//   co_await tasks::SwitchToMainThread();   // back, at the next drain of the main loop
//   tasks::Task<int> t = tasks::RunOnPool([] { return Work(); }, token);
#pragma once

#include <coroutine>
#include <functional>
#include <type_traits>
#include <utility>

#include "tasks/cancellation.h"
#include "tasks/main_loop.h"
#include "tasks/resume.h"
#include "tasks/task.h"
#include "tasks/thread_pool.h"

namespace tasks {

namespace detail {

struct ThreadPoolSwitch {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const {
    ThreadPool::Instance().Enqueue([handle] { ResumeHere(handle); });
  }
  void await_resume() const noexcept {}
};

struct MainThreadSwitch {
  bool await_ready() const { return MainLoop::Main().IsMainThread(); }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> handle) const {
    MainLoop::Main().PostResume(handle, detail::kIsTaskPromise<Promise>);
  }
  void await_resume() const noexcept {}
};

template <class R>
struct PoolTaskOf {
  using type = Task<R>;
  static constexpr bool kIsTask = false;
};
template <class U>
struct PoolTaskOf<Task<U>> {
  using type = Task<U>;
  static constexpr bool kIsTask = true;
};

}  // namespace detail

// Always hops: the coroutine goes on on a pool thread, also when it was on
// one already.
inline detail::ThreadPoolSwitch SwitchToThreadPool() {
  return {};
}

// Goes on on the main thread: at once when already there, else at the next
// DrainPosted of the main loop (the next frame).
inline detail::MainThreadSwitch SwitchToMainThread() {
  return {};
}

// Runs `work` on a pool thread and returns its task: a value, void, or the
// result of the task `work` returns. Nothing needs to await it; a failure
// nobody awaits goes to the unobserved-failure handler. When `token` is
// canceled by the time a pool thread takes the work, the work does not run
// and the task ends canceled; work that has started is not interrupted.
template <class F, class Traits = detail::PoolTaskOf<std::invoke_result_t<std::decay_t<F>&>>>
typename Traits::type RunOnPool(F work, CancellationToken token = {}) {
  co_await SwitchToThreadPool();
  token.ThrowIfCancellationRequested();
  if constexpr (Traits::kIsTask) {
    co_return co_await work();
  } else {
    co_return work();
  }
}

}  // namespace tasks
