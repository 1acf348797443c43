// Forward declarations of the binding's classes, for headers that only name
// them (the libraries' register.h).
//
//   #include "lua/lua_fwd.h"
//   void RegisterLuaApi(lua::LuaState& state);
#pragma once

namespace lua {
class LuaState;
class LuaFunction;
class LuaTable;
}  // namespace lua
