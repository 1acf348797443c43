// The registration of zu_core_lua, the framework core's parts that call Lua
// (through the script host's LuaFunctionHelper): the skeletal graphic's waits,
// added as members of Engine.Skeletal.SkeletalGraphic. docs/content.md.
//
//   ZuFramework::CoreLua::RegisterLuaApi(state);   // game/lua_binder.cpp, after the script host
#pragma once

#include "lua/lua_fwd.h"

namespace ZuFramework::CoreLua {

void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::CoreLua
