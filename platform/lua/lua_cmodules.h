// The openers of the Lua C modules linked from Debian's static archives
// (LuaSocket, lua-cjson, LPeg), built for the Lua 5.1 interface; the target
// zu_lua_cmodules links them.
//
//   lua_pushcfunction(L, &luaopen_cjson);
//   lua_call(L, 0, 1);   // the module table
#pragma once

#include "lua/lua_api.h"

extern "C" {
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
}
