// Adds the engine's own types to a type registry (module "engine"):
// Component and Transform, the physics components, Camera, SpriteRenderer
// and Animator, so that look-ups by type name and object templates know them.
//
//   di::RegisterTypes(registry);
//   engine::RegisterTypes(registry);
#pragma once

#include "di/type_registry.h"

namespace engine {

inline constexpr const char* kModuleName = "engine";

void RegisterTypes(di::TypeRegistry& registry);

}  // namespace engine
