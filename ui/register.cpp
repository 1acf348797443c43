#include "ui/register.h"

#include "ui/tween_lua_api.h"
#include "ui/widgets_lua_api.h"

namespace ZuFramework::UIKit {

void RegisterTypes(di::TypeRegistry& registry) {
  RegisterWidgetTypes(registry);
}

void RegisterLuaApi(lua::LuaState& state) {
  RegisterTweenLuaApi(state);
  RegisterWidgetsLuaApi(state);
}

}  // namespace ZuFramework::UIKit
