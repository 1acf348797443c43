// The attribution module's registration: its types in the framework module
// for the start-up scan (the installer with order 1000, the plugin, ZuAdjust,
// the settings section ZuWoxSetting), and the plugin and ZuAdjust for the
// scripts. Registering the types also sets the device-identity hook that
// gives the service-platform client the attribution kit's device id.
//
//   ZuFramework::Wox::RegisterTypes(registry);   // game/game_module.cpp, after the services
//   ZuFramework::Wox::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Wox {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Wox
