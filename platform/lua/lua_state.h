// A LuaJIT state with the binding on it.
//
//   lua::LuaState state;                         // standard libraries, require via FileSource
//   lua::ClassBuilder<Foo>(state, "ZuFramework.Foo").Method("Run", &Foo::Run);
//   state.Start();                               // runs the base script "ZuLua/base.lua"
//   state.DoFile("ZuMain/zu_main.lua");
//   if (auto main = state.GetFunction("main")) main->Call();
//   state.Collect();                             // one full garbage collection
//   state.Dispose();                             // also done by the destructor
//
// require reads modules through the process-wide FileSource only ("a.b" is
// asked for as "a/b.lua"); Lua's own path and C-path searchers are removed,
// so nothing is loaded from disk behind it. Preloads (package.preload) still
// come first. Errors of DoFile, DoString and Require are LuaException.
// Main thread only: the thread that made the state.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lua/binding.h"
#include "lua/lua_ref.h"

namespace lua {

class LuaState {
 public:
  static constexpr const char* kBaseScript = "ZuLua/base.lua";

  LuaState();
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // The state that L (or a coroutine of it) belongs to; null when not ours.
  static LuaState* From(lua_State* L);

  // Starts the binding's scripts: runs the base script through the file
  // source. Classes may be registered before or after.
  void Start();
  bool started() const { return started_; }
  // Closes the state; references read as released from then on.
  void Dispose();
  bool disposed() const { return core_->L == nullptr; }
  // One full garbage-collection cycle.
  void Collect();

  // The raw state; null once disposed.
  lua_State* L() const { return core_->L; }
  const std::shared_ptr<detail::StateCore>& core() const { return core_; }

  // Runs the named file, read through the file source.
  void DoFile(std::string_view name);
  void DoString(std::string_view chunk, std::string_view chunkName = "=(host)");
  // Calls require(module); its first result, or none.
  LuaTablePtr Require(std::string_view module);

  // A C function as a global (a dotted path creates the tables on the way).
  // It runs through the binding's thunk, as class members do: a C++
  // exception it throws becomes a Lua error with its message; Lua errors it
  // raises (luaL_error, luaL_check*) pass unchanged.
  void RegisterGlobal(std::string_view path, lua_CFunction function);
  // package.preload[name] = opener: loaded by the first require of name.
  void RegisterPreload(std::string_view name, lua_CFunction opener);
  // Sets the global (dotted) path to the value on top of the stack, popped.
  void SetGlobalFromTop(std::string_view path);

  // A dotted global path ("Game.Util.run"). A missing name or a value of
  // another type gives none and writes a warning to the engine console.
  LuaFunctionPtr GetFunction(std::string_view path) const;
  LuaTablePtr GetTable(std::string_view path) const;
  // Pushes the value at the dotted path (nil when missing); no logging.
  void PushGlobal(std::string_view path) const;
  // A new empty table.
  LuaTablePtr NewTable(int arraySize = 0, int hashSize = 0) const;

 private:
  void CheckOpen() const;
  // The value at the path as a reference, when it has the Lua type `type`.
  template <class Ref>
  std::shared_ptr<Ref> GetGlobal(std::string_view path, int type, const char* what) const;

  std::shared_ptr<detail::StateCore> core_;
  bool started_ = false;
};

}  // namespace lua
