// The platform services' registration: their types in the framework module
// for the start-up scan (the components called by method name, the settings
// section ZuServicesSetting), and the service components for the scripts.
//
//   ZuFramework::Services::RegisterTypes(registry);   // game/game_module.cpp, after the kit
//   ZuFramework::Services::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Services {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Services
