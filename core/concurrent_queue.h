// A small first-in, first-out queue that any thread may use, and the helper
// that empties one.
//
//   ConcurrentQueue<int> queue;
//   queue.Enqueue(3);
//   int v;
//   while (queue.TryDequeue(v)) { ... }
//   CollectionExtensions::Clear(queue);            // drops what is left
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace ZuFramework {

template <class T>
class ConcurrentQueue {
 public:
  void Enqueue(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  // Takes the oldest item; false when the queue is empty.
  bool TryDequeue(T& out) {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return false;
    out = std::move(items_.front());
    items_.pop_front();
    return true;
  }
  bool IsEmpty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> items_;
};

class CollectionExtensions {
 public:
  // Takes items out until the queue reports empty and drops them; items
  // other threads add meanwhile may be taken too.
  template <class T>
  static void Clear(ConcurrentQueue<T>& queue) {
    T item;
    while (!queue.IsEmpty()) {
      if (!queue.TryDequeue(item)) break;
    }
  }
};

}  // namespace ZuFramework
