#include "tasks/async_lock.h"

#include <optional>
#include <utility>

namespace tasks {

AsyncLock::Releaser& AsyncLock::Releaser::operator=(Releaser&& other) noexcept {
  if (this != &other) {
    Release();
    lock_ = std::move(other.lock_);
  }
  return *this;
}

void AsyncLock::Releaser::Release() {
  std::shared_ptr<Shared> lock = std::move(lock_);
  if (!lock) return;
  std::optional<CompletionSource<Releaser>> next;
  {
    std::lock_guard guard(lock->mutex);
    if (lock->waiters.empty()) {
      lock->locked = false;
      return;
    }
    next.emplace(std::move(lock->waiters.front()));
    lock->waiters.pop_front();
  }
  // The lock stays taken: it passes to the first waiter.
  next->TrySetResult(Releaser(std::move(lock)));
}

AsyncLock::AsyncLock() : shared_(std::make_shared<Releaser::Shared>()) {}

Task<AsyncLock::Releaser> AsyncLock::LockAsync() {
  CompletionSource<Releaser> source;
  bool granted = false;
  {
    std::lock_guard guard(shared_->mutex);
    if (!shared_->locked) {
      shared_->locked = true;
      granted = true;
    } else {
      shared_->waiters.push_back(source);
    }
  }
  if (granted) source.TrySetResult(Releaser(shared_));
  return source.GetTask();
}

bool AsyncLock::IsLocked() const {
  std::lock_guard guard(shared_->mutex);
  return shared_->locked;
}

std::size_t AsyncLock::WaiterCount() const {
  std::lock_guard guard(shared_->mutex);
  return shared_->waiters.size();
}

}  // namespace tasks
