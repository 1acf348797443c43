// The registration of zu_core_lua, the framework core's parts that call Lua
// (through the script host's LuaFunctionHelper): the skeletal graphic's waits,
// added as members of Engine.Skeletal.SkeletalGraphic, and the localized
// property values' component types and script classes. docs/content.md.
//
//   ZuFramework::CoreLua::RegisterTypes(registry);  // game/game_module.cpp
//   ZuFramework::CoreLua::RegisterLuaApi(state);   // game/lua_binder.cpp, after the script host
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::CoreLua {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::CoreLua
