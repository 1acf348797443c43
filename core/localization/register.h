// The localized-value library's registration: the component types
// LocalizationFloat, LocalizationVector2, LocalizationVector3 and
// LocalizationSprite in the framework module (their template fields), and
// for the scripts the first three without members of their own.
//
//   ZuFramework::Localization::RegisterTypes(registry);   // game/game_module.cpp, after the databases
//   ZuFramework::Localization::RegisterLuaApi(state);     // game/lua_binder.cpp
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::Localization {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Localization
