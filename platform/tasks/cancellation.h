// Cooperative cancellation: a source cancels, tokens handed to work tell it so.
//
//   tasks::CancellationTokenSource source;
//   Task<void> t = Worker(source.Token());   // waits end with TaskCanceled
//   source.Cancel();
//
// A task that ends with TaskCanceled has the Canceled outcome, not Failed:
// awaiting it rethrows TaskCanceled, and it never goes to the
// unobserved-failure handler. All members are safe on any thread.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>

namespace tasks {

// The error a canceled operation ends with.
class TaskCanceled : public std::runtime_error {
 public:
  TaskCanceled() : std::runtime_error("task canceled") {}
  explicit TaskCanceled(const char* what) : std::runtime_error(what) {}
};

namespace detail {
struct CancellationState {
  std::atomic<bool> canceled{false};
};
}  // namespace detail

// Cheap to copy. A default token can never be canceled.
class CancellationToken {
 public:
  CancellationToken() = default;

  static CancellationToken None() { return {}; }
  bool CanBeCanceled() const { return state_ != nullptr; }
  bool IsCancellationRequested() const {
    return state_ != nullptr && state_->canceled.load(std::memory_order_acquire);
  }
  void ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw TaskCanceled();
  }

 private:
  friend class CancellationTokenSource;
  explicit CancellationToken(std::shared_ptr<const detail::CancellationState> state)
      : state_(std::move(state)) {}
  std::shared_ptr<const detail::CancellationState> state_;
};

// Copies share one cancellation. Cancel is one-way.
class CancellationTokenSource {
 public:
  CancellationTokenSource() : state_(std::make_shared<detail::CancellationState>()) {}

  void Cancel() { state_->canceled.store(true, std::memory_order_release); }
  bool IsCancellationRequested() const { return state_->canceled.load(std::memory_order_acquire); }
  CancellationToken Token() const { return CancellationToken(state_); }

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace tasks
