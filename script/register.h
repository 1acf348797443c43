// The script host's registration: LuaManager, LuaFuncManager and the settings
// section AssetBundleSetting in the framework module for the start-up scan,
// and ZuFramework.LuaManager and ZuFramework.LuaFuncManager (with ZuLua.LuaState,
// what LuaManager's LuaState gives them) for the scripts.
//
//   ZuFramework::Script::RegisterTypes(registry);   // game/game_module.cpp, after the core
//   ZuFramework::Script::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Script {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Script
