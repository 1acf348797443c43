// The touch library's classes for the scripts: Touch.Finger, the finger
// objects the gesture bridges hand to Lua (docs/content.md lists the members).
//
//   touch::RegisterLuaApi(state);
#pragma once

namespace lua {
class LuaState;
}

namespace touch {

void RegisterLuaApi(lua::LuaState& state);

}  // namespace touch
