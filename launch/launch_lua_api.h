// Registers the launch subsystem's script-facing classes with a Lua state:
// ZuFramework.ConfigFileLoader with the members the scripts use.
//
//   ZuFramework::RegisterLaunchLuaApi(state);
//   state.DoString("ZuFramework.ConfigFileLoader.Instance:LoadConfigs({'Items'}, true, onDone, onFile)");
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework {

void RegisterLaunchLuaApi(lua::LuaState& state);

}  // namespace ZuFramework
