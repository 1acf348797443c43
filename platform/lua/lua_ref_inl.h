// Template members of the references (included by stack.h, which they need).
#pragma once

#include <type_traits>

#include "lua/lua_ref.h"

namespace lua {

namespace detail {
// Restores the stack top when a host call ends, whichever way it ends.
struct TopGuard {
  lua_State* L;
  int top;
  ~TopGuard() { lua_settop(L, top); }
};
// Marks a call through a reference as running for its duration.
struct CallMark {
  int& depth;
  explicit CallMark(int& d) : depth(d) { ++depth; }
  ~CallMark() { --depth; }
};
template <class A>
using PushType = std::conditional_t<std::is_array_v<A>, const char*, A>;
}  // namespace detail

template <class... A>
void LuaFunction::Call(const A&... args) const {
  lua_State* L = core_->L;
  int base = BeginFunctionCall(L);
  detail::TopGuard guard{L, base};
  (Stack<detail::PushType<A>>::Push(L, args), ...);
  detail::CallMark mark(callDepth_);
  detail::ProtectedCallWithHandler(L, sizeof...(A), 0, base + 1);
}

template <class R, class... A>
R LuaFunction::Invoke(const A&... args) const {
  lua_State* L = core_->L;
  int base = BeginFunctionCall(L);
  detail::TopGuard guard{L, base};
  (Stack<detail::PushType<A>>::Push(L, args), ...);
  {
    detail::CallMark mark(callDepth_);
    detail::ProtectedCallWithHandler(L, sizeof...(A), 1, base + 1);
  }
  return Stack<R>::Get(L, base + 2);
}

template <class... A>
LuaResults LuaFunction::CallRaw(const A&... args) const {
  lua_State* L = core_->L;
  int base = BeginFunctionCall(L);
  detail::TopGuard guard{L, base};
  (Stack<detail::PushType<A>>::Push(L, args), ...);
  {
    detail::CallMark mark(callDepth_);
    detail::ProtectedCallWithHandler(L, sizeof...(A), LUA_MULTRET, base + 1);
  }
  return detail::CollectResults(L, base + 2);
}

template <class T>
T LuaResults::Get(int i) const {
  if (!values_) throw ConversionError("no results");
  return values_->Get<T>(static_cast<lua_Integer>(i));
}

template <class T>
T LuaTable::Get(std::string_view key) const {
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  PushField(L, key);
  return Stack<T>::Get(L, lua_gettop(L));
}

template <class T>
T LuaTable::Get(lua_Integer index) const {
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  PushIndex(L, index);
  return Stack<T>::Get(L, lua_gettop(L));
}

template <class T>
void LuaTable::Set(std::string_view key, const T& value) const {
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  lua_pushlstring(L, key.data(), key.size());
  Stack<detail::PushType<T>>::Push(L, value);
  SetTop(L, lua_gettop(L) - 1);
}

template <class T>
void LuaTable::Set(lua_Integer index, const T& value) const {
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  lua_pushnumber(L, static_cast<lua_Number>(index));
  Stack<detail::PushType<T>>::Push(L, value);
  SetTop(L, lua_gettop(L) - 1);
}

template <class... A>
void LuaTable::CallMethod(std::string_view name, const A&... args) const {
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  PushField(L, name);
  lua_pushvalue(L, -2);
  (Stack<detail::PushType<A>>::Push(L, args), ...);
  detail::CallMark mark(callDepth_);
  detail::ProtectedCall(L, sizeof...(A) + 1, 0, core_.get());
}

template <class R, class... A>
R LuaTable::InvokeMethod(std::string_view name, const A&... args) const {
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  PushField(L, name);
  lua_pushvalue(L, -2);
  (Stack<detail::PushType<A>>::Push(L, args), ...);
  {
    detail::CallMark mark(callDepth_);
    detail::ProtectedCall(L, sizeof...(A) + 1, 1, core_.get());
  }
  return Stack<R>::Get(L, lua_gettop(L));
}

template <class... A>
void LuaTable::CallSelf(const A&... args) const {
  lua_State* L = core_->L;
  detail::TopGuard guard{L, BeginCall(L)};
  (Stack<detail::PushType<A>>::Push(L, args), ...);
  detail::CallMark mark(callDepth_);
  detail::ProtectedCall(L, sizeof...(A), 0, core_.get());
}

}  // namespace lua
