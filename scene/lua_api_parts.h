// The parts of zu_scene's script registration (scene/register.h), one per
// area; register_lua_api.cpp calls them.
#pragma once

namespace lua {
class LuaState;
}

namespace ZuFramework::Scene {

void RegisterMapLuaApi(lua::LuaState& state);
void RegisterStoryLuaApi(lua::LuaState& state);
void RegisterKitLuaApi(lua::LuaState& state);
void RegisterDiceLuaApi(lua::LuaState& state);
void RegisterEffectsLuaApi(lua::LuaState& state);
void RegisterBridgesLuaApi(lua::LuaState& state);

}  // namespace ZuFramework::Scene
