// Registers the Lua-bound behaviours, view descriptors, pools and the list
// adapter: their component types for the start-up scan and templates, and
// their classes for the scripts (docs/content.md lists every member).
//
//   RegisterBehaviourTypes(registry.Module(Core::kModuleName));   // from Script::RegisterTypes
//   RegisterBehaviourLuaApi(state);                                // from Script::RegisterLuaApi
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework {

void RegisterBehaviourTypes(di::ModuleInfo& module);
void RegisterBehaviourLuaApi(lua::LuaState& state);

}  // namespace ZuFramework
