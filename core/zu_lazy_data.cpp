#include "core/zu_lazy_data.h"

namespace ZuFramework {

bool ZuLazyData::Find(std::string_view key, std::any& value) const {
  std::lock_guard lock(mutex_);
  auto it = DataCache.find(key);
  if (it == DataCache.end()) return false;
  value = it->second;
  return true;
}

std::any ZuLazyData::StoreIfAbsent(std::string_view key, std::any made) {
  std::lock_guard lock(mutex_);
  auto [it, stored] = DataCache.try_emplace(std::string(key), std::move(made));
  if (stored) {
    // A factory registered meanwhile has nothing left to make.
    if (auto f = FactoryCache.find(key); f != FactoryCache.end()) FactoryCache.erase(f);
  }
  return it->second;
}

void ZuLazyData::AddFactory(std::string_view key, std::function<std::any()> factory) {
  std::lock_guard lock(mutex_);
  if (DataCache.contains(key) || FactoryCache.contains(key)) return;
  FactoryCache.emplace(std::string(key), std::move(factory));
}

std::function<std::any()> ZuLazyData::TakeFactory(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = FactoryCache.find(key);
  if (it == FactoryCache.end()) return {};
  std::function<std::any()> factory = std::move(it->second);
  FactoryCache.erase(it);
  return factory;
}

bool ZuLazyData::HasValue(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return DataCache.contains(key);
}

bool ZuLazyData::HasFactory(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return FactoryCache.contains(key);
}

}  // namespace ZuFramework
