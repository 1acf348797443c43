// Registers the script host's classes for the scripts:
// ZuFramework.LuaManager and ZuFramework.LuaFuncManager with the members the
// scripts use (and ZuLua.LuaState, what LuaManager's LuaState gives them).
//
//   lua::LuaState state;
//   ZuFramework::RegisterScriptLuaApi(state);
//   state.DoString("ZuFramework.LuaManager.Instance:CallFunction('main')");
#pragma once

#include "di/type_registry.h"

namespace lua {
class LuaState;
}

namespace ZuFramework {

void RegisterScriptLuaApi(lua::LuaState& state);
// Adds LuaManager, LuaFuncManager and the settings section AssetBundleSetting
// to the framework module of the registry.
void RegisterScriptTypes(di::TypeRegistry& registry);

}  // namespace ZuFramework
