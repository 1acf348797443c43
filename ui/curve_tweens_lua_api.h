// The script classes of the curve tweens and the tween shortcuts (library
// zu_ui_kit): ZuFramework.Bezier, ZuFramework.BezierTweener,
// ZuFramework.NormalizedTweener and ZuFramework.ZuTweenKit, and the component
// types of the curve components and the authoring helpers for templates.
//
//   ZuFramework::UIKit::RegisterCurveTweensLuaApi(state);   // from ui/register.cpp
//   ZuFramework::UIKit::RegisterCurveTweenTypes(registry);
#pragma once

#include "di/type_registry.h"

namespace lua {
class LuaState;
}

namespace ZuFramework::UIKit {

void RegisterCurveTweensLuaApi(lua::LuaState& state);
void RegisterCurveTweenTypes(di::TypeRegistry& registry);

}  // namespace ZuFramework::UIKit
