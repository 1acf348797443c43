// Scene objects: a name, an active flag, a transform and components.
//
//   engine::GameObject* launch = engine::GameObject::Create("Launch");
//   auto* manager = launch->AddComponent<LaunchManager>();   // wakes inside the call
//   engine::GameObject* copy = engine::Instantiate(launch);
//   engine::GameObject* native = engine::GameObject::Find("Native");
//
// Scene objects belong to the current engine (engine::Engine::Current()),
// which must exist. Creating, changing and destroying them is main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {

class Transform;

class GameObject final : public Object {
 public:
  // A new active root object in the current engine's scene.
  static GameObject* Create(std::string name = "GameObject");
  // The first active object (in order of creation) with this name, or null.
  static GameObject* Find(std::string_view name);

  ~GameObject() override;

  Transform* transform() const { return transform_; }

  // The object's own flag, and whether it and all its parents are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation wakes components that never woke and enables the enabled
  // ones, down the hierarchy; deactivation disables them.
  void SetActive(bool active);

  // Kept across scene loads (set on the root by DontDestroyOnLoad).
  bool persistent() const { return persistent_; }
  // A mark for tools and listings (an engine's "hide in hierarchy, do not
  // save"); the engine treats hidden objects like any other.
  bool hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  // Constructs T, attaches it, runs its PostConstruct, then (on an object
  // active in the hierarchy) Awake and, when enabled, OnEnable inside this call.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  // The first live component that is a T (or derives from T), in order of addition.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Every live component, the transform first.
  std::vector<Component*> components() const;

  // Attaches an already constructed component as AddComponent does.
  Component* Attach(std::unique_ptr<Component> component);

 private:
  friend class Engine;
  friend class Transform;
  friend GameObject* Instantiate(const GameObject* original, Transform* parent);
  friend void DontDestroyOnLoad(Object* object);
  explicit GameObject(std::string name);
  // Recomputes activeInHierarchy from the parent and runs the callbacks.
  void RefreshActive();
  static void WakeAndEnable(Component* component);
  static void Disable(Component* component);

  Transform* transform_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool hidden_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

// Copies the object with its children and components (each component copies
// itself through Component::Clone; references into the copied tree are
// pointed at the copy through Component::RemapReferences). The copy's root is
// named "<name>(Clone)", placed under parent (or at the root), and wakes on
// creation when active.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

template <class T>
T* Component::GetComponent() const {
  return gameObject_ != nullptr ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine

#include "engine/transform.h"
