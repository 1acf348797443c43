// ZuLazyData: a keyed store of values, each made on its first request, from
// a factory given with the request or registered ahead.
//
//   ZuLazyData data;
//   data.AddLazy<int>("CpuCount", [] { return ReadCpuCount(); });   // the first registration stays
//   int n = data.Get<int>("CpuCount");                               // runs it, stores 8
//   int m = data.Get<int>("Unknown", 7);                             // 7; nothing stored
//   std::string id = data.GetOrCreate<std::string>("Id", [] { return MakeId(); });
//
// A value read as another type than it was stored with is a
// ZuInvalidCastError; values made by an IZuFactory<T> are std::shared_ptr<T>.
// Any thread. The maps are locked only to look up and to store, never while a
// factory runs: two threads asking at once for a missing key may both run a
// factory, the value stored first stays and both get it.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/zu_factory.h"
#include "core/zu_invalid_cast_error.h"

namespace ZuFramework {

class ZuLazyData {
 public:
  template <class T>
  T GetOrCreate(std::string_view key, const std::function<T()>& factory) {
    std::any stored;
    if (!Find(key, stored)) stored = StoreIfAbsent(key, std::any(factory()));
    return Cast<T>(key, stored);
  }
  template <class T>
  std::shared_ptr<T> GetOrCreate(std::string_view key, IZuFactory<T>& factory) {
    return GetOrCreate<std::shared_ptr<T>>(key, [&factory] { return std::shared_ptr<T>(factory.Create()); });
  }

  // Registers the factory unless the key has a value or a factory already.
  template <class T>
  void AddLazy(std::string_view key, std::function<T()> factory) {
    AddFactory(key, [f = std::move(factory)] { return std::any(f()); });
  }
  template <class T>
  void AddLazy(std::string_view key, std::shared_ptr<IZuFactory<T>> factory) {
    AddFactory(key,
               [factory] { return std::any(std::shared_ptr<T>(factory ? factory->Create() : nullptr)); });
  }

  // The stored value; else the registered factory's value (the factory is
  // taken out and run; a value another thread stored meanwhile wins); else
  // defaultValue, storing nothing.
  template <class T>
  T Get(std::string_view key, T defaultValue = T{}) {
    std::any stored;
    if (Find(key, stored)) return Cast<T>(key, stored);
    std::function<std::any()> factory = TakeFactory(key);
    if (!factory) return defaultValue;
    return Cast<T>(key, StoreIfAbsent(key, factory()));
  }

  bool HasValue(std::string_view key) const;
  bool HasFactory(std::string_view key) const;

 private:
  template <class T>
  static T Cast(std::string_view key, const std::any& value) {
    if (const T* typed = std::any_cast<T>(&value)) return *typed;
    throw ZuInvalidCastError("ZuLazyData: \"" + std::string(key) + "\" holds a " + value.type().name() +
                             ", read as a " + typeid(T).name());
  }

  bool Find(std::string_view key, std::any& value) const;
  std::any StoreIfAbsent(std::string_view key, std::any made);
  void AddFactory(std::string_view key, std::function<std::any()> factory);
  std::function<std::any()> TakeFactory(std::string_view key);

  mutable std::mutex mutex_;
  std::map<std::string, std::any, std::less<>> DataCache;                      // guarded by mutex_
  std::map<std::string, std::function<std::any()>, std::less<>> FactoryCache;  // guarded by mutex_
};

}  // namespace ZuFramework
