// A lock for asynchronous operations: held by the operation, not by a thread.
//
//   tasks::AsyncLock lock;
//   auto held = co_await lock.LockAsync();   // queued in call order; no thread blocks
//   co_await tasks::SwitchToThreadPool();    // still held
//   held.Release();                          // or let `held` go out of scope
//
// Waiters get the lock first in, first out; the lock passes straight to the
// next waiter on release, so nobody can overtake. A waiter resumes by the
// rules of any task await (on the main thread when its await started there).
// The main thread may await it like any task; it never blocks.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "tasks/task.h"

namespace tasks {

class AsyncLock {
 public:
  // Ownership of the lock. Moves with the operation; releasing twice is a
  // no-op. Releasing on any thread is fine.
  class Releaser {
   public:
    Releaser() = default;
    Releaser(Releaser&& other) noexcept : lock_(std::move(other.lock_)) {}
    Releaser& operator=(Releaser&& other) noexcept;
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    ~Releaser() { Release(); }

    bool OwnsLock() const { return lock_ != nullptr; }
    void Release();

   private:
    friend class AsyncLock;
    struct Shared;
    explicit Releaser(std::shared_ptr<Shared> lock) : lock_(std::move(lock)) {}
    std::shared_ptr<Shared> lock_;
  };

  AsyncLock();
  AsyncLock(const AsyncLock&) = delete;
  AsyncLock& operator=(const AsyncLock&) = delete;

  // Any thread. The caller joins the queue inside this call; the task
  // completes with the Releaser once the lock is its own (at once when free).
  Task<Releaser> LockAsync();

  bool IsLocked() const;
  std::size_t WaiterCount() const;

 private:
  std::shared_ptr<Releaser::Shared> shared_;
};

struct AsyncLock::Releaser::Shared {
  mutable std::mutex mutex;
  bool locked = false;
  std::deque<CompletionSource<Releaser>> waiters;
};

}  // namespace tasks
