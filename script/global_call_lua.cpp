/*
 * Each call looks the running LuaManager up afresh through Host, which throws when there is none,
 * so this code keeps no pointer that could outlive the manager.
 */
#include "script/global_call_lua.h"

#include <stdexcept>
#include <string>

#include "lua/stack.h"
#include "script/lua_manager.h"
#include "tasks/main_thread_check.h"

namespace Zuvanti::Pgame {

namespace {

ZuFramework::LuaManager& Host() {
  ZuFramework::LuaManager* host = ZuFramework::LuaManager::Instance();
  if (host == nullptr) throw std::logic_error("GlobalCallLua needs a running LuaManager");
  return *host;
}

}  // namespace

GlobalCallLua::GlobalCallLua() {
  DoRequire();
}

void GlobalCallLua::DoRequire() {
  ZU_DCHECK_MAIN_THREAD();
  Host().DoLuaRequire(kGlobalFuncsModule);
}

std::int32_t GlobalCallLua::GetCurMapID() const {
  ZU_DCHECK_MAIN_THREAD();
  lua::LuaFunctionPtr func = Host().GetFunction(kCurMapIdFunction);
  if (!func) throw std::runtime_error(std::string("Lua function not found: ") + kCurMapIdFunction);
  lua::LuaResults results = func->CallRaw();
  // Results are numbered from 1. The count is tested first, so that the type is not asked of a
  // result that is not there.
  if (results.count() == 0 || results.type(1) == LUA_TNIL) return 0;
  // The first result as a number (Lua's own conversion parses numeric text),
  // rounded to the nearest integer, halves to even.
  return lua::RoundHalfEven<std::int32_t>(results.Get<double>(1));
}

lua::LuaFunctionPtr GlobalCallLua::GetLuaFunc(std::string_view name) const {
  ZU_DCHECK_MAIN_THREAD();
  return Host().GetFunction(name);
}

void GlobalCallLua::CallLuaFunc(std::string_view name) const {
  ZU_DCHECK_MAIN_THREAD();
  Host().CallFunction(name);
}

}  // namespace Zuvanti::Pgame
