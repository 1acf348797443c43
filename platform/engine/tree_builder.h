// Builds a tree of scene objects for Instantiate (of an object or of a
// template): objects made inactive, components attached without waking, then
// the construction step of every component, then the finished tree placed
// and woken from its root down. Internal to the engine.
//
//   detail::TreeBuilder build(engine);
//   GameObject* root = build.AddObject("Shop(Clone)", nullptr, true);
//   build.AddComponent(root, std::make_unique<Spinner>(), true);
//   build.RunPostConstruct();
//   return build.Finish(parent);          // destroyed by the builder if never finished
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/quaternion.h"
#include "engine/vector.h"

namespace engine {

class Component;
class Engine;
class GameObject;
class Transform;

namespace detail {

class TreeBuilder {
 public:
  explicit TreeBuilder(Engine& engine) : engine_(engine) {}
  // Destroys the tree when Finish was never reached (nothing of it woke).
  ~TreeBuilder();
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  // The first object added is the root; later ones go under a parent of the tree.
  GameObject* AddObject(std::string name, GameObject* parent, bool activeSelf);
  void SetPose(GameObject* object, Vector3 localPosition, Quaternion localRotation, Vector3 localScale);
  void SetFlags(GameObject* object, bool hidden, int layer, std::string tag);
  // Attaches without waking; the component keeps `enabled`.
  Component* AddComponent(GameObject* owner, std::unique_ptr<Component> component, bool enabled);
  // Each added component's PostConstruct (guarded), in order of addition.
  void RunPostConstruct();
  // OnAfterDeserialize (guarded) of each added component that receives the
  // serialisation callbacks, in order of addition: once its fields are in;
  // then OnValidate (guarded) of every added component, in the same order.
  void RunAfterDeserialize();
  // Places the root under parent (null: the scene's root) keeping its local
  // pose, then wakes the tree; returns the root (null if a callback destroyed it).
  GameObject* Finish(Transform* parent);

  const std::vector<GameObject*>& objects() const { return objects_; }

 private:
  Engine& engine_;
  std::vector<GameObject*> objects_;
  std::vector<Handle<Component>> components_;
  bool finished_ = false;
};

}  // namespace detail
}  // namespace engine
