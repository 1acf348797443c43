// What the service-platform kit adds to the program: its types for the
// type registry (module "com.zuvanti.tessel.core"), its script-facing
// classes under "Zuvanti.Tessel.Core", and its two load hooks.
//
//   Zuvanti::Tessel::Core::RegisterTypes(registry);      // game/game_module.cpp
//   Zuvanti::Tessel::Core::RegisterLuaApi(state);        // game/lua_binder.cpp
//   Zuvanti::Tessel::Core::RegisterLoadHooks(engine);    // the client, before Boot
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace engine {
class Engine;
}

namespace Zuvanti::Tessel::Core {

inline constexpr const char* kTesselModuleName = "com.zuvanti.tessel.core";

void RegisterTypes(di::TypeRegistry& registry);

// TesselContext, ZuPlugin and the types their members hand out.
void RegisterLuaApi(lua::LuaState& state);

// AsyncUtils::Install, then TesselContext::Install, at
// engine::LoadTiming::BeforeFirstScene.
void RegisterLoadHooks(engine::Engine& engine);

}  // namespace Zuvanti::Tessel::Core
