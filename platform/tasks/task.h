// Task<T>: the result of an asynchronous operation, written as a coroutine.
//
//   tasks::Task<int> Answer() { co_await tasks::NextFrame(); co_return 42; }
//   tasks::Task<void> Caller() { int a = co_await Answer(); ... }
//   std::size_t first = co_await tasks::WhenAny(std::vector{signal.GetTask(), timeout});
//
// A task starts at once and runs on the caller's stack until its first real
// wait. It can be awaited any number of times, from any thread; an await
// started on the main thread resumes on the main thread, an await started
// elsewhere resumes on the thread that completes the task. Awaiting a failed
// task rethrows its exception; a canceled one rethrows TaskCanceled. Dropping
// a task does not stop it: the coroutine keeps running, and if it fails with
// nobody having looked at the failure, the failure goes to the
// unobserved-failure handler when the last reference is gone.
//
// Continuations run from a per-thread loop (see resume.h), never nested, so
// a chain of any length cannot overflow the stack. A task destroyed while it
// is suspended (MainLoop::Reset) ends canceled.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "tasks/cancellation.h"

namespace tasks {

enum class TaskStatus { Running, Succeeded, Failed, Canceled };

template <class T = void>
class Task;
template <class T = void>
class CompletionSource;

namespace detail {

struct TaskAccess;

// True on the main thread of MainLoop::Main().
bool OnMainThread();

// Base of the promise of Task: coroutines with it are this library's own,
// so the main loop may destroy them on Reset.
struct TaskPromiseTag {};
template <class Promise>
inline constexpr bool kIsTaskPromise = std::is_base_of_v<TaskPromiseTag, Promise>;

// An awaiting coroutine and where its await started.
struct Continuation {
  std::coroutine_handle<> handle;
  bool onMainThread = false;
  bool isTask = false;
};

// Resumes the awaiter on the main thread (at the next drain) when its await
// started there and the completion happens elsewhere; else on this thread.
void Dispatch(const Continuation& continuation);

class StateBase {
 public:
  StateBase() = default;
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;
  // Hands a failure nobody observed to the unobserved-failure handler.
  ~StateBase();

  TaskStatus Status() const { return status_.load(std::memory_order_acquire); }
  bool IsCompleted() const { return Status() != TaskStatus::Running; }

  // False when the state has completed meanwhile: go on without suspending.
  bool AddContinuation(std::coroutine_handle<> handle, bool isTask);

  // Completes with an error: Canceled for TaskCanceled, else Failed.
  // False when it had completed already.
  bool Fail(std::exception_ptr error);

  // After completion. Marks the outcome as observed.
  std::exception_ptr Error();
  void RethrowIfFailed();

 protected:
  template <class Store>
  bool Complete(TaskStatus status, std::exception_ptr error, Store&& store) {
    std::vector<Continuation> continuations;
    {
      std::lock_guard lock(mutex_);
      if (status_.load(std::memory_order_relaxed) != TaskStatus::Running) return false;
      store();
      error_ = std::move(error);
      status_.store(status, std::memory_order_release);
      continuations.swap(continuations_);
    }
    // Only locals from here on: a resumed awaiter may drop this state.
    for (const Continuation& continuation : continuations) Dispatch(continuation);
    return true;
  }

 private:
  std::mutex mutex_;
  std::atomic<TaskStatus> status_{TaskStatus::Running};
  std::exception_ptr error_;
  std::vector<Continuation> continuations_;
  std::atomic<bool> observed_{false};
};

template <class T>
class State : public StateBase {
 public:
  template <class U>
  bool SetValue(U&& value) {
    return Complete(TaskStatus::Succeeded, nullptr, [&] { value_.emplace(std::forward<U>(value)); });
  }
  // For the coroutine that owns this state: the value before Publish. Only
  // that coroutine writes it, and nobody reads it before Publish.
  template <class U>
  void StoreValue(U&& value) {
    value_.emplace(std::forward<U>(value));
  }
  bool Publish() {
    return Complete(TaskStatus::Succeeded, nullptr, [] {});
  }
  // After completion: the value, or the error rethrown. Copies when it can
  // (several awaiters may read it); a move-only value is handed over once.
  T Get() {
    RethrowIfFailed();
    if constexpr (std::is_copy_constructible_v<T>) {
      return *value_;
    } else {
      return std::move(*value_);
    }
  }

 private:
  std::optional<T> value_;
};

template <>
class State<void> : public StateBase {
 public:
  bool SetValue() {
    return Complete(TaskStatus::Succeeded, nullptr, [] {});
  }
  bool Publish() { return SetValue(); }
  void Get() { RethrowIfFailed(); }
};

template <class T>
class TaskAwaiter {
 public:
  explicit TaskAwaiter(std::shared_ptr<State<T>> state) : state_(std::move(state)) {
    if (!state_) throw std::logic_error("awaiting an empty task");
  }
  bool await_ready() const noexcept { return state_->IsCompleted(); }
  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> handle) {
    return state_->AddContinuation(handle, kIsTaskPromise<Promise>);
  }
  T await_resume() { return state_->Get(); }

 private:
  std::shared_ptr<State<T>> state_;
};

struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> handle) noexcept {
    // The frame goes first, so what it holds (parameters, lock releasers) is
    // released before any awaiter continues.
    Promise& promise = handle.promise();
    auto state = std::move(promise.state_);
    auto error = std::move(promise.error_);
    handle.destroy();
    if (error) {
      state->Fail(std::move(error));
    } else {
      state->Publish();
    }
  }
  void await_resume() const noexcept {}
};

template <class T>
class PromiseBase : public TaskPromiseTag {
 public:
  PromiseBase() : state_(std::make_shared<State<T>>()) {}
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;
  ~PromiseBase() {
    // Still set only when the frame is destroyed before it finished.
    if (state_) state_->Fail(std::make_exception_ptr(TaskCanceled("task abandoned")));
  }

  Task<T> get_return_object();
  std::suspend_never initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error_ = std::current_exception(); }

  // Read by FinalAwaiter.
  std::shared_ptr<State<T>> state_;
  std::exception_ptr error_;
};

template <class T>
class Promise : public PromiseBase<T> {
 public:
  template <class U = T>
  requires std::is_constructible_v<T, U&&>
  void return_value(U&& value) { this->state_->StoreValue(std::forward<U>(value)); }
};

template <>
class Promise<void> : public PromiseBase<void> {
 public:
  void return_void() const noexcept {}
};

}  // namespace detail

template <class T>
class Task {
 public:
  using promise_type = detail::Promise<T>;
  using value_type = T;

  // An empty task; awaiting it is an error.
  Task() = default;

  bool Valid() const { return state_ != nullptr; }
  TaskStatus Status() const { return state_ ? state_->Status() : TaskStatus::Running; }
  bool IsCompleted() const { return state_ && state_->IsCompleted(); }

  // After completion: the value, or the failure (TaskCanceled when
  // canceled) rethrown. Throws std::logic_error while it still runs.
  T Result() const {
    if (!IsCompleted()) throw std::logic_error("task has not completed");
    return state_->Get();
  }
  // After completion: the failure, or null. Counts as observing it.
  std::exception_ptr Error() const { return IsCompleted() ? state_->Error() : nullptr; }

  detail::TaskAwaiter<T> operator co_await() const { return detail::TaskAwaiter<T>(state_); }

 private:
  friend class detail::PromiseBase<T>;
  friend class CompletionSource<T>;
  friend struct detail::TaskAccess;
  explicit Task(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}

  std::shared_ptr<detail::State<T>> state_;
};

template <class T>
Task<T> detail::PromiseBase<T>::get_return_object() {
  return Task<T>(state_);
}

// A task completed from outside a coroutine. Copies share one result; the
// first completion wins and later ones are ignored (they return false).
// Any number of callers may await Task(), from any thread.
template <class T>
class CompletionSource {
 public:
  CompletionSource() : state_(std::make_shared<detail::State<T>>()) {}

  Task<T> GetTask() const { return Task<T>(state_); }
  bool IsCompleted() const { return state_->IsCompleted(); }

  template <class U = T>
  requires(!std::is_void_v<T> && std::is_constructible_v<T, U&&>) bool TrySetResult(U&& value) {
    auto state = state_;
    return state->SetValue(std::forward<U>(value));
  }
  bool TrySetResult() requires std::is_void_v<T> {
    auto state = state_;
    return state->SetValue();
  }
  bool TrySetException(std::exception_ptr error) {
    if (!error) error = std::make_exception_ptr(std::logic_error("null exception"));
    auto state = state_;
    return state->Fail(std::move(error));
  }
  bool TrySetCanceled() { return TrySetException(std::make_exception_ptr(TaskCanceled())); }

 private:
  std::shared_ptr<detail::State<T>> state_;
};

namespace detail {

// What a WhenAll ends with: the first failure, else the first cancellation.
class WhenAllOutcome {
 public:
  // Call inside a catch handler for the exception being handled.
  void NoteCurrent() {
    try {
      throw;
    } catch (const TaskCanceled&) {
      if (!cancellation_) cancellation_ = std::current_exception();
    } catch (...) {
      if (!failure_) failure_ = std::current_exception();
    }
  }
  void RethrowIfAny() const {
    if (failure_) std::rethrow_exception(failure_);
    if (cancellation_) std::rethrow_exception(cancellation_);
  }

 private:
  std::exception_ptr failure_;
  std::exception_ptr cancellation_;
};

}  // namespace detail

// Completes once every task has. Fails with the first failure among them (in
// list order) once all have ended; else canceled if any was canceled.
inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
  detail::WhenAllOutcome outcome;
  for (const Task<void>& task : tasks) {
    try {
      co_await task;
    } catch (...) {
      outcome.NoteCurrent();
    }
  }
  outcome.RethrowIfAny();
}

// The same for tasks with results, which come back in list order.
template <class T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
  detail::WhenAllOutcome outcome;
  std::vector<T> results;
  results.reserve(tasks.size());
  for (const Task<T>& task : tasks) {
    try {
      results.push_back(co_await task);
    } catch (...) {
      outcome.NoteCurrent();
    }
  }
  outcome.RethrowIfAny();
  co_return results;
}

namespace detail {

struct TaskAccess {
  template <class T>
  static const std::shared_ptr<State<T>>& StateOf(const Task<T>& task) {
    return task.state_;
  }
};

// Waits for a task to end without reading its value or its failure, so a
// failure nobody else looks at still counts as unobserved.
template <class T>
class CompletionOnlyAwaiter {
 public:
  explicit CompletionOnlyAwaiter(std::shared_ptr<State<T>> state) : state_(std::move(state)) {}
  bool await_ready() const noexcept { return state_->IsCompleted(); }
  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> handle) {
    return state_->AddContinuation(handle, kIsTaskPromise<Promise>);
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<State<T>> state_;
};

template <class T>
Task<void> SignalWhenDone(Task<T> task, CompletionSource<std::size_t> winner, std::size_t index) {
  co_await CompletionOnlyAwaiter<T>(TaskAccess::StateOf(task));
  winner.TrySetResult(index);
}

}  // namespace detail

// Completes with the index (in the list) of the first task to end, however it
// ended: WhenAny itself never fails or is canceled because of them; await
// the winner to learn its outcome. Tasks already ended at the call make it
// complete at once with the lowest such index. The other tasks go on and
// their outcomes stay theirs (a failure nobody observes is still reported).
// An empty list is std::invalid_argument, thrown by the call.
template <class T>
Task<std::size_t> WhenAny(const std::vector<Task<T>>& tasks) {
  if (tasks.empty()) throw std::invalid_argument("WhenAny needs at least one task");
  for (const Task<T>& task : tasks) {
    if (!task.Valid()) throw std::invalid_argument("WhenAny got an empty task");
  }
  CompletionSource<std::size_t> winner;
  for (std::size_t i = 0; i < tasks.size() && !winner.IsCompleted(); ++i) {
    detail::SignalWhenDone(tasks[i], winner, i);
  }
  return winner.GetTask();
}

}  // namespace tasks
