// The database library's registration: ZuDatabaseService (single, made at its
// first resolution, its logger injected) and the settings section
// ZuDatabaseSetting for the start-up scan, in the framework's module; and
// ZuFramework.ZuDatabaseService and ZuFramework.ZuDatabaseConnection for the scripts.
//
//   ZuFramework::Database::RegisterTypes(registry);   // game/game_module.cpp, after the script host
//   ZuFramework::Database::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Database {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Database
