// The Lua module `struct`: binary packing of Lua values.
//
//   state.RegisterPreload("struct", &luaopen_struct);
//   -- Lua:
//   local s = struct.pack("<i4Hs", 7, 2, "name")       -- bytes
//   local n, h, name, next = struct.unpack("<i4Hs", s) -- values, then the next position
//   struct.size("!4bi4")                               -- 8 (fixed-size formats only)
//
// Format: "<" little, ">" big, "=" native endianness; "!n" aligns items to
// min(size, n) (power of 2; "!" alone: native alignment); "x" a zero padding
// byte; "b"/"B" 8, "h"/"H" 16, "l"/"L" 64-bit, "T" size_t, "i"/"I" int with
// an optional size 1..8 ("i2"), lower case signed; "f" float, "d" double;
// "s" zero-terminated string; "cn" fixed string of n bytes; "c0" counted
// string: pack writes the whole string (the caller packs its length with the
// item before, as in pack("Bc0", #s, s)); unpack takes the length from the
// integer just read, which it then drops from the results. Spaces are ignored. Bad formats and data raise Lua
// errors.
#pragma once

#include "lua/lua_api.h"

extern "C" int luaopen_struct(lua_State* L);
