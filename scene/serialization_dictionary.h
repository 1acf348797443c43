// SerializationDictionary<K, V>: a dictionary that survives the engine's
// serialisation as two stored lists, keys and values (entry i of one belongs
// to entry i of the other). A component holding one forwards the engine's
// serialisation callbacks to it.
//
//   class Prices : public engine::Component, public engine::ISerializationCallbackReceiver {
//     ZuFramework::SerializationDictionary<std::string, int> table;
//     void OnBeforeSerialize() override { table.OnBeforeSerialize(); }
//     void OnAfterDeserialize() override { table.OnAfterDeserialize(); }
//   };
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/console.h"
#include "engine/serialization_callback.h"

namespace ZuFramework {

template <class K, class V>
class SerializationDictionary : public engine::ISerializationCallbackReceiver {
 public:
  // Stored with the owner.
  std::vector<K> keys;
  std::vector<V> values;

  // Entries in the order they were added.
  const std::vector<std::pair<K, V>>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool ContainsKey(const K& key) const { return FindEntry(key) != entries_.end(); }
  // False (and nothing changes) when the key is there already.
  bool TryAdd(K key, V value) {
    if (ContainsKey(key)) return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
  }
  // Adds or replaces.
  void Set(K key, V value) {
    auto it = FindEntry(key);
    if (it != entries_.end()) {
      it->second = std::move(value);
    } else {
      entries_.emplace_back(std::move(key), std::move(value));
    }
  }
  const V* Find(const K& key) const {
    auto it = FindEntry(key);
    return it != entries_.end() ? &it->second : nullptr;
  }
  bool Remove(const K& key) {
    auto it = FindEntry(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }
  void Clear() { entries_.clear(); }

  void OnBeforeSerialize() override {
    keys.clear();
    values.clear();
    for (const auto& [key, value] : entries_) {
      keys.push_back(key);
      values.push_back(value);
    }
  }

  // The pairs of the two lists up to the shorter one's length, in list
  // order. A key met a second time keeps its first entry; a warning names it.
  void OnAfterDeserialize() override {
    entries_.clear();
    const std::size_t n = std::min(keys.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!TryAdd(keys[i], values[i]))
        engine::Console::Warning("SerializationDictionary: the key " + Describe(keys[i]) +
                                 " occurs more than once; its first entry is kept");
    }
  }

 private:
  using Entries = std::vector<std::pair<K, V>>;
  typename Entries::iterator FindEntry(const K& key) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  }
  typename Entries::const_iterator FindEntry(const K& key) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  }
  static std::string Describe(const K& key) {
    std::ostringstream out;
    if constexpr (requires { out << key; }) {
      out << '"' << key << '"';
    } else {
      out << "(a key that cannot be written)";
    }
    return out.str();
  }

  Entries entries_;
};

}  // namespace ZuFramework
