/*
 * Converts the argument of a call by method name between the Lua stack and the engine's variant:
 * Get and Is read the same set of Lua types, and Push visits the variant.
 */
#include "engine/lua/lua_values.h"

#include <cmath>

#include "engine/object.h"

namespace lua {

engine::MethodArgument Stack<engine::MethodArgument>::Get(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return std::monostate{};
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER: {
      double n = lua_tonumber(L, idx);
      // Below 2^53 a double holds whole numbers exactly, so 3.0 becomes the integer 3 while 3.5
      // stays a double. Infinity equals its own truncation but fails the size test, and NaN fails
      // the first one, so the cast sees only values that fit.
      if (std::trunc(n) == n && std::fabs(n) < 9007199254740992.0) return static_cast<std::int64_t>(n);
      return n;
    }
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* s = lua_tolstring(L, idx, &size);
      return std::string(s, size);
    }
    default:
      break;
  }
  detail::Box* box = detail::ToBox(L, idx);
  if (box != nullptr && box->alive != nullptr) return box->alive->load(std::memory_order_acquire);
  detail::ThrowTypeError(L, idx, "nil, a boolean, a number, a string or an engine object");
}

void Stack<engine::MethodArgument>::Push(lua_State* L, const engine::MethodArgument& value) {
  struct Pusher {
    lua_State* L;
    void operator()(std::monostate) const { lua_pushnil(L); }
    void operator()(bool b) const { lua_pushboolean(L, b); }
    void operator()(std::int64_t n) const { lua_pushnumber(L, static_cast<lua_Number>(n)); }
    void operator()(double d) const { lua_pushnumber(L, d); }
    // Pushed with its length, so zero bytes inside the string survive.
    void operator()(const std::string& s) const { lua_pushlstring(L, s.data(), s.size()); }
    void operator()(engine::Object* o) const { lua::Push(L, o); }
  };
  std::visit(Pusher{L}, value);
}

bool Stack<engine::MethodArgument>::Is(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TNONE || t == LUA_TNIL || t == LUA_TBOOLEAN || t == LUA_TNUMBER || t == LUA_TSTRING)
    return true;
  detail::Box* box = detail::ToBox(L, idx);
  // Looks only at the box, so a destroyed object still passes, in step with Get, which turns it
  // into a null object.
  return box != nullptr && box->alive != nullptr;
}

}  // namespace lua
