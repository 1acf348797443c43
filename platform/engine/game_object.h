// Scene objects: a name, an active flag, a transform and components.
//
//   engine::GameObject* launch = engine::GameObject::Create("Launch");
//   auto* manager = launch->AddComponent<LaunchManager>();   // wakes inside the call
//   engine::GameObject* copy = engine::Instantiate(launch);
//   engine::GameObject* native = engine::GameObject::Find("Native");
//   auto* body = launch->GetComponentInChildren<Body>(/*includeInactive=*/true);
//   launch->SendMessage("OnNativeMessage", std::string("ready"));   // every component that declares it
//
// Scene objects belong to the current engine (engine::Engine::Current()),
// which must exist. Creating, changing and destroying them is main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/method_argument.h"
#include "engine/object.h"

namespace engine {

class Transform;
namespace detail {
class TreeBuilder;
}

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

  // Layer 0 .. 31 (std::invalid_argument otherwise) and tag ("Untagged" by default).
  int layer() const { return layer_; }
  void SetLayer(int layer);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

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

  // This object and its descendants, depth first, this object first. Objects
  // that are not active in the hierarchy are passed over unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    Component* found = FindInChildren(&Matches<T>, includeInactive);
    return found != nullptr ? dynamic_cast<T*>(found) : nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    return Cast<T>(CollectInChildren(&Matches<T>, includeInactive, false));
  }
  // This object, then its parent, and so on up to the root.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    auto found = CollectInParents(&Matches<T>, includeInactive, true);
    return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    return Cast<T>(CollectInParents(&Matches<T>, includeInactive, false));
  }

  // The same look-ups by type name, through the current engine's type
  // registry (docs/engine.md, "Component types"): a registered name finds
  // components of that type and of types derived from it. An unknown name
  // finds nothing.
  Component* GetComponent(std::string_view typeName) const;
  std::vector<Component*> GetComponents(std::string_view typeName) const;
  Component* GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;
  std::vector<Component*> GetComponentsInChildren(std::string_view typeName,
                                                  bool includeInactive = false) const;
  Component* GetComponentInParent(std::string_view typeName, bool includeInactive = false) const;
  std::vector<Component*> GetComponentsInParent(std::string_view typeName,
                                                bool includeInactive = false) const;
  // A new component of the registered type (docs/engine.md); null with an
  // error line for a name that is unknown or cannot be made.
  Component* AddComponent(std::string_view typeName);

  // Calls the method of that name on every component of this object whose
  // type declares it callable by name (docs/engine.md, "Calls by name"), in
  // order of addition, with the argument (none, or one value). Nothing on an
  // object that is not active in the hierarchy. A component whose call fails
  // (wrong argument, an exception) gets an error line; the others still get
  // the call. Returns how many components were called.
  std::size_t SendMessage(std::string_view method, MethodArgument argument = {});

  // Attaches an already constructed component as AddComponent does.
  Component* Attach(std::unique_ptr<Component> component);

 private:
  friend class Engine;
  friend class Transform;
  friend class detail::TreeBuilder;
  friend void DontDestroyOnLoad(Object* object);
  explicit GameObject(std::string name);
  // Recomputes activeInHierarchy from the parent and runs the callbacks.
  void RefreshActive();
  static void WakeAndEnable(Component* component);
  static void Disable(Component* component);

  using Matcher = bool (*)(const Component*, const void* context);
  template <class T>
  static bool Matches(const Component* c, const void*) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
  template <class T>
  static std::vector<T*> Cast(const std::vector<Component*>& found) {
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
    return out;
  }
  Component* FindInChildren(Matcher match, bool includeInactive, const void* context = nullptr) const;
  std::vector<Component*> CollectInChildren(Matcher match, bool includeInactive, bool firstOnly,
                                            const void* context = nullptr) const;
  std::vector<Component*> CollectInParents(Matcher match, bool includeInactive, bool firstOnly,
                                           const void* context = nullptr) const;

  Transform* transform_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool hidden_ = false;
  int layer_ = 0;
  std::string tag_ = "Untagged";
  std::vector<std::unique_ptr<Component>> components_;
};

// Copies the object with its children and components (each component copies
// itself through Component::Clone; references into the copied tree are
// pointed at the copy through Component::RemapReferences). Every copied
// object keeps its local pose, layer, tag, active and hidden flags. The copy's
// root is named "<name>(Clone)", placed under parent (or at the root) with the
// original's local placement, and wakes on creation when active.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

template <class T>
T* Component::GetComponent() const {
  return gameObject_ != nullptr ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine

#include "engine/transform.h"
