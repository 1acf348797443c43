/*
 * Tracks play state and elapsed game time for a particle system; no particles are simulated.
 */
#include "engine/particle_system.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace engine {

void ParticleSystem::Awake() {
  if (gameObject()->GetComponent<ParticleSystemRenderer>() == nullptr)
    gameObject()->AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::Play() {
  playing_ = true;
  time_ = 0;
}

void ParticleSystem::Stop() {
  playing_ = false;
}

void ParticleSystem::Update() {
  if (!playing_) return;
  time_ += Time::deltaTime();
  // Looping systems run until Stop. The time reached is kept until the next Play.
  if (!main_.loop && time_ >= main_.duration + main_.startLifetime) playing_ = false;
}

// Copies the settings only, so the copy starts stopped at time 0.
std::unique_ptr<Component> ParticleSystem::Clone() const {
  auto copy = std::make_unique<ParticleSystem>();
  copy->main_ = main_;
  copy->shape_ = shape_;
  return copy;
}

}  // namespace engine
