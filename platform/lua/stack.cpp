#include "lua/stack.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace lua {

namespace detail {

void ThrowTypeError(lua_State* L, int idx, std::string_view expected) {
  const char* got = lua_type(L, idx) == LUA_TNONE ? "no value" : luaL_typename(L, idx);
  if (Box* box = ToBox(L, idx)) got = box->cls->name.c_str();
  throw ConversionError("bad argument #" + std::to_string(idx) + " (" + std::string(expected) +
                        " expected, got " + got + ")");
}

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
    if (end == text.c_str() || end == nullptr || *end != '\0') return std::nullopt;
  } else {
    return std::nullopt;
  }
  try {
    return RoundHalfEven<std::int64_t>(value);
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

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
