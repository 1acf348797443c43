#include "engine/component_type.h"
#include "engine/register.h"
#include "engine/register_scene_types.h"

namespace engine {

void RegisterTypes(di::TypeRegistry& registry) {
  auto& m = registry.Module(kModuleName);
  m.Class<Component>("Component", "Engine").NoFactory();
  // Every object has its transform already: templates give its pose as the
  // object's own keys, so the registration makes none.
  m.Class<Transform>("Transform", "Engine").Base<Component>().NoFactory();
  detail::RegisterSceneComponentTypes(m);
}

}  // namespace engine
