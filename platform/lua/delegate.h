// Lua functions as host callbacks.
//
//   std::function<void(int)> cb = lua::MakeDelegate<void(int)>(fn);          // fn(n)
//   auto onHit = lua::MakeDelegate<bool(float)>(fn, selfTable);              // fn(self, x)
//   listeners.push_back(cb);
//   lua::RemoveDelegate(listeners, *fn);   // drops every callback made from fn
//
// Invoking a delegate calls the Lua function directly: a Lua error comes out
// as lua::LuaException; a non-void delegate returns the first result
// converted. A bound function taking std::function<Sig> receives a delegate
// for a Lua function argument (nil gives an empty std::function).
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "lua/lua_ref.h"
#include "lua/stack.h"

namespace lua {

template <class Sig>
class LuaDelegate;

template <class R, class... A>
class LuaDelegate<R(A...)> {
 public:
  LuaDelegate(LuaFunctionPtr function, LuaTablePtr self)
      : function_(std::move(function)), self_(std::move(self)) {}

  R operator()(A... args) const {
    if (self_) {
      if constexpr (std::is_void_v<R>) {
        function_->Call(self_, args...);
      } else {
        return function_->template Invoke<R>(self_, args...);
      }
    } else {
      if constexpr (std::is_void_v<R>) {
        function_->Call(args...);
      } else {
        return function_->template Invoke<R>(args...);
      }
    }
  }

  const LuaFunctionPtr& function() const { return function_; }
  const LuaTablePtr& self() const { return self_; }

 private:
  LuaFunctionPtr function_;
  LuaTablePtr self_;
};

template <class Sig>
std::function<Sig> MakeDelegate(LuaFunctionPtr function, LuaTablePtr self = nullptr) {
  if (!function) return {};
  return std::function<Sig>(LuaDelegate<Sig>(std::move(function), std::move(self)));
}

// Whether the callback was made by MakeDelegate from (the same Lua value as)
// function.
template <class Sig>
bool IsDelegateOf(const std::function<Sig>& callback, const LuaFunction& function) {
  const auto* d = callback.template target<LuaDelegate<Sig>>();
  return d != nullptr && d->function() && d->function()->RefersTo(function);
}

// Removes every callback of the list made from the function; the count removed.
template <class Sig>
std::size_t RemoveDelegate(std::vector<std::function<Sig>>& callbacks, const LuaFunction& function) {
  auto end = std::remove_if(callbacks.begin(), callbacks.end(),
                            [&](const std::function<Sig>& cb) { return IsDelegateOf(cb, function); });
  std::size_t removed = static_cast<std::size_t>(callbacks.end() - end);
  callbacks.erase(end, callbacks.end());
  return removed;
}

template <class Sig>
struct HasValueStack<std::function<Sig>> : std::true_type {};
template <class Sig>
struct Stack<std::function<Sig>> {
  static std::function<Sig> Get(lua_State* L, int idx) {
    return MakeDelegate<Sig>(Stack<LuaFunctionPtr>::Get(L, idx));
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_isfunction(L, idx); }
};

}  // namespace lua
