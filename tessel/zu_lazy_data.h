// A registry of named values, each computed once, on its first read, from a
// registered factory (the kit's own; the framework's namesake may run a
// factory twice).
//
//   ZuLazyData facts;
//   facts.AddLazy("CpuCount", [] { return ReadCpuCount(); });   // the first registration stays
//   int n = facts.Get<int>("CpuCount");                          // runs the factory once
//   int m = facts.Get("Unknown", 7);                             // 7: nothing registered
//   std::string id = facts.GetOrCreate<std::string>("Id", [] { return MakeId(); });
//
// Values are typed: reading a key as another type than the one it holds (or
// its factory makes) is a ZuTypeError. Factories made from an IFactory<T>
// hold std::shared_ptr<T>. Any thread: concurrent first reads of a key share
// one run of its factory and receive its value, or its error. A factory that
// fails leaves the key with neither value nor factory.
#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "tessel/zu_pool.h"

namespace Zuvanti::Tessel::Core {

// A value read as another type than the one stored.
class ZuTypeError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ZuLazyData {
 public:
  ZuLazyData() = default;
  ZuLazyData(const ZuLazyData&) = delete;
  ZuLazyData& operator=(const ZuLazyData&) = delete;

  // Registers the factory unless the key has a value (or one is being
  // computed) or a factory already.
  template <class F>
  requires std::invocable<F&>
  void AddLazy(std::string_view key, F factory) {
    using T = std::decay_t<std::invoke_result_t<F&>>;
    AddFactory(key, {typeid(T), [f = std::move(factory)]() mutable { return std::any(T(f())); }});
  }
  template <class T>
  void AddLazy(std::string_view key, std::shared_ptr<IFactory<T>> factory) {
    AddFactory(key,
               {typeid(std::shared_ptr<T>), [factory] {
                  return std::any(factory ? std::shared_ptr<T>(factory->Create()) : std::shared_ptr<T>());
                }});
  }

  // The key's value; else the registered factory's, run now; else
  // defaultValue. A factory's error reaches the reader.
  template <class T>
  T Get(std::string_view key, T defaultValue = T{}) {
    std::any value;
    if (!Read(key, typeid(T), value)) return defaultValue;
    return std::any_cast<T>(std::move(value));
  }

  // The key's value; else the result of factoryFunc, run now and stored. A
  // factory registered with AddLazy is not consulted (and is dropped once a
  // value is stored).
  template <class T, class F>
  requires std::is_convertible_v<std::invoke_result_t<F&>, T> T GetOrCreate(std::string_view key,
                                                                            F factoryFunc) {
    return std::any_cast<T>(
        ReadOrMake(key, {typeid(T), [&factoryFunc] { return std::any(T(factoryFunc())); }}));
  }
  template <class T>
  std::shared_ptr<T> GetOrCreate(std::string_view key, IFactory<T>& factory) {
    return std::any_cast<std::shared_ptr<T>>(ReadOrMake(
        key,
        {typeid(std::shared_ptr<T>), [&factory] { return std::any(std::shared_ptr<T>(factory.Create())); }}));
  }

  // True when the key has a computed value, or a factory waiting.
  bool HasValue(std::string_view key) const;
  bool HasFactory(std::string_view key) const;

 private:
  struct Factory {
    std::type_index type;
    std::function<std::any()> make;
  };
  // A first read under way; later readers wait for its outcome.
  struct Pending {
    std::type_index type;
    std::shared_future<std::any> outcome;
  };

  void AddFactory(std::string_view key, Factory factory);
  // False when the key has neither value nor factory.
  bool Read(std::string_view key, std::type_index type, std::any& value);
  std::any ReadOrMake(std::string_view key, Factory factory);
  // Runs the factory outside the lock and publishes its outcome.
  std::any Compute(const std::string& key, Factory& factory, std::promise<std::any>& outcome,
                   bool dropFactory);
  static void CheckType(std::string_view key, std::type_index stored, std::type_index wanted);

  mutable std::mutex cacheMutex_;
  std::map<std::string, std::any, std::less<>> DataCache;    // guarded by cacheMutex_
  std::map<std::string, Factory, std::less<>> FactoryCache;  // guarded by cacheMutex_
  std::map<std::string, Pending, std::less<>> pending_;      // guarded by cacheMutex_
};

}  // namespace Zuvanti::Tessel::Core
