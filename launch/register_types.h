// Adds the launch subsystem's types to a type registry, into the framework's
// module "com.zuvanti.framework", after ZuFramework::RegisterTypes.
//
//   ZuFramework::RegisterTypes(registry);
//   ZuFramework::RegisterLaunchTypes(registry);
#pragma once

#include "di/type_registry.h"

namespace ZuFramework {

void RegisterLaunchTypes(di::TypeRegistry& registry);

}  // namespace ZuFramework
