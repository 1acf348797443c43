// Host-code helpers on scene objects.
//
//   auto* group = GameObjectExtensions::GetOrAddComponent<ui::CanvasGroup>(row);   // null for a missing
//   object
//
// Main thread only.
#pragma once

#include "engine/game_object.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

class GameObjectExtensions {
 public:
  // The object's first component that is a T, added when it has none; null
  // when the object is missing or destroyed.
  template <class T>
  static T* GetOrAddComponent(engine::GameObject* gameObject) {
    ZU_DCHECK_MAIN_THREAD();
    if (gameObject == nullptr || gameObject->IsDestroyed()) return nullptr;
    if (T* existing = gameObject->GetComponent<T>()) return existing;
    return gameObject->AddComponent<T>();
  }
};

}  // namespace ZuFramework
