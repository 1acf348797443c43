// Registers the engine's classes for the scripts under the namespace path
// "Engine": Object, GameObject, Component, Transform, ObjectTemplate, Time,
// Screen, Application, Random, AnimationCurve, the math helpers Vector2,
// Vector3, Quaternion, Color, Physics, Rigidbody, the colliders, Camera,
// SpriteRenderer, Animator, and the enumeration tables. docs/content.md
// lists every member.
//
//   lua::LuaState state;
//   engine::RegisterLuaApi(state);
//   state.DoString("local go = Engine.GameObject.Find('Launch'); go.transform.position = Vector3(0, 1, 0)");
#pragma once

#include "lua/lua_fwd.h"

namespace engine {

void RegisterLuaApi(lua::LuaState& state);

}  // namespace engine
