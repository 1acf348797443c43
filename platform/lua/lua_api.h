// The LuaJIT C interface (Lua 5.1 API plus LuaJIT's extensions), included the
// one way the project does it.
//
//   #include "lua/lua_api.h"
//   lua_State* L = luaL_newstate();
#pragma once

#include <lua.hpp>  // from /usr/include/luajit-2.1: extern "C" lua.h, lualib.h, lauxlib.h, luajit.h
