#include "tasks/thread_pool.h"

#include <algorithm>
#include <utility>

#include "tasks/main_loop.h"

namespace tasks {

namespace {
thread_local const ThreadPool* t_currentPool = nullptr;
}  // namespace

ThreadPool::ThreadPool(std::size_t threads) {
  threads = std::max<std::size_t>(threads, 1);
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
    queue_.clear();
  }
  queueReady_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

ThreadPool& ThreadPool::Instance() {
  static ThreadPool pool(DefaultSize());
  return pool;
}

std::size_t ThreadPool::DefaultSize() {
  return std::max<std::size_t>(std::thread::hardware_concurrency(), 4);
}

void ThreadPool::Enqueue(std::function<void()> work) {
  if (!work) return;
  {
    std::lock_guard lock(queueMutex_);
    if (stopping_) return;
    queue_.push_back(std::move(work));
    pending_.fetch_add(1, std::memory_order_acq_rel);
  }
  queueReady_.notify_one();
}

bool ThreadPool::IsPoolThread() const {
  return t_currentPool == this;
}

void ThreadPool::Run() {
  t_currentPool = this;
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      work();
    } catch (...) {
      ReportUnobservedFailure(std::current_exception());
    }
    work = nullptr;  // what the item holds goes before it counts as finished
    pending_.fetch_sub(1, std::memory_order_acq_rel);
  }
}

}  // namespace tasks
