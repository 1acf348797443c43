// A concurrent map of values that each expire a fixed time after they were
// stored (ZuTimeLimitData on the kit's uptime).
//
//   ZuTimeLimitCache<std::string, int> cache(60000);     // every value valid for a minute
//   int n = cache.GetOrAdd("k", [](const std::string&) { return Count(); });   // runs again once expired
//   cache.TryUpdate("k", n, n + 1);                       // only while the live value is still n
//
// Every store restarts the period; an expired entry stays until it is
// removed or stored again. Any thread: the map is locked, and the factories
// run outside the lock, so two threads storing one key at once leave one of
// their two values. Objects (shared pointers) compare by identity.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "tessel/zu_time_limit_data.h"

namespace Zuvanti::Tessel::Core {

template <class TKey, class TData, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class ZuTimeLimitCache {
 public:
  using Entry = ZuTimeLimitData<TData>;

  explicit ZuTimeLimitCache(std::int64_t periodOfValidityMS) : _periodOfValidity(periodOfValidityMS) {}

  // The live value; when the entry is expired (or new), valueFactory's
  // result, stored.
  TData GetOrAdd(const TKey& key, const std::function<TData(const TKey&)>& valueFactory) {
    {
      std::lock_guard lock(cacheMutex_);
      Entry& entry = _cache[key];
      if (!entry.isExpired()) return entry.data();
    }
    return Store(key, valueFactory(key));
  }

  // addValueFactory's result when the entry is expired (or new), else
  // updateValueFactory's for the live value; stored and returned.
  TData AddOrUpdate(const TKey& key, const std::function<TData(const TKey&)>& addValueFactory,
                    const std::function<TData(const TKey&, const TData&)>& updateValueFactory) {
    bool expired;
    TData current{};
    {
      std::lock_guard lock(cacheMutex_);
      Entry& entry = _cache[key];
      expired = entry.isExpired();
      if (!expired) current = entry.data();
    }
    return Store(key, expired ? addValueFactory(key) : updateValueFactory(key, current));
  }

  void Clear() {
    std::lock_guard lock(cacheMutex_);
    _cache.clear();
  }

  bool ContainsKey(const TKey& key) const {
    std::lock_guard lock(cacheMutex_);
    auto it = _cache.find(key);
    return it != _cache.end() && !it->second.isExpired();
  }

  // Present: data is its value (empty when expired) and the result whether
  // it is live. Absent: empty and false.
  bool TryGetValue(const TKey& key, TData& data) {
    std::lock_guard lock(cacheMutex_);
    auto it = _cache.find(key);
    if (it == _cache.end()) {
      data = TData{};
      return false;
    }
    const bool live = !it->second.isExpired();
    data = it->second.data();
    return live;
  }

  // Stores valueFactory's result only when the entry is expired (or new).
  bool TryAdd(const TKey& key, const std::function<TData(const TKey&)>& valueFactory) {
    {
      std::lock_guard lock(cacheMutex_);
      if (!_cache[key].isExpired()) return false;
    }
    Store(key, valueFactory(key));
    return true;
  }

  // Removes the entry; true, with its value, when it was live.
  bool TryRemove(const TKey& key, TData& oldValue) {
    std::lock_guard lock(cacheMutex_);
    oldValue = TData{};
    auto it = _cache.find(key);
    if (it == _cache.end()) return false;
    const bool live = !it->second.isExpired();
    if (live) oldValue = it->second.data();
    _cache.erase(it);
    return live;
  }

  // Stores newValue when the live value is oldValue; for an absent key, when
  // oldValue is the empty value.
  bool TryUpdate(const TKey& key, const TData& oldValue, TData newValue) {
    std::lock_guard lock(cacheMutex_);
    auto it = _cache.find(key);
    if (it == _cache.end()) {
      if (!(oldValue == TData{})) return false;
      _cache[key].Init(std::move(newValue), _periodOfValidity);
      return true;
    }
    if (it->second.isExpired() || !(it->second.data() == oldValue)) return false;
    it->second.Init(std::move(newValue), _periodOfValidity);
    return true;
  }

  // The live value, else the empty value.
  TData GetValue(const TKey& key) {
    std::lock_guard lock(cacheMutex_);
    auto it = _cache.find(key);
    if (it == _cache.end() || it->second.isExpired()) return TData{};
    return it->second.data();
  }

  void SetValue(const TKey& key, TData data) { Store(key, std::move(data)); }

  void Remove(const TKey& key) {
    std::lock_guard lock(cacheMutex_);
    _cache.erase(key);
  }

  // Entries held, expired ones included.
  std::size_t Count() const {
    std::lock_guard lock(cacheMutex_);
    return _cache.size();
  }

 private:
  TData Store(const TKey& key, TData data) {
    std::lock_guard lock(cacheMutex_);
    Entry& entry = _cache[key];
    entry.Init(std::move(data), _periodOfValidity);
    return entry.data();
  }

  mutable std::mutex cacheMutex_;
  std::unordered_map<TKey, Entry, Hash, KeyEqual> _cache;  // guarded by cacheMutex_
  const std::int64_t _periodOfValidity;
};

}  // namespace Zuvanti::Tessel::Core
