// The one queue type for "post from any thread, run on the main thread once a
// frame": MainLoop's posted work, ThreadLoom's actions, LuaFuncManager's
// events, NetStreamClient's deliveries and the service-platform kit's two
// main-thread queues all go through it.
//
//   tasks::MainThreadQueue<std::function<void()>> queue(LogAndGoOn);
//   queue.Post([] { ... });                          // any thread
//   queue.Drain([](auto& action) { action(); });     // main thread, once a frame
//
// Posts made during a drain: a pass takes, under the lock, every item posted
// before the pass began (the lock is held only for that swap, never while an
// item runs) and runs them in posting order; what is posted meanwhile, also by
// the running items themselves, waits for the next pass. A drain makes one
// pass unless told to make more: with `passes` > 1 it goes on while passes
// find items, at most that many, so work that posts itself again is served at
// most `passes` times per drain and can never hold up a frame.
//
// Errors: an exception from an item goes to the error hook. When the hook
// returns, the drain goes on with the next item. When it throws (and when
// there is no hook, which counts as rethrowing), the drain stops: the
// exception leaves Drain, the failed item is consumed, and the items of that
// pass that did not run go back to the front of the queue, ahead of later
// posts, for the next drain. docs/tasks.md has the users and their rules.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace tasks {

template <class T>
class MainThreadQueue {
 public:
  // Called on the draining thread with what an item threw; see above.
  using ErrorHook = std::function<void(std::exception_ptr)>;

  MainThreadQueue() = default;
  explicit MainThreadQueue(ErrorHook onError) : onError_(std::move(onError)) {}
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Any thread.
  void Post(T item) {
    std::lock_guard lock(itemsMutex_);
    items_.push_back(std::move(item));
  }
  std::size_t Size() const {
    std::lock_guard lock(itemsMutex_);
    return items_.size();
  }
  // Any thread: everything waiting, in posting order; nothing runs.
  std::vector<T> TakeAll() {
    std::vector<T> all;
    std::lock_guard lock(itemsMutex_);
    all.swap(items_);
    return all;
  }
  void Clear() { TakeAll(); }
  // Any thread: takes the oldest item out, for callers that empty the queue
  // item by item; false when it is empty.
  bool TryTakeOldest(T& out) {
    std::lock_guard lock(itemsMutex_);
    if (items_.empty()) return false;
    out = std::move(items_.front());
    items_.erase(items_.begin());
    return true;
  }

  // The draining thread. Calls run(item) for the items as the rule above
  // says; returns how many it took out of the queue.
  template <class Run>
  std::size_t Drain(Run&& run, int passes = 1) {
    return DrainWhile(
        run, [](const T&) { return true; }, passes);
  }

  // Drain that also stops once more(item) says false, asked after each item
  // that ran without an error (a time budget, say); the items of that pass
  // that did not run go back to the front of the queue.
  template <class Run, class More>
  std::size_t DrainWhile(Run&& run, More&& more, int passes = 1) {
    std::size_t taken = 0;
    for (int pass = 0; pass < passes; ++pass) {
      std::vector<T> batch = TakeBatch();
      if (batch.empty()) break;
      const bool stopped = !RunBatch(batch, run, more);
      taken += batch.size();  // what was put back is no longer in it
      Recycle(std::move(batch));
      if (stopped) break;
    }
    return taken;
  }

  // One pass over the items posted before the call for which due(item)
  // holds; the others keep their places. `due` runs under the lock, so it
  // must be cheap and must not post.
  template <class Due, class Run>
  std::size_t DrainWhere(Due&& due, Run&& run) {
    std::vector<T> batch = TakeBatch(due);
    const std::size_t taken = batch.size();
    if (taken > 0) RunBatch(batch, run, [](const T&) { return true; });
    Recycle(std::move(batch));
    return taken;
  }

 private:
  std::vector<T> TakeBatch() {
    std::lock_guard lock(itemsMutex_);
    std::vector<T> batch = std::move(spare_);
    spare_ = {};
    batch.swap(items_);  // the posts to come reuse the spare's room
    return batch;
  }

  template <class Due>
  std::vector<T> TakeBatch(Due& due) {
    std::lock_guard lock(itemsMutex_);
    std::vector<T> batch = std::move(spare_);
    spare_ = {};
    auto keep = items_.begin();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (due(std::as_const(*it))) {
        batch.push_back(std::move(*it));
      } else {
        if (keep != it) *keep = std::move(*it);
        ++keep;
      }
    }
    items_.erase(keep, items_.end());
    return batch;
  }

  // Runs the batch's items in order; false when more() stopped the pass (the
  // items after the stopping one are put back and erased from the batch).
  template <class Run, class More>
  bool RunBatch(std::vector<T>& batch, Run& run, More&& more) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      try {
        run(batch[i]);
      } catch (...) {
        Report(std::current_exception(), batch, i + 1);
        continue;
      }
      if (!more(std::as_const(batch[i]))) {
        PutBack(batch, i + 1);
        return false;
      }
    }
    return true;
  }

  // Hands the failure to the hook; when the hook throws (or there is none),
  // puts the rest of the batch back and lets that exception go on.
  void Report(std::exception_ptr error, std::vector<T>& batch, std::size_t rest) {
    try {
      if (!onError_) std::rethrow_exception(error);
      onError_(error);
    } catch (...) {
      PutBack(batch, rest);
      throw;
    }
  }

  void PutBack(std::vector<T>& batch, std::size_t rest) {
    if (rest >= batch.size()) return;
    std::lock_guard lock(itemsMutex_);
    items_.insert(items_.begin(), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(rest)),
                  std::make_move_iterator(batch.end()));
    batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(rest), batch.end());
  }

  // Keeps the larger of the two buffers for the next swap, so a queue that
  // drains every frame stops allocating once it has seen its busiest frame.
  void Recycle(std::vector<T> batch) {
    batch.clear();
    std::lock_guard lock(itemsMutex_);
    if (batch.capacity() > spare_.capacity()) spare_ = std::move(batch);
  }

  const ErrorHook onError_;
  mutable std::mutex itemsMutex_;
  std::vector<T> items_;  // guarded by itemsMutex_
  std::vector<T> spare_;  // guarded by itemsMutex_; an empty buffer with room
};

}  // namespace tasks
