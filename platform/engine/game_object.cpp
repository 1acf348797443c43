#include "engine/game_object.h"

#include <stdexcept>

#include "engine/engine.h"
#include "engine/guarded_call.h"

namespace engine {

using detail::Guarded;

namespace {

Engine& RequireEngine(const char* what) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw std::logic_error(std::string(what) + " needs a live engine");
  return *engine;
}

}  // namespace

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  return RequireEngine("GameObject::Create").CreateGameObject(std::move(name));
}

GameObject* GameObject::Find(std::string_view name) {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->Find(name) : nullptr;
}

std::vector<Component*> GameObject::components() const {
  std::vector<Component*> out;
  for (const auto& c : components_) {
    if (!c->IsDestroyed()) out.push_back(c.get());
  }
  return out;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Engine& engine = RequireEngine("AddComponent");
  if (!component) throw std::invalid_argument("AddComponent: no component");
  if (IsDestroyed() || dying_) throw std::logic_error("AddComponent on a destroyed scene object");
  if (component->gameObject_ != nullptr)
    throw std::invalid_argument("AddComponent: component already attached");
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  engine.RegisterComponent(raw);
  Handle<Component> alive(raw);
  Guarded([&] { raw->PostConstruct(); });
  if (alive && activeInHierarchy_) WakeAndEnable(raw);
  return raw;
}

void GameObject::WakeAndEnable(Component* c) {
  if (c->IsDestroyed() || c->dying_ || c == c->gameObject_->transform_) return;
  Handle<Component> alive(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    Guarded([&] { c->Awake(); });
    if (!alive) return;
  }
  if (c->enabled_ && !c->enabledCalled_ && c->gameObject_->activeInHierarchy_) {
    c->enabledCalled_ = true;
    Guarded([&] { c->OnEnable(); });
    if (!alive) return;
    if (!c->started_ && Engine::Current() != nullptr) Engine::Current()->QueueStart(c);
  }
}

void GameObject::Disable(Component* c) {
  if (c->IsDestroyed() || !c->enabledCalled_) return;
  c->enabledCalled_ = false;
  Guarded([&] { c->OnDisable(); });
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || IsDestroyed()) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::RefreshActive() {
  if (IsDestroyed() || dying_) return;
  Transform* parent = transform_ != nullptr ? transform_->parent() : nullptr;
  bool now = activeSelf_ && (parent == nullptr || parent->gameObject()->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Handle<GameObject> self(this);
  std::vector<Handle<Component>> snapshot;
  snapshot.reserve(components_.size());
  for (const auto& c : components_) snapshot.emplace_back(c.get());
  for (auto& c : snapshot) {
    if (!self || activeInHierarchy_ != now) return;  // a callback changed the state again
    if (!c) continue;
    if (now) {
      WakeAndEnable(c.Get());
    } else {
      Disable(c.Get());
    }
  }
  if (!self || transform_ == nullptr) return;
  std::vector<Handle<Transform>> children(transform_->children().begin(), transform_->children().end());
  for (auto& child : children) {
    if (child && child->gameObject() != nullptr) child->gameObject()->RefreshActive();
  }
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  Engine& engine = RequireEngine("Instantiate");
  if (original == nullptr || original->IsDestroyed())
    throw std::invalid_argument("Instantiate: no object to copy");

  // Copy the tree inactive first, so nothing wakes before every reference can
  // be pointed at the copy.
  std::vector<Transform*> sources;
  original->transform()->CollectSubtree(sources);
  CloneMap map;
  std::vector<GameObject*> copies;
  std::vector<std::pair<Component*, std::unique_ptr<Component>>> pendingComponents;
  try {
    for (Transform* source : sources) {
      const GameObject* from = source->gameObject();
      GameObject* copy = engine.CreateGameObject(from == original ? from->name() + "(Clone)" : from->name());
      copy->activeSelf_ = from->activeSelf_;
      copy->activeInHierarchy_ = false;
      copy->hidden_ = from->hidden_;
      map.Add(from, copy);
      map.Add(from->transform(), copy->transform());
      if (from != original) {
        Transform* parentCopy = map.Map(source->parent());
        copy->transform_->parent_ = parentCopy;
        parentCopy->children_.push_back(copy->transform_);
      }
      copies.push_back(copy);
      for (const auto& c : from->components_) {
        if (c->IsDestroyed() || c.get() == from->transform_) continue;
        std::unique_ptr<Component> clone = c->Clone();
        if (!clone) {
          Console::Warning("Instantiate: a component of \"" + from->name() +
                           "\" cannot be copied and is left out");
          continue;
        }
        map.Add(c.get(), clone.get());
        pendingComponents.emplace_back(copy->transform_, std::move(clone));
      }
    }
    for (auto& [at, clone] : pendingComponents) clone->RemapReferences(map);
  } catch (...) {
    // Nothing was attached or woken yet: drop the half-made copy and report.
    if (!copies.empty()) engine.DestroyGameObjectNow(copies.front());
    throw;
  }

  // Attach without waking, then place the root and wake down the tree.
  std::vector<Handle<Component>> attached;
  for (auto& [at, clone] : pendingComponents) {
    GameObject* owner = at->gameObject();
    Component* raw = clone.get();
    raw->gameObject_ = owner;
    owner->components_.push_back(std::move(clone));
    engine.RegisterComponent(raw);
    attached.emplace_back(raw);
  }
  for (auto& c : attached) {
    if (c) Guarded([&] { c->PostConstruct(); });
  }
  GameObject* root = copies.front();
  Handle<GameObject> rootHandle(root);
  if (parent != nullptr) {
    root->transform_->parent_ = parent;
    parent->children_.push_back(root->transform_);
  }
  // Each object's flag is its own; activation walks from the root down.
  for (GameObject* copy : copies) copy->activeInHierarchy_ = false;
  root->RefreshActive();
  return rootHandle.Get();
}

}  // namespace engine
