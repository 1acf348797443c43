#include "engine/component.h"

#include "engine/engine.h"
#include "engine/guarded_call.h"
#include "engine/routine_scheduler.h"

namespace engine {

Component::Component() : Object("") {}

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const {
  return gameObject_ != nullptr ? gameObject_->transform() : nullptr;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy() && !IsDestroyed();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (IsDestroyed() || gameObject_ == nullptr || !awoken_ || !gameObject_->activeInHierarchy()) return;
  Engine* engine = Engine::Current();
  if (enabled) {
    if (!enabledCalled_) {
      enabledCalled_ = true;
      detail::Guarded([&] { OnEnable(); });
      if (engine != nullptr && !started_) engine->QueueStart(this);
    }
  } else if (enabledCalled_) {
    enabledCalled_ = false;
    detail::Guarded([&] { OnDisable(); });
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw std::logic_error("StartRoutine needs a live engine");
  if (IsDestroyed()) throw std::logic_error("StartRoutine on a destroyed component");
  return engine->routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) {
  Engine* engine = Engine::Current();
  if (engine == nullptr || !routine) return;
  if (routine.state()->owner != this) return;
  engine->routines().Stop(routine.state());
}

void Component::StopAllRoutines() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) return;
  auto routines = routines_;
  for (auto& state : routines) engine->routines().Stop(state);
}

Object* CloneMap::Map(Object* original) const {
  auto it = pairs_.find(original);
  return it != pairs_.end() ? it->second : original;
}

void CloneMap::Add(const Object* original, Object* copy) {
  pairs_[original] = copy;
}

}  // namespace engine
