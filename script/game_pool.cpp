/*
 * Hands out copies of templates by name and takes them back for reuse. MakePools builds a pool per
 * template, LoadingPool fills the pools with idle copies, Take gives out an idle or a new copy,
 * and GiveBack stores or destroys what returns. The object's name is the only link between a copy
 * and its pool, so a renamed copy does not find its way back. Scene and UI objects share this code
 * and differ only in the map passed in.
 */
#include "script/game_pool.h"

#include <algorithm>

#include "engine/console.h"
#include "engine/transform.h"
#include "engine/vector.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

// Destroyed idle copies (someone destroyed a pooled object) are dropped so
// that they neither block taking nor count against the cap.
void DropDestroyed(ObjList& pool) {
  std::erase_if(pool._list, [](const engine::Handle<engine::GameObject>& h) { return !h; });
}

}  // namespace

// Entries whose template is gone are skipped, and a later entry with the same template name
// replaces the earlier pool.
void GamePool::MakePools(const std::vector<ObjList>& entries, engine::Transform* parent, Pools& pools) {
  for (const ObjList& entry : entries) {
    engine::GameObject* prefab = entry.prefab.Get();
    if (prefab == nullptr) continue;
    ObjList pool = entry;
    pool._list.clear();
    engine::GameObject* holder = engine::GameObject::Create(prefab->name());
    if (parent != nullptr) holder->transform()->SetParent(parent, false);
    pool._parent = holder;
    pools[prefab->name()] = std::move(pool);
  }
}

void GamePool::preLoad() {
  ZU_DCHECK_MAIN_THREAD();
  MakePools(_objArr, _objParent.Get(), _objDic);
  MakePools(_uiArr, _uiParent.Get(), _uiDic);
}

void GamePool::LoadingPool() {
  ZU_DCHECK_MAIN_THREAD();
  for (Pools* pools : {&_objDic, &_uiDic}) {
    for (auto& [name, pool] : *pools) {
      engine::GameObject* prefab = pool.prefab.Get();
      if (prefab == nullptr || pool.maxSize < 1) continue;
      engine::Transform* holder = pool._parent ? pool._parent->transform() : nullptr;
      for (int i = 0; i < pool.maxSize; ++i) {
        engine::GameObject* copy = engine::Instantiate(prefab, holder);
        // GiveBack looks the pool up by this name, so the copy must carry the template's exactly.
        copy->SetName(prefab->name());
        copy->SetActive(false);
        pool._list.emplace_back(copy);
      }
    }
  }
}

engine::GameObject* GamePool::Take(Pools& pools, const std::string& name, engine::Transform* parent) {
  auto found = pools.find(name);
  if (found == pools.end()) {
    engine::Console::Error("Please Add the prefab to GamePool Script: " + name);
    return nullptr;
  }
  ObjList& pool = found->second;
  DropDestroyed(pool);
  engine::GameObject* object = nullptr;
  if (!pool._list.empty()) {
    object = pool._list.front().Get();
    // Off the list before it is activated, so code that runs on activation cannot be given the
    // same copy.
    pool._list.erase(pool._list.begin());
    object->SetActive(true);
  } else {
    engine::GameObject* prefab = pool.prefab.Get();
    if (prefab == nullptr) return nullptr;
    object = engine::Instantiate(prefab, nullptr);
    object->SetName(name);
  }
  if (parent != nullptr) object->transform()->SetParent(parent, true);
  // Set after the parent, because both values are relative to it; the rotation is not reset.
  object->transform()->SetLocalPosition(engine::Vector3{0, 0, 0});
  object->transform()->SetLocalScale(engine::Vector3{1, 1, 1});
  return object;
}

void GamePool::GiveBack(Pools& pools, engine::GameObject* object) {
  if (object == nullptr || object->IsDestroyed()) return;
  auto found = pools.find(object->name());
  if (found != pools.end()) {
    ObjList& pool = found->second;
    DropDestroyed(pool);
    // Copies in use do not count: with a maxSize of 8, a copy returned to 7 idle ones is kept, and
    // one returned to 8 falls through to Destroy, as does an object with no pool.
    if (static_cast<int>(pool._list.size()) < pool.maxSize) {
      object->SetActive(false);
      if (pool._parent) object->transform()->SetParent(pool._parent->transform(), true);
      pool._list.emplace_back(object);
      return;
    }
  }
  engine::Destroy(object);
}

// Copies in use are untouched and the pool itself stays, so Take can still make new copies for the
// name.
void GamePool::ClearIn(Pools& pools, const std::string& name) {
  auto found = pools.find(name);
  if (found == pools.end()) return;
  auto& list = found->second._list;
  while (!list.empty()) {
    engine::GameObject* idle = list.back().Get();
    list.pop_back();
    if (idle != nullptr) engine::Destroy(idle);
  }
}

engine::GameObject* GamePool::GetObj(const std::string& name, engine::Transform* parent) {
  ZU_DCHECK_MAIN_THREAD();
  return Take(_objDic, name, parent);
}

engine::GameObject* GamePool::GetUIObj(const std::string& name, engine::Transform* parent) {
  ZU_DCHECK_MAIN_THREAD();
  return Take(_uiDic, name, parent);
}

void GamePool::RemoveObj(engine::GameObject* object) {
  ZU_DCHECK_MAIN_THREAD();
  GiveBack(_objDic, object);
}

void GamePool::RemoveUIObj(engine::GameObject* object) {
  ZU_DCHECK_MAIN_THREAD();
  GiveBack(_uiDic, object);
}

void GamePool::Clear(const std::string& name) {
  ZU_DCHECK_MAIN_THREAD();
  ClearIn(_objDic, name);
  ClearIn(_uiDic, name);
}

void GamePool::ClearAll() {
  ZU_DCHECK_MAIN_THREAD();
  std::vector<std::string> names;
  for (const auto& [name, pool] : _objDic) names.push_back(name);
  // Clear empties the name in both sets, so a name they share is simply found empty in the second
  // round.
  for (const std::string& name : names) Clear(name);
  names.clear();
  for (const auto& [name, pool] : _uiDic) names.push_back(name);
  for (const std::string& name : names) Clear(name);
}

}  // namespace ZuFramework
