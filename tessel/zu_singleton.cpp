#include "tessel/zu_singleton.h"

#include <mutex>
#include <unordered_map>

namespace Zuvanti::Tessel::Core {

namespace {

// One per type asked for. Its mutex is held while the instance is made, so
// concurrent first callers wait for that one instance; the map's mutex is
// held only to find the slot, so making one type may ask for another.
struct Slot {
  std::mutex instanceMutex;
  std::shared_ptr<void> instance;  // guarded by instanceMutex
};

struct Registry {
  std::mutex mapMutex;
  std::unordered_map<std::type_index, std::shared_ptr<Slot>> s_instanceCache;  // guarded by mapMutex
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // never destroyed: pool threads may ask while the process ends
  return *registry;
}

std::shared_ptr<Slot> FindSlot(std::type_index type, bool make) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mapMutex);
  auto it = r.s_instanceCache.find(type);
  if (it != r.s_instanceCache.end()) return it->second;
  if (!make) return nullptr;
  return r.s_instanceCache.emplace(type, std::make_shared<Slot>()).first->second;
}

}  // namespace

std::shared_ptr<void> ZuSingleton::GetOrCreate(std::type_index type,
                                               const std::function<std::shared_ptr<void>()>& make) {
  std::shared_ptr<Slot> slot = FindSlot(type, true);
  std::lock_guard lock(slot->instanceMutex);
  if (!slot->instance) slot->instance = make();
  return slot->instance;
}

std::shared_ptr<void> ZuSingleton::Remove(std::type_index type) {
  std::shared_ptr<Slot> slot;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mapMutex);
    auto it = r.s_instanceCache.find(type);
    if (it == r.s_instanceCache.end()) return nullptr;
    slot = std::move(it->second);
    r.s_instanceCache.erase(it);
  }
  std::lock_guard lock(slot->instanceMutex);
  return std::move(slot->instance);
}

bool ZuSingleton::Has(std::type_index type) {
  std::shared_ptr<Slot> slot = FindSlot(type, false);
  if (!slot) return false;
  std::lock_guard lock(slot->instanceMutex);
  return slot->instance != nullptr;
}

}  // namespace Zuvanti::Tessel::Core
