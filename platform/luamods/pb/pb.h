// Lua openers of the pb module family: `pb` (schemas and messages over libprotobuf), `pb.io` (binary file
// access), `pb.conv` (integer and float conversions), `pb.buffer` (wire-format writer) and `pb.slice`
// (wire-format reader). Scripts written for lua-protobuf run against them unchanged.
//
//   lua_State* L = luaL_newstate(); luaL_openlibs(L);
//   lua_pushcfunction(L, luaopen_pb); lua_call(L, 0, 1);   // table left on the stack, package.loaded["pb"]
//   set
//
// Each opener returns its module table and records it in package.loaded under its module name, so a later
// `require "pb.slice"` finds it without any search. No opener sets a global.
#pragma once

extern "C" {
#include <lua.h>

int luaopen_pb(lua_State* L);
int luaopen_pb_io(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_slice(lua_State* L);
}
