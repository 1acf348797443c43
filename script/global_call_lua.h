// GlobalCallLua: the process-wide helper through which host code reaches the
// scripts' global helper functions. Making it requires the Lua module
// "Game/Core/GlobalFuncs" (which defines "createInstance", "getCurMapID", ...).
//
//   auto g = Zuvanti::Pgame::GlobalCallLua::Instance();   // requires the module on first use
//   int map = g->GetCurMapID();                            // "getCurMapID"()'s first result, 0 for none
//   lua::LuaFunctionPtr create = g->GetLuaFunc("createInstance");
//
// Errors of the require and of the called globals go on to the caller. Main
// thread only; needs a running LuaManager.
#pragma once

#include <cstdint>
#include <string_view>

#include "lua/lua_ref.h"
#include "script/singleton.h"

namespace Zuvanti::Pgame {

class GlobalCallLua : public ZuFramework::Singleton<GlobalCallLua> {
 public:
  static constexpr const char* kGlobalFuncsModule = "Game/Core/GlobalFuncs";
  static constexpr const char* kCurMapIdFunction = "getCurMapID";

  // Registers as the instance unless one exists (then the base logs the
  // singleton error), and requires the module either way.
  GlobalCallLua();

  // "getCurMapID" called without arguments; its first result rounded half to
  // even (a numeric text is parsed), 0 when it returns nothing. A missing
  // global is a std::runtime_error, a Lua error a lua::LuaException.
  std::int32_t GetCurMapID() const;
  // LuaManager::GetFunction: none for an unknown name.
  lua::LuaFunctionPtr GetLuaFunc(std::string_view name) const;
  // LuaManager::CallFunction without arguments; an unknown name is no call.
  void CallLuaFunc(std::string_view name) const;
  // Requires "Game/Core/GlobalFuncs" again.
  static void DoRequire();
};

}  // namespace Zuvanti::Pgame
