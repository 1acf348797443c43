#include "core/particle_utility.h"

#include "engine/game_object.h"
#include "lua/class_builder.h"

namespace ZuFramework {

namespace {

template <class C>
C* Lookup(engine::Object* target) {
  if (target == nullptr || target->IsDestroyed()) return nullptr;
  if (auto* itself = dynamic_cast<C*>(target)) return itself;
  if (auto* object = dynamic_cast<engine::GameObject*>(target)) return object->GetComponent<C>();
  return nullptr;
}

}  // namespace

engine::ParticleSystem* ParticleUtility::GetParticle(engine::Object* target) {
  return Lookup<engine::ParticleSystem>(target);
}

engine::ParticleSystemRenderer* ParticleUtility::GetParticleRenderer(engine::Object* target) {
  return Lookup<engine::ParticleSystemRenderer>(target);
}

void ParticleUtility::SetParticleColor(engine::Object* target, float r, float g, float b, float a) {
  if (auto* ps = GetParticle(target)) ps->main().startColor = engine::Color{r, g, b, a};
}

void ParticleUtility::SetParticleScale(engine::Object* target, float x, float y, float z) {
  if (auto* ps = GetParticle(target)) ps->shape().scale = {x, y, z};
}

void ParticleUtility::SetParticleScaleX(engine::Object* target, float x) {
  if (auto* ps = GetParticle(target)) ps->shape().scale.x = x;
}

void ParticleUtility::SetParticleScaleY(engine::Object* target, float y) {
  if (auto* ps = GetParticle(target)) ps->shape().scale.y = y;
}

bool ParticleUtility::GetLoop(engine::Object* target) {
  auto* ps = GetParticle(target);
  return ps != nullptr && ps->main().loop;
}

void ParticleUtility::SetLoop(engine::Object* target, bool loop) {
  if (auto* ps = GetParticle(target)) ps->main().loop = loop;
}

float ParticleUtility::GetDuration(engine::Object* target) {
  auto* ps = GetParticle(target);
  return ps != nullptr ? ps->main().duration : 0.0f;
}

void ParticleUtility::SetDuration(engine::Object* target, float seconds) {
  if (auto* ps = GetParticle(target)) ps->main().duration = seconds;
}

void ParticleUtility::SetRenderMaterial(engine::Object* target, engine::MaterialPtr material) {
  if (auto* r = GetParticleRenderer(target)) r->SetMaterial(std::move(material));
}

void ParticleUtility::SetTrailRenderMaterial(engine::Object* target, engine::MaterialPtr material) {
  if (auto* r = GetParticleRenderer(target)) r->SetTrailMaterial(std::move(material));
}

void RegisterParticleUtilityLuaApi(lua::LuaState& state) {
  using P = ParticleUtility;
  lua::ClassBuilder<P>(state, "ZuFramework.ParticleUtility")
      .Constructor<>()
      .StaticMethod("SetParticleColor", &P::SetParticleColor)
      .StaticMethod("SetParticleScale", &P::SetParticleScale)
      .StaticMethod("SetParticleScaleX", &P::SetParticleScaleX)
      .StaticMethod("SetParticleScaleY", &P::SetParticleScaleY)
      .StaticMethod("GetLoop", &P::GetLoop)
      .StaticMethod("SetLoop", &P::SetLoop)
      .StaticMethod("GetDuration", &P::GetDuration)
      .StaticMethod("SetDuration", &P::SetDuration)
      .StaticMethod("SetRenderMaterial", &P::SetRenderMaterial)
      .StaticMethod("SetTrailRenderMaterial", &P::SetTrailRenderMaterial);
}

}  // namespace ZuFramework
