// The parts of engine::RegisterLuaApi, one file each. Internal to zu_engine_lua.
#pragma once

namespace lua {
class LuaState;
}

namespace engine::lua_api {

// Object, GameObject, Component, Transform, ObjectTemplate.
void RegisterObjects(lua::LuaState& state);
// Vector2, Vector3, Quaternion, Color, AnimationCurve, Random, WrapMode.
void RegisterValues(lua::LuaState& state);
// Time, Screen, Application and their enumeration tables.
void RegisterServices(lua::LuaState& state);
// Physics, Rigidbody, the colliders, Camera, SpriteRenderer, Animator.
void RegisterScene(lua::LuaState& state);

}  // namespace engine::lua_api
