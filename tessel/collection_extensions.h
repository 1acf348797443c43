// Emptying one of the kit's concurrent queues by taking its items out one by
// one, as other threads may still add to it.
//
//   ZuActionQueue queue;
//   CollectionExtensions::Clear(queue);   // TryDequeue until it reports empty
//
// Works on any queue with `value_type` and `bool TryDequeue(value_type&)`.
#pragma once

#include <concepts>

namespace Zuvanti::Tessel::Core {

template <class Queue>
concept ZuConcurrentQueue = requires(Queue& queue, typename Queue::value_type& item) {
  { queue.TryDequeue(item) } -> std::convertible_to<bool>;
};

struct CollectionExtensions {
  // Items added while it runs may be taken too; it ends once the queue
  // reports empty.
  template <ZuConcurrentQueue Queue>
  static void Clear(Queue& concurrentQueue) {
    typename Queue::value_type item;
    while (concurrentQueue.TryDequeue(item)) {
    }
  }
};

}  // namespace Zuvanti::Tessel::Core
