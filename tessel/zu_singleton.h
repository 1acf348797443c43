// The kit's process-wide registry of one instance per type, made on first
// use (separate from the framework's singletons).
//
//   std::shared_ptr<Watcher> w = ZuSingleton::GetInstance<Watcher>();       // T's default constructor
//   auto n = ZuSingleton::GetInstance<Native>(factory);                      // an IFactory<Native>
//   auto m = ZuSingleton::GetInstance<Native>([](std::type_index) { return std::make_shared<Native>(); });
//   std::shared_ptr<Watcher> gone = ZuSingleton::DestroySingleton<Watcher>();   // forgotten, not shut down
//
// Any thread. Concurrent first callers of one type share the one instance
// made; a factory runs only while no instance is stored, and a later
// factory is ignored. A factory's error reaches its caller and stores
// nothing; so does a factory that makes nothing (the result is then null).
// Instances are kept by the type they were asked for, so a read always
// finds that type.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

#include "tessel/zu_pool.h"

namespace Zuvanti::Tessel::Core {

class ZuSingleton {
 public:
  template <class T>
  static std::shared_ptr<T> GetInstance() {
    return Cast<T>(GetOrCreate(typeid(T), [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
  }

  template <class T>
  static std::shared_ptr<T> GetInstance(IFactory<T>& factory) {
    return Cast<T>(GetOrCreate(
        typeid(T), [&factory] { return std::shared_ptr<void>(std::shared_ptr<T>(factory.Create())); }));
  }

  // The function is called with T's type.
  template <class T>
  static std::shared_ptr<T> GetInstance(const std::function<std::shared_ptr<T>(std::type_index)>& factory) {
    return Cast<T>(GetOrCreate(typeid(T), [&factory] {
      return std::shared_ptr<void>(factory ? factory(std::type_index(typeid(T))) : nullptr);
    }));
  }

  // Removes the stored instance of T and returns it (null when none).
  template <class T>
  static std::shared_ptr<T> DestroySingleton() {
    return Cast<T>(Remove(typeid(T)));
  }

  template <class T>
  static bool HasInstance() {
    return Has(typeid(T));
  }

 private:
  template <class T>
  static std::shared_ptr<T> Cast(std::shared_ptr<void> instance) {
    return std::static_pointer_cast<T>(std::move(instance));
  }

  static std::shared_ptr<void> GetOrCreate(std::type_index type,
                                           const std::function<std::shared_ptr<void>()>& make);
  static std::shared_ptr<void> Remove(std::type_index type);
  static bool Has(std::type_index type);
};

}  // namespace Zuvanti::Tessel::Core
