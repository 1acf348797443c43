// A typed signal bus: signals are declared, then fired to their subscribers
// in subscription order.
//
//   bus.DeclareSignal<PlayerLoggedIn>();
//   auto id = bus.Subscribe<PlayerLoggedIn>([](const PlayerLoggedIn& s) { ... });
//   bus.Fire(PlayerLoggedIn{42});
//   bus.Unsubscribe<PlayerLoggedIn>(id);
//
// Firing or subscribing to an undeclared signal is a std::logic_error. Any
// thread; handlers run outside the bus's lock, so they may subscribe,
// unsubscribe or fire.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "di/type_key.h"

namespace di {

class Container;

class SignalBus {
 public:
  using SubscriptionId = std::uint64_t;

  template <class S>
  void DeclareSignal() {
    std::lock_guard lock(signalsMutex_);
    signals_.try_emplace(KeyOf<S>());
  }

  template <class S>
  bool IsDeclared() const {
    std::lock_guard lock(signalsMutex_);
    return signals_.count(KeyOf<S>()) != 0;
  }

  template <class S>
  SubscriptionId Subscribe(std::function<void(const S&)> handler) {
    std::lock_guard lock(signalsMutex_);
    auto& list = Declared(KeyOf<S>());
    const SubscriptionId id = ++lastId_;
    list.emplace_back(id, std::make_shared<Handler>(
                              [h = std::move(handler)](const void* s) { h(*static_cast<const S*>(s)); }));
    return id;
  }

  // True when the id named a subscription of that signal.
  template <class S>
  bool Unsubscribe(SubscriptionId id) {
    std::lock_guard lock(signalsMutex_);
    auto& list = Declared(KeyOf<S>());
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->first == id) {
        list.erase(it);
        return true;
      }
    }
    return false;
  }

  // Calls every subscriber; an exception from one goes on to the caller and
  // the later subscribers do not run.
  template <class S>
  void Fire(const S& signal) {
    std::vector<std::shared_ptr<Handler>> handlers;
    {
      std::lock_guard lock(signalsMutex_);
      for (auto& entry : Declared(KeyOf<S>())) handlers.push_back(entry.second);
    }
    for (auto& h : handlers) (*h)(&signal);
  }

 private:
  using Handler = std::function<void(const void*)>;
  using List = std::vector<std::pair<SubscriptionId, std::shared_ptr<Handler>>>;

  List& Declared(TypeKey key);

  mutable std::mutex signalsMutex_;
  std::map<TypeKey, List> signals_;  // guarded by signalsMutex_
  SubscriptionId lastId_ = 0;        // guarded by signalsMutex_
};

// Binds the container's signal bus: SignalBus, single.
void InstallSignalBus(Container& container);

}  // namespace di
