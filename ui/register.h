// The UI kit's registration (library zu_ui_kit): for the start-up scan and
// templates its component types and settings section (the page-snap helper,
// the gesture listener, the tabs, the virtual list, ExText, Italic, TextEffect,
// ZuTextEffectSetting, LocalizeText, the curve tweeners and authoring
// helpers); for the scripts the tween wrappers with the tween library's classes
// (ui/tween_lua_api.h), the widgets (ui/widgets_lua_api.h), the small widgets
// (ui/small_widgets_lua_api.h), the text effects (ui/text_effects_lua_api.h),
// the curve tweens with the tween shortcuts (ui/curve_tweens_lua_api.h), the
// rich text (ui/rich_text_lua_api.h) and the fonts and localized texts
// (ui/localization_lua_api.h).
//
//   ZuFramework::UIKit::RegisterTypes(registry);  // game/game_module.cpp, after the script host
//   ZuFramework::UIKit::RegisterLuaApi(state);    // game/lua_binder.cpp, after the script host
#pragma once

#include "di/type_registry.h"
#include "lua/lua_fwd.h"

namespace ZuFramework::UIKit {

void RegisterTypes(di::TypeRegistry& registry);
void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::UIKit
