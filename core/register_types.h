// Adds the framework's types to a type registry, in declaration order, as
// the module "com.zuvanti.framework" (what the start-up scan and the
// container's convention scan see of this library).
//
//   di::RegisterTypes(registry);            // the container's own types first
//   ZuFramework::RegisterTypes(registry);
#pragma once

#include "di/type_registry.h"

namespace ZuFramework {

inline constexpr const char* kModuleName = "com.zuvanti.framework";

void RegisterTypes(di::TypeRegistry& registry);

}  // namespace ZuFramework
