// The UI kit's registration for the scripts (library zu_ui_kit): the tween
// wrappers and the tween library's classes and enumerations, see
// ui/tween_lua_api.h. The kit registers no types for the start-up scan yet.
//
//   ZuFramework::UIKit::RegisterLuaApi(state);  // game/lua_binder.cpp, after the script host
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework::UIKit {

void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::UIKit
