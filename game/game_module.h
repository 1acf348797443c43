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
// "com.zuvanti.framework" (filled by each framework library's RegisterTypes),
// "com.zuvanti.tessel.core", the client-log module's "com.zuvanti.tessel.logger",
// then the game module; the libraries are called in the order of
// docs/layers.md. Later subsystems add their lines here.
void RegisterProgramTypes(di::TypeRegistry& registry);

}  // namespace game
