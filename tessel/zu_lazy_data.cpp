/*
 * Moves each key through three maps under one mutex: a waiting factory, a pending run, then a
 * stored value. The first reader marks the key pending, releases the lock and runs the factory in
 * Compute. Readers arriving meanwhile wait on the shared future, also unlocked, so a slow factory
 * does not hold up other keys.
 */
#include "tessel/zu_lazy_data.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Zuvanti::Tessel::Core {

namespace {

std::string TypeName(std::type_index type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  // __cxa_demangle returns a malloc'ed buffer, already copied into text; freeing null after a
  // failure does nothing.
  std::free(name);
  return text;
}

}  // namespace

void ZuLazyData::CheckType(std::string_view key, std::type_index stored, std::type_index wanted) {
  // The match is exact, with no conversion: a key holding int and read as long throws.
  if (stored == wanted) return;
  throw ZuTypeError("ZuLazyData: \"" + std::string(key) + "\" holds " + TypeName(stored) + ", read as " +
                    TypeName(wanted));
}

void ZuLazyData::AddFactory(std::string_view key, Factory factory) {
  std::lock_guard lock(cacheMutex_);
  // Read takes the factory out of FactoryCache before running it, so only pending_ shows that a
  // run is under way.
  if (DataCache.find(key) != DataCache.end() || pending_.find(key) != pending_.end()) return;
  if (FactoryCache.find(key) != FactoryCache.end()) return;
  FactoryCache.emplace(std::string(key), std::move(factory));
}

bool ZuLazyData::HasValue(std::string_view key) const {
  std::lock_guard lock(cacheMutex_);
  return DataCache.find(key) != DataCache.end();
}

bool ZuLazyData::HasFactory(std::string_view key) const {
  std::lock_guard lock(cacheMutex_);
  return FactoryCache.find(key) != FactoryCache.end();
}

bool ZuLazyData::Read(std::string_view key, std::type_index type, std::any& value) {
  std::unique_lock lock(cacheMutex_);
  if (auto it = DataCache.find(key); it != DataCache.end()) {
    CheckType(key, it->second.type(), type);
    value = it->second;
    return true;
  }
  if (auto it = pending_.find(key); it != pending_.end()) {
    CheckType(key, it->second.type, type);
    // Copied under the lock, because Compute erases the pending entry while this reader may still
    // be waiting.
    std::shared_future<std::any> outcome = it->second.outcome;
    lock.unlock();
    value = outcome.get();
    return true;
  }
  auto it = FactoryCache.find(key);
  if (it == FactoryCache.end()) return false;
  // A factory of another type stays registered for a reader of its type.
  CheckType(key, it->second.type, type);
  Factory factory = std::move(it->second);
  FactoryCache.erase(it);
  std::promise<std::any> outcome;
  const std::string name(key);
  // Must happen before the unlock, or a second reader would find the key in no map and report it
  // missing.
  pending_.emplace(name, Pending{type, outcome.get_future().share()});
  lock.unlock();
  value = Compute(name, factory, outcome, false);
  return true;
}

std::any ZuLazyData::ReadOrMake(std::string_view key, Factory factory) {
  std::unique_lock lock(cacheMutex_);
  if (auto it = DataCache.find(key); it != DataCache.end()) {
    CheckType(key, it->second.type(), factory.type);
    return it->second;
  }
  if (auto it = pending_.find(key); it != pending_.end()) {
    CheckType(key, it->second.type, factory.type);
    std::shared_future<std::any> outcome = it->second.outcome;
    lock.unlock();
    return outcome.get();
  }
  std::promise<std::any> outcome;
  const std::string name(key);
  pending_.emplace(name, Pending{factory.type, outcome.get_future().share()});
  lock.unlock();
  // Passing true drops a registered factory only on success; if the supplied one throws, the
  // registered one stays for a later Read.
  return Compute(name, factory, outcome, true);
}

std::any ZuLazyData::Compute(const std::string& key, Factory& factory, std::promise<std::any>& outcome,
                             bool dropFactory) {
  std::any value;
  try {
    value = factory.make();
  } catch (...) {
    {
      std::lock_guard lock(cacheMutex_);
      pending_.erase(key);
    }
    outcome.set_exception(std::current_exception());
    throw;
  }
  {
    std::lock_guard lock(cacheMutex_);
    DataCache.emplace(key, value);
    if (dropFactory) FactoryCache.erase(key);
    // Storing the value and ending the pending state share one lock, so no reader sees a gap
    // between them.
    pending_.erase(key);
  }
  outcome.set_value(value);
  return value;
}

}  // namespace Zuvanti::Tessel::Core
