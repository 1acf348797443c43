// The container's registration: its own types (the container, installers,
// the signal bus and the three lifecycle contracts) for the type registry, so
// scans and messages know their names. It registers nothing for the scripts.
//
//   di::RegisterTypes(registry);   // module "di", first in game/game_module.cpp
#pragma once

#include "di/type_registry.h"

namespace di {

inline constexpr const char* kModuleName = "di";

void RegisterTypes(TypeRegistry& registry);

}  // namespace di
