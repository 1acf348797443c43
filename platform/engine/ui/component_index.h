// The UI components of one kind on each scene object, kept by the components
// themselves (added in their construction step, removed in their destructor),
// so that the walks the drawing order, raycasts and rectangles make find them
// by a hash look-up rather than by casting every component. Internal to
// zu_engine_ui. Main thread only.
//
//   ui::detail::ComponentIndex<Graphic>::Add(gameObject(), this);
//   for (Graphic* g : ui::detail::ComponentIndex<Graphic>::On(object)) ...
#pragma once

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/game_object.h"

namespace ui::detail {

template <class T>
class ComponentIndex {
 public:
  static void Add(const engine::GameObject* object, T* component) {
    if (object != nullptr) Map()[object].push_back(component);
  }
  static void Remove(const engine::GameObject* object, T* component) {
    auto it = Map().find(object);
    if (it == Map().end()) return;
    std::erase(it->second, component);
    if (it->second.empty()) Map().erase(it);
  }
  // In order of addition; destroyed ones included until they are freed.
  static const std::vector<T*>& On(const engine::GameObject* object) {
    static const std::vector<T*> kNone;
    auto it = Map().find(object);
    return it != Map().end() ? it->second : kNone;
  }

 private:
  static std::unordered_map<const engine::GameObject*, std::vector<T*>>& Map() {
    static std::unordered_map<const engine::GameObject*, std::vector<T*>> map;
    return map;
  }
};

}  // namespace ui::detail
