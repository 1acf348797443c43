// What the client-log module adds to the program: the logger plugin's types
// for the type registry (module "com.zuvanti.tessel.logger") and its
// script-facing class under "Zuvanti.Tessel.Logger".
//
//   Zuvanti::Tessel::Logger::RegisterTypes(registry);   // game/game_module.cpp
//   Zuvanti::Tessel::Logger::RegisterLuaApi(state);     // game/lua_binder.cpp, after the kit's
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace Zuvanti::Tessel::Logger {

inline constexpr const char* kLoggerModuleName = "com.zuvanti.tessel.logger";

// Needs the kit's types (Zuvanti::Tessel::Core::RegisterTypes) for the
// plugin's base.
void RegisterTypes(di::TypeRegistry& registry);

// ZuLoggerPlugin, derived from the kit's ZuPlugin (registered by
// Zuvanti::Tessel::Core::RegisterLuaApi).
void RegisterLuaApi(lua::LuaState& state);

}  // namespace Zuvanti::Tessel::Logger
