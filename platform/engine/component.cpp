#include "engine/component.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "di/type_registry.h"
#include "engine/component_type.h"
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

// ---- Calls by name

namespace {

std::atomic<std::uint64_t> g_nextInvoke{0};

std::string TypeNameOf(const Component& c) {
  Engine* engine = Engine::Current();
  const di::TypeInfo* info = engine != nullptr ? RegisteredTypeOf(engine->types(), c) : nullptr;
  return info != nullptr ? info->fullName() : di::DemangledName(typeid(c));
}

}  // namespace

bool Component::HasMethod(std::string_view method) const {
  Engine* engine = Engine::Current();
  return engine != nullptr && FindMethodOf(engine->types(), *this, method) != nullptr;
}

void Component::CallMethod(std::string_view method, const MethodArgument& argument) {
  Engine* engine = Engine::Current();
  const ComponentType::MethodEntry* entry =
      engine != nullptr ? FindMethodOf(engine->types(), *this, method) : nullptr;
  if (entry == nullptr)
    throw std::invalid_argument(TypeNameOf(*this) + " has no method \"" + std::string(method) +
                                "\" callable by name");
  entry->call(*this, argument);
}

void Component::Invoke(std::string_view method, double seconds) {
  if (IsDestroyed()) return;
  if (!HasMethod(method)) {
    Console::Error("Invoke: " + TypeNameOf(*this) + " has no method \"" + std::string(method) +
                   "\" callable by name; nothing is scheduled");
    return;
  }
  std::uint64_t id = ++g_nextInvoke;
  // The routine's parameters live in its frame; it drops its own entry
  // before the call, so the method may Invoke itself again.
  auto delayed = [](Component* self, std::string name, double delay, std::uint64_t entry) -> Routine {
    co_await WaitForSeconds{delay};
    std::erase_if(self->invokes_, [entry](const InvokeEntry& e) { return e.id == entry; });
    self->CallMethod(name);
  };
  invokes_.push_back({std::string(method), id, {}});
  RoutineHandle handle = StartRoutine(delayed(this, std::string(method), seconds, id));
  for (auto& e : invokes_) {
    if (e.id == id) e.routine = handle;
  }
}

void Component::CancelInvoke(std::string_view method) {
  std::vector<InvokeEntry> dropped;
  std::erase_if(invokes_, [&](InvokeEntry& e) {
    if (e.name != method) return false;
    dropped.push_back(std::move(e));
    return true;
  });
  for (auto& e : dropped) StopRoutine(e.routine);
}

void Component::CancelInvoke() {
  auto dropped = std::move(invokes_);
  invokes_.clear();
  for (auto& e : dropped) StopRoutine(e.routine);
}

bool Component::IsInvoking(std::string_view method) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const InvokeEntry& e) { return e.name == method; });
}

bool Component::IsInvoking() const {
  return !invokes_.empty();
}

Object* CloneMap::Map(Object* original) const {
  auto it = pairs_.find(original);
  return it != pairs_.end() ? it->second : original;
}

void CloneMap::Add(const Object* original, Object* copy) {
  pairs_[original] = copy;
}

}  // namespace engine
