// ZuManager: an engine behaviour that adds components to its own scene
// object, remembers them in order and restarts them in that order.
//
//   class Launch : public ZuManager {
//     void Awake() override { AddComponent<ThreadLoom>(); AddComponent<LuaManager>(); }
//     void OnRestartGame() { RestartAllComponents(); }   // ThreadLoom first
//   };
#pragma once

#include <vector>

#include "core/zu_component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace ZuFramework {

class ZuManager : public engine::Component {
 public:
  // Every component added through AddComponent, in order; never shrinks.
  const std::vector<engine::Handle<ZuComponent>>& ComponentList() const { return componentList_; }

 protected:
  // Adds a new T to this object; on an active object T wakes inside the call,
  // so T's Instance is set when this returns.
  template <class T>
  void AddComponent() {
    static_assert(std::is_base_of_v<ZuComponent, T>, "ZuManager adds ZuComponents");
    T* made = gameObject()->AddComponent<T>();
    componentList_.emplace_back(static_cast<ZuComponent*>(made));
  }

  // Restart on every entry in list order. No guard: an error ends the pass
  // and reaches the caller. Entries whose object was destroyed are skipped.
  void RestartAllComponents();

 private:
  std::vector<engine::Handle<ZuComponent>> componentList_;
};

}  // namespace ZuFramework
