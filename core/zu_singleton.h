// ZuSingleton: one shared instance per type, made on first request.
//
//   std::shared_ptr<Cache> c = ZuSingleton::GetInstance<Cache>();        // Cache's default constructor
//   auto n = ZuSingleton::GetInstance<Native>(factory);                   // an IZuFactory<Native>
//   auto m = ZuSingleton::GetInstance<Native>([](std::type_index) { return std::make_shared<Native>(); });
//   std::shared_ptr<Cache> gone = ZuSingleton::DestroySingleton<Cache>(); // the next GetInstance makes a new
//   one
//
// Any thread. The map is locked only to look up and to store, never while an
// instance is made: two threads asking at once for a missing type may both
// make one, the one stored first stays and both get it.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

#include "core/zu_factory.h"

namespace ZuFramework {

class ZuSingleton {
 public:
  template <class T>
  static std::shared_ptr<T> GetInstance() {
    return Get<T>([] { return std::make_shared<T>(); });
  }
  // The function is called with T's type.
  template <class T>
  static std::shared_ptr<T> GetInstance(const std::function<std::shared_ptr<T>(std::type_index)>& make) {
    return Get<T>([&make] { return make ? make(std::type_index(typeid(T))) : nullptr; });
  }
  template <class T>
  static std::shared_ptr<T> GetInstance(IZuFactory<T>& factory) {
    return Get<T>([&factory] { return std::shared_ptr<T>(factory.Create()); });
  }

  template <class T>
  static bool HasInstance() {
    return Find(typeid(T)) != nullptr;
  }
  // Removes the stored instance and returns it; null when there was none.
  template <class T>
  static std::shared_ptr<T> DestroySingleton() {
    return std::static_pointer_cast<T>(Remove(typeid(T)));
  }

 private:
  template <class T, class Make>
  static std::shared_ptr<T> Get(Make make) {
    if (auto found = Find(typeid(T))) return std::static_pointer_cast<T>(found);
    std::shared_ptr<T> made = make();
    // A null instance is handed back but not stored.
    if (!made) return made;
    return std::static_pointer_cast<T>(StoreIfAbsent(typeid(T), std::move(made)));
  }

  static std::shared_ptr<void> Find(std::type_index type);
  // The stored instance: `made`, or the one another thread stored first.
  static std::shared_ptr<void> StoreIfAbsent(std::type_index type, std::shared_ptr<void> made);
  static std::shared_ptr<void> Remove(std::type_index type);
};

}  // namespace ZuFramework
