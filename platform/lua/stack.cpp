/*
 * Holds the non-template half of the conversions: small structs of floats as Lua tables, integers
 * from numbers, numeric text or boxed cdata, and registered classes as their class tables.
 * Failures take two routes: the table and class readers throw ConversionError through the two
 * Throw helpers, while the functions that return an optional answer none. Readers pop what they
 * push before they return or throw, so a caller can go on using its own stack indexes. The int64
 * test is the one piece of state kept between calls, in each Lua state's registry.
 */
#include "lua/stack.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lua {

namespace detail {

// A bound host object is reported by its class path instead of plain "userdata", so the message
// tells two host classes apart.
void ThrowTypeError(lua_State* L, int idx, std::string_view expected) {
  const char* got = lua_type(L, idx) == LUA_TNONE ? "no value" : luaL_typename(L, idx);
  if (Box* box = ToBox(L, idx)) got = box->cls->name.c_str();
  throw ConversionError("bad argument #" + std::to_string(idx) + " (" + std::string(expected) +
                        " expected, got " + got + ")");
}

// An idx of 0 means the value is no argument, as when RoundHalfEven calls: 3e9 then reads "(number
// 3000000000.000000 does not fit integer)".
void ThrowRangeError(int idx, double value, std::string_view type) {
  std::string where = idx > 0 ? "bad argument #" + std::to_string(idx) + " (" : "(";
  throw ConversionError(where + "number " + std::to_string(value) + " does not fit " + std::string(type) +
                        ")");
}

void PushValueTable(lua_State* L, const char* metatableGlobal, const char* const* names, const float* values,
                    int count) {
  lua_createtable(L, 0, count);
  for (int i = 0; i < count; ++i) {
    lua_pushnumber(L, values[i]);
    lua_setfield(L, -2, names[i]);
  }
  // The metatable goes on after the fields, so a __newindex in it can't intercept the writes
  // above.
  lua_getfield(L, LUA_GLOBALSINDEX, metatableGlobal);
  if (lua_istable(L, -1)) {
    lua_setmetatable(L, -2);
  } else {
    lua_pop(L, 1);
  }
}

void GetValueTable(lua_State* L, int idx, const char* what, const char* const* names, float* values,
                   int count, int required) {
  if (lua_type(L, idx) != LUA_TTABLE) ThrowTypeError(L, idx, what);
  // The pushes below would shift a relative index, so it is made absolute: -1 with five values on
  // the stack becomes 5. Pseudo-indexes, at or below LUA_REGISTRYINDEX, stay as they are.
  if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
  for (int i = 0; i < count; ++i) {
    lua_pushstring(L, names[i]);
    lua_rawget(L, idx);  // raw: no metamethod may raise here
    if (lua_type(L, -1) == LUA_TNUMBER) {
      values[i] = static_cast<float>(lua_tonumber(L, -1));
    } else if (i < required || !lua_isnil(L, -1)) {
      lua_pop(L, 1);
      throw ConversionError("bad argument #" + std::to_string(idx) + " (" + what + " expected: field '" +
                            names[i] + "' is not a number)");
    }
    lua_pop(L, 1);
  }
}

}  // namespace detail

std::optional<std::int64_t> ToIntegerHalfEven(lua_State* L, int idx) {
  double value = 0;
  if (lua_type(L, idx) == LUA_TNUMBER) {
    value = lua_tonumber(L, idx);
  } else if (lua_type(L, idx) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    std::string text(s, n);
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
    // The whole text must be used up: "12 " passes, "12px" gives none.
    if (end == text.c_str() || end == nullptr || *end != '\0') return std::nullopt;
  } else {
    return std::nullopt;
  }
  // NaN, infinity and values outside int64_t, such as 1e300, throw in RoundHalfEven and become
  // none here.
  try {
    return RoundHalfEven<std::int64_t>(value);
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

namespace {

// Registry key (its address) of the cached int64_t test: a Lua function
// that answers ffi.istype(int64_t, v).
const char kIsInt64Key = 0;

// Pushes the cached test, making it on first use; false when the state has
// no FFI module.
bool PushInt64Test(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kIsInt64Key));
  lua_rawget(L, LUA_REGISTRYINDEX);  // Stack: ..., test or nil
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  // The returned function holds ffi and int64 as upvalues, so later tests skip the require and the
  // type lookup.
  static constexpr const char* kMaker =
      "local ffi = require('ffi') local int64 = ffi.typeof('int64_t') "
      "return function(v) return ffi.istype(int64, v) end";
  // Whichever step fails leaves exactly one value on top, so a single pop restores the stack.
  // Failure isn't cached; the next call tries again.
  if (luaL_loadstring(L, kMaker) != 0 || lua_pcall(L, 0, 1, 0) != 0 || !lua_isfunction(L, -1)) {
    lua_pop(L, 1);  // the error message or the odd result
    return false;
  }
  lua_pushlightuserdata(L, const_cast<char*>(&kIsInt64Key));
  // lua_rawset consumes the key and one copy; the other stays as the result.
  lua_pushvalue(L, -2);              // Stack: ..., test, key, test
  lua_rawset(L, LUA_REGISTRYINDEX);  // Stack: ..., test
  return true;
}

}  // namespace

std::optional<std::int64_t> ToBoxedInt64(lua_State* L, int idx) {
  if (lua_type(L, idx) != kLuaTypeCData) return std::nullopt;
  if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
  if (!PushInt64Test(L)) return std::nullopt;  // Stack: ..., test
  lua_pushvalue(L, idx);                       // Stack: ..., test, value
  if (lua_pcall(L, 1, 1, 0) != 0) {
    lua_pop(L, 1);
    return std::nullopt;
  }
  const bool isInt64 = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);  // Stack: ...
  if (!isInt64) return std::nullopt;
  // For cdata LuaJIT gives the address of the payload: the boxed int64_t.
  std::int64_t value = 0;
  // Copying the eight bytes keeps integers a double can't hold, such as 9007199254740993 (2^53 +
  // 1).
  std::memcpy(&value, lua_topointer(L, idx), sizeof value);
  return value;
}

// Dead() isn't consulted, so a box whose object was destroyed still gives its class path.
std::optional<std::string> HostClassPathOf(lua_State* L, int idx) {
  if (const detail::Box* box = detail::ToBox(L, idx)) return box->cls->name;
  return std::nullopt;
}

// The lookup goes by v.type alone; v.path plays no part.
void Stack<HostClass>::Push(lua_State* L, const HostClass& v) {
  if (detail::StateCore* core = detail::CoreOf(L)) {
    auto found = core->classByHostType.find(v.type);
    if (found != core->classByHostType.end()) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, found->second->metatableRef);  // Stack: ..., class table
      return;
    }
  }
  lua_pushnil(L);
}

HostClass Stack<HostClass>::Get(lua_State* L, int idx) {
  const detail::ClassInfo* cls = detail::ClassOfTable(L, idx);
  if (cls == nullptr) detail::ThrowTypeError(L, idx, "class table");
  return HostClass{cls->hostType, cls->name};
}

}  // namespace lua
