// The game scene components' registration: the dice parts as component types
// in the framework module (templates make them by name), and the spawn
// points and their snapshot for the scripts (ZuFramework.DiceSpawnPoint,
// ZuFramework.DiceSpawnPointParam).
//
//   ZuFramework::Scene::RegisterTypes(registry);   // game/game_module.cpp, after the game-server connection
//   ZuFramework::Scene::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Scene {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Scene
