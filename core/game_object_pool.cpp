#include "core/game_object_pool.h"

#include <algorithm>
#include <string>

#include "tasks/main_thread_check.h"

namespace ZuFramework {

engine::Transform* GameObjectPool::PoolContainer() {
  if (!s_poolContainer) {
    engine::GameObject* container = engine::GameObject::Create("GameObjectPool");
    engine::DontDestroyOnLoad(container);
    s_poolContainer = container->transform();
  }
  return s_poolContainer.Get();
}

GameObjectPool::GameObjectPool(engine::GameObject* prefab, int size) : _prefab(prefab), _size(size) {
  engine::GameObject* holder =
      engine::GameObject::Create(prefab != nullptr ? std::string(prefab->name()) : std::string("GameObject"));
  holder->transform()->SetParent(PoolContainer(), false);
  _pool = holder;
}

void GameObjectPool::DropDestroyed() {
  std::erase_if(_list, [](const engine::Handle<engine::GameObject>& h) { return !h; });
}

engine::GameObject* GameObjectPool::Retrive() {
  ZU_DCHECK_MAIN_THREAD();
  DropDestroyed();
  if (_list.empty()) {
    engine::GameObject* prefab = _prefab.Get();
    return prefab != nullptr ? engine::Instantiate(prefab) : nullptr;
  }
  engine::GameObject* object = _list.front().Get();
  _list.pop_front();
  object->SetActive(true);
  return object;
}

void GameObjectPool::Recycle(engine::GameObject* object) {
  ZU_DCHECK_MAIN_THREAD();
  engine::GameObject* holder = _pool.Get();
  if (object == nullptr || object->IsDestroyed() || holder == nullptr) return;
  DropDestroyed();
  if (static_cast<int>(_list.size()) >= _size) {
    engine::Destroy(object);
    return;
  }
  object->SetActive(false);
  object->transform()->SetParent(holder->transform(), false);
  _list.emplace_back(object);
}

void GameObjectPool::Destroy() {
  ZU_DCHECK_MAIN_THREAD();
  for (const auto& kept : _list)
    if (engine::GameObject* object = kept.Get()) engine::Destroy(object);
  _list.clear();
  _prefab.Reset();
  if (engine::GameObject* holder = _pool.Get()) engine::Destroy(holder);
  _pool.Reset();
}

std::size_t GameObjectPool::Count() {
  DropDestroyed();
  return _list.size();
}

}  // namespace ZuFramework
