#include "ui/register.h"

#include "ui/tween_lua_api.h"

namespace ZuFramework::UIKit {

void RegisterLuaApi(lua::LuaState& state) {
  RegisterTweenLuaApi(state);
}

}  // namespace ZuFramework::UIKit
