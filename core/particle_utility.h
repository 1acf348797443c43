// The few particle-system settings the scripts change, on a target that is a
// scene object carrying a particle system or the particle component itself
// (any other component is no target: the look-up does not hop to its
// object). A target without a system changes nothing and reads false or 0.
//
//   ParticleUtility::SetParticleScaleX(go, 2);       // the emission shape's x; y and z kept
//   ParticleUtility::GetDuration(someTransform);     // 0: a transform is no target
//
// Main thread only.
#pragma once

#include "engine/material.h"
#include "engine/object.h"
#include "engine/particle_system.h"
#include "lua/lua_fwd.h"

namespace ZuFramework {

class ParticleUtility {
 public:
  // Null for a missing or destroyed target, for a scene object without one,
  // and for any component other than the system (renderer) itself.
  static engine::ParticleSystem* GetParticle(engine::Object* target);
  static engine::ParticleSystemRenderer* GetParticleRenderer(engine::Object* target);

  static void SetParticleColor(engine::Object* target, float r, float g, float b, float a);
  static void SetParticleScale(engine::Object* target, float x, float y, float z);
  static void SetParticleScaleX(engine::Object* target, float x);
  static void SetParticleScaleY(engine::Object* target, float y);
  static bool GetLoop(engine::Object* target);
  static void SetLoop(engine::Object* target, bool loop);
  static float GetDuration(engine::Object* target);
  static void SetDuration(engine::Object* target, float seconds);
  static void SetRenderMaterial(engine::Object* target, engine::MaterialPtr material);
  static void SetTrailRenderMaterial(engine::Object* target, engine::MaterialPtr material);
};

// Registers ZuFramework.ParticleUtility (static members and an empty instance).
void RegisterParticleUtilityLuaApi(lua::LuaState& state);

}  // namespace ZuFramework
