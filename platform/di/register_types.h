// Adds the container's own types (the container, installers, the signal bus
// and the three lifecycle contracts) to a type registry, so scans and
// messages know their names.
//
//   di::RegisterTypes(registry);   // module "di"
#pragma once

#include "di/type_registry.h"

namespace di {

inline constexpr const char* kModuleName = "di";

void RegisterTypes(TypeRegistry& registry);

}  // namespace di
