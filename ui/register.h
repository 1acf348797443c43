// The UI kit's registration (library zu_ui_kit): for the scripts the tween
// wrappers and the tween library's classes and enumerations (see
// ui/tween_lua_api.h), the page-snap helper, the gesture listener and the
// tabs (ui/widgets_lua_api.h); for templates and look-ups their component types.
//
//   ZuFramework::UIKit::RegisterTypes(registry);  // game/game_module.cpp, after the script host
//   ZuFramework::UIKit::RegisterLuaApi(state);    // game/lua_binder.cpp, after the script host
#pragma once

#include "di/type_registry.h"

namespace lua {
class LuaState;
}

namespace ZuFramework::UIKit {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::UIKit
