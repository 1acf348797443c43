// The script classes of the page-snap helper, the gesture listener, the tab
// group and the virtual list (library zu_ui_kit), and their component types
// for templates and look-ups by name ("Game.ScrollSnapHelper", "TabGroup",
// "VirtualList").
//
//   ZuFramework::UIKit::RegisterWidgetsLuaApi(state);      // from ui/register.cpp
//   ZuFramework::UIKit::RegisterWidgetTypes(registry);
#pragma once

#include "di/type_registry.h"

namespace lua {
class LuaState;
}

namespace ZuFramework::UIKit {

void RegisterWidgetsLuaApi(lua::LuaState& state);
void RegisterWidgetTypes(di::TypeRegistry& registry);

}  // namespace ZuFramework::UIKit
