// The script host's registration: LuaManager, LuaFuncManager, the settings
// section AssetBundleSetting and the Lua-bound behaviours, views, pools and
// the list adapter in the framework module for the start-up scan, and their
// classes (ZuFramework.LuaManager, ZuFramework.LuaFuncManager with
// ZuLua.LuaState, Zuvanti.Pgame.GlobalCallLua, ZuFramework.UBehaviourS, ...)
// for the scripts.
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
