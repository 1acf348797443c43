#include "engine/component_type.h"
#include "engine/register.h"

namespace engine {

void RegisterTypes(di::TypeRegistry& registry) {
  auto& m = registry.Module(kModuleName);
  m.Class<Component>("Component", "Engine").NoFactory();
  // Every object has its transform already: templates give its pose as the
  // object's own keys, so the registration makes none.
  m.Class<Transform>("Transform", "Engine").Base<Component>().NoFactory();
}

}  // namespace engine
