// Base of everything attached to a scene object, with the lifecycle
// callbacks the engine calls and the routines that run on it.
//
//   class Spinner : public engine::Component {
//    public:
//     void Update() override { angle += speed * engine::Time::deltaTime(); }
//     std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
//     float angle = 0, speed = 90;
//   };
//   auto* s = gameObject->AddComponent<Spinner>();
//
// Order of callbacks: PostConstruct (inside AddComponent, right after the
// constructor), Awake (inside AddComponent on an active object, else at the
// object's first activation), OnEnable, Start (in the next frame, before the
// component's first Update), FixedUpdate / Update / LateUpdate every frame
// while enabled and active, OnDisable, OnDestroy (only for a component that
// woke). Components are called in the order they were added. An exception
// escaping a callback is written to the console and the frame goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/method_argument.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class CloneMap;
namespace detail {
class TreeBuilder;
}

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  // The component's own switch; Update and friends run only while it is on
  // and its scene object is active in the hierarchy.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Woken (Awake ran) / started (Start ran).
  bool hasAwoken() const { return awoken_; }
  bool hasStarted() const { return started_; }

  template <class T>
  T* GetComponent() const;

  // Runs the routine's first step inside this call; later steps follow the
  // frame loop. The routine ends when this component is destroyed.
  RoutineHandle StartRoutine(Routine routine);
  // Ends a routine of this component; an empty or ended handle is ignored.
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // Calls by method name (docs/engine.md, "Calls by name"): the component's
  // type declares which of its methods can be called so.
  // Calls the method `seconds` of game time from now (at the first routine
  // time check after that). A name the type does not declare gets an error
  // line and nothing is scheduled. Dropped when the component is destroyed.
  void Invoke(std::string_view method, double seconds);
  // Drops the pending delayed calls of that method / of every method.
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;
  bool IsInvoking() const;
  // Calls the declared method now. Throws std::invalid_argument when the type
  // does not declare it or the argument does not fit its parameter; the
  // method's own exceptions pass on.
  void CallMethod(std::string_view method, const MethodArgument& argument = {});
  // Whether the type declares the method callable by name.
  bool HasMethod(std::string_view method) const;

  // Run by AddComponent before the component is attached: a type that needs
  // other components on its object adds them here (see RequireComponent in
  // engine/component_lookup.h), so they come before it in component order.
  virtual void AddRequiredComponents(GameObject& /*object*/) {}

  // Hook run right after construction, before Awake, on every component that
  // AddComponent or Instantiate makes. Frameworks that need a constructor
  // which dispatches to the concrete class run that step here.
  virtual void PostConstruct() {}

  // The authoring tool's "settings validated" callback: a component derives
  // working state from its fields here (a shared property block filled from
  // the outline settings). Instantiate runs it on every copied component once
  // its fields are in and after OnAfterDeserialize, before Awake; code that
  // changes fields later calls it again. A throwing one is written to the
  // console and the copy goes on.
  virtual void OnValidate() {}

  // Lifecycle callbacks, called by the engine; the base does nothing.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // After Transform::SetParent gave this object, or one of its parents, a new
  // parent: on every component that woke, the moved object's first, then
  // down its children depth first.
  virtual void OnTransformParentChanged() {}

  // How the component copies itself for Instantiate: a new component with
  // the same field values, not yet attached. The default (nullptr) means the
  // type cannot be copied; Instantiate then leaves it out with a warning.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on a copy once the whole tree has been copied: point handles that
  // referred into the original tree at the copy (see CloneMap).
  virtual void RemapReferences(const CloneMap& /*map*/) {}

 protected:
  // A copy has the original's field values and enabled flag, and no scene
  // object, lifecycle state or routines of its own.
  Component(const Component& other);

  template <class T>
  static std::unique_ptr<Component> CloneOf(const T& self) {
    return std::make_unique<T>(self);
  }

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;
  friend class detail::TreeBuilder;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool startQueued_ = false;
  std::uint64_t order_ = 0;  // position in the engine's order of addition
  std::size_t slot_ = 0;     // index in the engine's component list
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
  struct InvokeEntry {
    std::string name;
    std::uint64_t id = 0;
    RoutineHandle routine;
  };
  std::vector<InvokeEntry> invokes_;  // pending delayed calls
};

// Maps objects of an original tree to their copies during Instantiate. An
// exception from Clone or RemapReferences makes Instantiate drop the
// half-made copy and pass the exception on.
class CloneMap {
 public:
  // The copy of the object when it lies in the copied tree, else the object.
  Object* Map(Object* original) const;

  template <class T>
  T* Map(T* original) const {
    return static_cast<T*>(Map(static_cast<Object*>(original)));
  }
  template <class T>
  Handle<T> Map(const Handle<T>& original) const {
    return Handle<T>(Map(original.Get()));
  }

  void Add(const Object* original, Object* copy);

 private:
  std::unordered_map<const Object*, Object*> pairs_;
};

}  // namespace engine

// GameObject needs Component complete; Component::GetComponent is defined there.
#include "engine/game_object.h"
