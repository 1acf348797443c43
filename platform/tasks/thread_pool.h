// The process-wide pool of worker threads that tasks switch to.
//
//   tasks::ThreadPool::Instance().Enqueue([] { /* runs on a worker */ });
//
// One thread per hardware thread, at least 4. Work items run in the order
// they were queued as threads come free. An exception escaping a work item
// goes to the unobserved-failure handler; the thread goes on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tasks {

class ThreadPool {
 public:
  explicit ThreadPool(std::size_t threads);
  // Work still queued is dropped; running items are waited for.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The one pool of the process, started on first use.
  static ThreadPool& Instance();
  // Hardware threads, at least 4.
  static std::size_t DefaultSize();

  std::size_t Size() const { return threads_.size(); }
  // Any thread.
  void Enqueue(std::function<void()> work);
  // True on the threads of this pool.
  bool IsPoolThread() const;
  // Items queued or running; any thread. Zero means every item queued so far
  // has finished, with whatever it posted or queued meanwhile already posted.
  std::size_t PendingWork() const { return pending_.load(std::memory_order_acquire); }

 private:
  void Run();

  std::atomic<std::size_t> pending_{0};  // queued or running items
  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tasks
