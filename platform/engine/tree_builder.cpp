/*
 * Creation and waking are kept apart: AddObject and AddComponent write fields directly and record
 * what they made, while the tree counts as inactive. The callback passes then run over the
 * recorded components, and Finish attaches the root and activates it. Components are recorded as
 * handles because a callback may destroy some of them. At least one AddObject must come before
 * Finish, which takes the first object as the root.
 */
#include "engine/tree_builder.h"

#include "engine/engine.h"
#include "engine/guarded_call.h"
#include "engine/serialization_callback.h"

namespace engine::detail {

TreeBuilder::~TreeBuilder() {
  if (!finished_ && !objects_.empty()) {
    Handle<GameObject> root(objects_.front());
    if (root) engine_.DestroyGameObjectNow(root.Get());
  }
}

GameObject* TreeBuilder::AddObject(std::string name, GameObject* parent, bool activeSelf) {
  GameObject* object = engine_.CreateGameObject(std::move(name));
  object->activeSelf_ = activeSelf;
  object->activeInHierarchy_ = false;
  if (parent != nullptr) object->transform_->AttachUnchecked(parent->transform_);
  objects_.push_back(object);
  return object;
}

void TreeBuilder::SetPose(GameObject* object, Vector3 position, Quaternion rotation, Vector3 scale) {
  Transform* t = object->transform_;
  t->localPosition_ = position;
  t->localRotation_ = rotation;
  t->localScale_ = scale;
}

void TreeBuilder::SetFlags(GameObject* object, bool hidden, int layer, std::string tag) {
  object->hidden_ = hidden;
  object->layer_ = layer;
  object->tag_ = std::move(tag);
}

Component* TreeBuilder::AddComponent(GameObject* owner, std::unique_ptr<Component> component, bool enabled) {
  Component* raw = component.get();
  raw->gameObject_ = owner;
  raw->enabled_ = enabled;
  owner->components_.push_back(std::move(component));
  engine_.RegisterComponent(raw);
  components_.emplace_back(raw);
  return raw;
}

void TreeBuilder::RunAfterDeserialize() {
  for (const auto& c : components_) {
    // The cast of a null pointer gives null, so a component that is already destroyed is skipped
    // here too.
    if (auto* receiver = dynamic_cast<ISerializationCallbackReceiver*>(c.Get()))
      Guarded([&] { receiver->OnAfterDeserialize(); });
  }
  // Validation sees the whole copy with every stored form rebuilt.
  for (const auto& c : components_) {
    if (c) Guarded([&] { c->OnValidate(); });
  }
}

void TreeBuilder::RunPostConstruct() {
  for (auto& c : components_) {
    if (c) Guarded([&] { c->PostConstruct(); });
  }
}

GameObject* TreeBuilder::Finish(Transform* parent) {
  // Set before anything else, so from here on the destructor leaves the tree alone.
  finished_ = true;
  GameObject* root = objects_.front();
  Handle<GameObject> rootHandle(root);
  if (!rootHandle) return nullptr;
  if (parent != nullptr) root->transform_->AttachUnchecked(parent);
  // Each object's flag is its own; activation walks from the root down.
  for (GameObject* object : objects_) object->activeInHierarchy_ = false;
  root->RefreshActive();
  // Read through the handle again, since waking the tree may have destroyed the root.
  return rootHandle.Get();
}

}  // namespace engine::detail
