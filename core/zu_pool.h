// ZuPool<T>: a bounded, locked pool of reusable objects that hands out the
// object that has waited longest.
//
//   ZuPool<std::string> pool(factory, /*initLength*/ 0, /*maxLength*/ 100);
//   pool.SetOnRecycleProcessor([](std::string& s) { s.clear(); return true; });
//   auto s = pool.Retrive();   // kept object or a new one
//   pool.Recycle(std::move(s));
//
// Any thread. The factory and the retrieve test run outside the lock; the
// recycle test runs inside it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/zu_factory.h"

namespace ZuFramework {

template <class T>
class IZuPool {
 public:
  using Processor = std::function<bool(T&)>;
  virtual ~IZuPool() = default;
  virtual IZuPool& SetOnRecycleProcessor(Processor processor) = 0;
  virtual IZuPool& SetOnRetriveProcessor(Processor processor) = 0;
  virtual std::unique_ptr<T> Retrive() = 0;
  virtual void Recycle(std::unique_ptr<T> object) = 0;
};

template <class T>
class ZuPool : public IZuPool<T> {
 public:
  using typename IZuPool<T>::Processor;

  // std::invalid_argument "Invalid init length" / "Invalid max length".
  ZuPool(std::shared_ptr<IZuFactory<T>> factory, int initLength, int maxLength) {
    if (initLength < 0) throw std::invalid_argument("Invalid init length");
    if (maxLength < 1 || maxLength < initLength) throw std::invalid_argument("Invalid max length");
    initLength_ = initLength;
    maxLength_ = maxLength;
    factory_ = std::move(factory);
    for (int i = 0; i < initLength; ++i) Pool.push_back(factory_->Create());
  }

  ZuPool& SetOnRecycleProcessor(Processor processor) override {
    std::lock_guard lock(poolMutex_);
    onRecycleProcessor_ = std::move(processor);
    return *this;
  }
  ZuPool& SetOnRetriveProcessor(Processor processor) override {
    std::lock_guard lock(poolMutex_);
    onRetriveProcessor_ = std::move(processor);
    return *this;
  }

  std::unique_ptr<T> Retrive() override {
    std::unique_ptr<T> taken;
    Processor onRetrive;
    std::shared_ptr<IZuFactory<T>> factory;
    {
      std::lock_guard lock(poolMutex_);
      if (!Pool.empty()) {
        taken = std::move(Pool.front());
        Pool.pop_front();
      }
      // Copied only when they can be needed: a shared copy per call would
      // make every thread touch the same counters.
      if (onRetriveProcessor_) onRetrive = onRetriveProcessor_;
      if (!taken || onRetrive) factory = factory_;
    }
    if (taken && (!onRetrive || onRetrive(*taken))) return taken;
    // A rejected kept object is dropped; a new one is tested again.
    std::unique_ptr<T> made = factory ? factory->Create() : nullptr;
    if (made && onRetrive && !onRetrive(*made)) return nullptr;
    return made;
  }

  void Recycle(std::unique_ptr<T> object) override {
    if (!object) return;
    std::lock_guard lock(poolMutex_);
    if (static_cast<int>(Pool.size()) < maxLength_ && (!onRecycleProcessor_ || onRecycleProcessor_(*object)))
      Pool.push_back(std::move(object));
  }

  // The properties; reads and writes are locked like the list. A new
  // initLength only records the number (the constructor has filled the pool).
  int initLength() const {
    std::lock_guard lock(poolMutex_);
    return initLength_;
  }
  void SetInitLength(int initLength) {
    std::lock_guard lock(poolMutex_);
    initLength_ = initLength;
  }
  int maxLength() const {
    std::lock_guard lock(poolMutex_);
    return maxLength_;
  }
  void SetMaxLength(int maxLength) {
    std::lock_guard lock(poolMutex_);
    maxLength_ = maxLength;
  }
  std::shared_ptr<IZuFactory<T>> factory() const {
    std::lock_guard lock(poolMutex_);
    return factory_;
  }
  void SetFactory(std::shared_ptr<IZuFactory<T>> factory) {
    std::lock_guard lock(poolMutex_);
    factory_ = std::move(factory);
  }
  Processor onRecycleProcessor() const {
    std::lock_guard lock(poolMutex_);
    return onRecycleProcessor_;
  }
  Processor onRetriveProcessor() const {
    std::lock_guard lock(poolMutex_);
    return onRetriveProcessor_;
  }
  std::size_t Count() const {
    std::lock_guard lock(poolMutex_);
    return Pool.size();
  }

 private:
  mutable std::mutex poolMutex_;
  int initLength_ = 0;                      // guarded by poolMutex_
  int maxLength_ = 1;                       // guarded by poolMutex_
  std::shared_ptr<IZuFactory<T>> factory_;  // guarded by poolMutex_
  Processor onRecycleProcessor_;                     // guarded by poolMutex_
  Processor onRetriveProcessor_;                     // guarded by poolMutex_
  std::deque<std::unique_ptr<T>> Pool;      // oldest first; guarded by poolMutex_
};

}  // namespace ZuFramework
