// A multicast event: handlers are added and removed by token and invoked in
// the order they were added.
//
//   engine::Event<bool> paused;
//   auto token = paused.Add([](bool p) { ... });
//   paused.Invoke(true);
//   paused.Remove(token);
//
// Any thread may add, remove or invoke. A handler may add or remove handlers
// (itself included) while the event runs: a handler removed during an Invoke
// is not called later in that Invoke, one added during it is first called by
// the next Invoke. Handlers run outside the event's lock; Remove does not wait
// for a call that another thread has already begun.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Returns a token for Remove; never 0. An empty handler is refused with 0.
  EventToken Add(Handler handler) {
    if (!handler) return 0;
    auto slot = std::make_shared<Slot>();
    slot->handler = std::move(handler);
    std::lock_guard lock(slotsMutex_);
    slot->token = ++lastToken_;
    auto next = std::make_shared<Slots>(*slots_);
    next->push_back(slot);
    slots_ = std::move(next);
    return slot->token;
  }

  // True when the token named a handler that was still added.
  bool Remove(EventToken token) {
    std::lock_guard lock(slotsMutex_);
    for (std::size_t i = 0; i < slots_->size(); ++i) {
      if ((*slots_)[i]->token == token) {
        (*slots_)[i]->removed.store(true);
        auto next = std::make_shared<Slots>(*slots_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        slots_ = std::move(next);
        return true;
      }
    }
    return false;
  }

  void Clear() {
    std::lock_guard lock(slotsMutex_);
    for (auto& slot : *slots_) slot->removed.store(true);
    slots_ = std::make_shared<Slots>();
  }

  std::size_t Count() const {
    std::lock_guard lock(slotsMutex_);
    return slots_->size();
  }

  // Calls every handler with the arguments. An exception from a handler goes
  // on to the caller and the later handlers do not run.
  void Invoke(Args... args) const {
    std::shared_ptr<const Slots> snapshot;
    {
      std::lock_guard lock(slotsMutex_);
      snapshot = slots_;
    }
    for (const auto& slot : *snapshot) {
      if (!slot->removed.load()) slot->handler(args...);
    }
  }

  void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

 private:
  struct Slot {
    Handler handler;
    EventToken token = 0;
    std::atomic<bool> removed{false};
  };
  using Slots = std::vector<std::shared_ptr<Slot>>;

  mutable std::mutex slotsMutex_;
  std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();  // guarded by slotsMutex_; copied on write
  EventToken lastToken_ = 0;                                  // guarded by slotsMutex_
};

}  // namespace engine
