// The touch library's classes for the scripts: Touch.Finger, the finger
// objects the gesture bridges hand to Lua (docs/content.md lists the members).
//
//   touch::RegisterLuaApi(state);
#pragma once

#include "lua/lua_fwd.h"

namespace touch {

void RegisterLuaApi(lua::LuaState& state);

}  // namespace touch
