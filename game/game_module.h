// The game module: the program's code modules in the order the program
// reports them, each filled by its libraries' RegisterTypes, and the game
// module itself ("Game") with the generated binder and delegate factory.
//
//   game::RegisterProgramTypes(di::TypeRegistry::Program());
//   ZuFramework::ZuInitializeProxy::RegisterLoadHooks(engine);
#pragma once

#include "di/type_registry.h"

namespace game {

// The game module's name, as the start-up scan matches it.
inline constexpr const char* kModuleName = "Game";

// Every module in order: the container's own types, the engine's ("engine"),
// "com.zuvanti.framework", the service-platform kit, its client-log module,
// then the game module. Later subsystems add their modules here.
void RegisterProgramTypes(di::TypeRegistry& registry);

}  // namespace game
