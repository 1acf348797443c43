// Registers the framework's script-facing classes with a Lua state:
// ZuFramework.ZuComponent and ZuFramework.ZuManager (the members of Engine.Component),
// ZuFramework.ZuLoggerInterface, ZuFramework.ZuPluginManager and
// ZuFramework.ZuPluginBase with the members the scripts use.
//
//   lua::LuaState state;
//   ZuFramework::RegisterLuaApi(state);
//   state.DoString("ZuFramework.ZuLoggerInterface.Log(2, 'hi')");
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework {

void RegisterLuaApi(lua::LuaState& state);

}  // namespace ZuFramework
