// Registers the script-facing members of the build settings and the device
// facts with a Lua state: ZuFramework.GameSettings and ZuFramework.DeviceInfo.
//
//   lua::LuaState state;
//   ZuFramework::RegisterUtilitiesLuaApi(state);
//   state.DoString("print(ZuFramework.GameSettings.IsRelease, ZuFramework.DeviceInfo.GetDeviceType())");
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework {

void RegisterUtilitiesLuaApi(lua::LuaState& state);

}  // namespace ZuFramework
