// The script classes of the small widgets (library zu_ui_kit) and their
// component types for templates and look-ups by name: AnimationEventStub,
// ButtonGroup, EditorInputField, EmptyForRaycast, FPSDisplayer,
// InnerScrollRect, Keyboard, TemplatePlaceHolder, RenderQueue, SetNativeSize,
// SizeDeltaProgress and SkewImage (all "ZuFramework.<name>").
//
//   ZuFramework::UIKit::RegisterSmallWidgetsLuaApi(state);   // from ui/register.cpp
//   ZuFramework::UIKit::RegisterSmallWidgetTypes(registry);
#pragma once

#include "di/type_registry.h"

namespace lua {
class LuaState;
}

namespace ZuFramework::UIKit {

void RegisterSmallWidgetsLuaApi(lua::LuaState& state);
void RegisterSmallWidgetTypes(di::TypeRegistry& registry);

}  // namespace ZuFramework::UIKit
