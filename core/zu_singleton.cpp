#include "core/zu_singleton.h"

#include <mutex>
#include <unordered_map>

namespace ZuFramework {

namespace {

struct InstanceCache {
  std::mutex mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> s_instanceCache;  // guarded by mutex
};

InstanceCache& Cache() {
  static auto* cache = new InstanceCache;  // never destroyed: instances may be asked for at exit
  return *cache;
}

}  // namespace

std::shared_ptr<void> ZuSingleton::Find(std::type_index type) {
  InstanceCache& c = Cache();
  std::lock_guard lock(c.mutex);
  auto it = c.s_instanceCache.find(type);
  return it == c.s_instanceCache.end() ? nullptr : it->second;
}

std::shared_ptr<void> ZuSingleton::StoreIfAbsent(std::type_index type, std::shared_ptr<void> made) {
  InstanceCache& c = Cache();
  std::lock_guard lock(c.mutex);
  return c.s_instanceCache.try_emplace(type, std::move(made)).first->second;
}

std::shared_ptr<void> ZuSingleton::Remove(std::type_index type) {
  InstanceCache& c = Cache();
  std::lock_guard lock(c.mutex);
  auto it = c.s_instanceCache.find(type);
  if (it == c.s_instanceCache.end()) return nullptr;
  std::shared_ptr<void> removed = std::move(it->second);
  c.s_instanceCache.erase(it);
  return removed;
}

}  // namespace ZuFramework
