// Conversions of engine values that only the engine's script classes use:
// the argument of a call by method name (any plain Lua value or an engine
// object) and a curve key (a table {time, value, inTangent, outTangent}).
//
//   auto a = lua::Get<engine::MethodArgument>(L, 2);   // nil, boolean, number, string or object
//   lua::Push(L, engine::Keyframe{0, 1, 0, 0});
#pragma once

#include "engine/animation_curve.h"
#include "engine/method_argument.h"
#include "lua/stack.h"

namespace lua {

template <>
struct HasValueStack<engine::MethodArgument> : std::true_type {};
template <>
struct HasValueStack<engine::Keyframe> : std::true_type {};

// nil: no argument; a whole number that fits: an integer; other numbers:
// a double; a destroyed engine object: a null object.
template <>
struct Stack<engine::MethodArgument> {
  static engine::MethodArgument Get(lua_State* L, int idx);
  static void Push(lua_State* L, const engine::MethodArgument& value);
  static bool Is(lua_State* L, int idx);
};

// Tangents may be left out (0).
template <>
struct Stack<engine::Keyframe> {
  static constexpr const char* kNames[] = {"time", "value", "inTangent", "outTangent"};
  static void Push(lua_State* L, const engine::Keyframe& k) {
    float values[] = {k.time, k.value, k.inTangent, k.outTangent};
    detail::PushValueTable(L, "Keyframe", kNames, values, 4);
  }
  static engine::Keyframe Get(lua_State* L, int idx) {
    float values[4] = {};
    detail::GetValueTable(L, idx, "Keyframe", kNames, values, 4, 2);
    return {values[0], values[1], values[2], values[3]};
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

}  // namespace lua
