// The framework core's registration: its types for the start-up scan, as the
// module "com.zuvanti.framework" in declaration order, and its script-facing
// classes: ZuFramework.ZuComponent and ZuFramework.ZuManager (the members of
// Engine.Component), ZuFramework.ZuLoggerInterface, ZuFramework.ZuPluginManager,
// ZuFramework.ZuPluginBase, ZuFramework.GameSettings, ZuFramework.DeviceInfo and
// ZuFramework.NativeUtility.
//
//   ZuFramework::Core::RegisterTypes(registry);   // game/game_module.cpp, after di
//   ZuFramework::Core::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Core {

// The framework's module; the libraries above the core add their types to it.
inline constexpr const char* kModuleName = "com.zuvanti.framework";

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Core
