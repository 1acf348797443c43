// Registers ZuFramework.Utility for the scripts: the framework core's
// helpers with Lua functions wrapped through LuaFunctionHelper (a missing
// one skipped, an error in it logged) and result tables made by
// LuaManager.NewTable. The address and colour parsers register with their
// own subsystems.
//
//   RegisterUtilityLuaApi(state);   // from RegisterScriptLuaApi
//   -- Lua: ZuFramework.Utility.PlayParticles(go, function() print("done") end)
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework {

void RegisterUtilityLuaApi(lua::LuaState& state);

}  // namespace ZuFramework
