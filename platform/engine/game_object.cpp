/*
 * Runs the life of scene objects: creating them, attaching components, switching them on and off,
 * copying trees, and finding or calling components by type or name. A component enters through
 * Attach, which passes it to WakeAndEnable when the object is active; later changes of the flag go
 * through RefreshActive, first over the components and then down the children. Flags on each
 * component keep its callbacks paired. Since callbacks may destroy or change objects, the code
 * that runs them holds Handles and tests them again afterwards.
 */
#include "engine/game_object.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "di/type_registry.h"
#include "engine/component_type.h"
#include "engine/engine.h"
#include "engine/guarded_call.h"
#include "engine/serialization_callback.h"
#include "engine/tree_builder.h"
#include "tasks/main_thread_check.h"

namespace engine {

using detail::Guarded;

namespace {

// For operations that cannot go on without an engine; look-ups such as Find test for one
// themselves and answer null.
Engine& RequireEngine(const char* what) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw std::logic_error(std::string(what) + " needs a live engine");
  return *engine;
}

}  // namespace

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  ZU_DCHECK_MAIN_THREAD();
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

// Ownership passes to components_, and the returned pointer is only borrowed. The object link,
// list entry and registration are in place before PostConstruct, so that callback can already use
// its object.
Component* GameObject::Attach(std::unique_ptr<Component> component) {
  ZU_DCHECK_MAIN_THREAD();
  Engine& engine = RequireEngine("AddComponent");
  if (!component) throw std::invalid_argument("AddComponent: no component");
  if (IsDestroyed() || dying_) throw std::logic_error("AddComponent on a destroyed scene object");
  if (component->gameObject_ != nullptr)
    throw std::invalid_argument("AddComponent: component already attached");
  component->AddRequiredComponents(*this);
  // Tested again because AddRequiredComponents may attach components whose callbacks destroy this
  // object.
  if (IsDestroyed() || dying_) throw std::logic_error("AddComponent on a destroyed scene object");
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  engine.RegisterComponent(raw);
  // Turns null if PostConstruct destroys the component, which must then not be woken. On an
  // inactive object, waking waits for RefreshActive.
  Handle<Component> alive(raw);
  Guarded([&] { raw->PostConstruct(); });
  if (alive && activeInHierarchy_) WakeAndEnable(raw);
  return raw;
}

// Takes a component as far as its state allows: Awake once in its life, OnEnable when it and its
// object are on, then the start queue if it never started. Each flag is set before its callback,
// so a callback that leads back here cannot repeat the step. The transform gets none of these
// calls.
void GameObject::WakeAndEnable(Component* c) {
  if (c->IsDestroyed() || c->dying_ || c == c->gameObject_->transform_) return;
  Handle<Component> alive(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    Guarded([&] { c->Awake(); });
    if (!alive) return;
  }
  // Awake may have switched the object off, so the flags are read afresh. In that case Disable
  // found enabledCalled_ false and did nothing, and OnEnable is skipped here to match.
  if (c->enabled_ && !c->enabledCalled_ && c->gameObject_->activeInHierarchy_) {
    c->enabledCalled_ = true;
    Guarded([&] { c->OnEnable(); });
    if (!alive) return;
    if (!c->started_ && Engine::Current() != nullptr) Engine::Current()->QueueStart(c);
  }
}

void GameObject::Disable(Component* c) {
  if (c->IsDestroyed() || !c->enabledCalled_) return;
  // Cleared before the callback, so a nested Disable cannot run OnDisable twice and a later
  // activation can call OnEnable again.
  c->enabledCalled_ = false;
  Guarded([&] { c->OnDisable(); });
}

void GameObject::SetActive(bool active) {
  ZU_DCHECK_MAIN_THREAD();
  if (activeSelf_ == active || IsDestroyed()) return;
  activeSelf_ = active;
  RefreshActive();
}

// Reads the parent's effective flag, so a parent has to be updated before its children, as the
// recursion does. An unchanged result ends the walk: a child with activeSelf_ false stays at false
// when its parent is activated, and its subtree is left alone.
void GameObject::RefreshActive() {
  if (IsDestroyed() || dying_) return;
  Transform* parent = transform_ != nullptr ? transform_->parent() : nullptr;
  bool now = activeSelf_ && (parent == nullptr || parent->gameObject()->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Handle<GameObject> self(this);
  // Callbacks may add components and reallocate components_, which would break a direct loop. A
  // component added meanwhile is woken by Attach, since activeInHierarchy_ is already set.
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

// Works in passes over the whole tree: clone, remap, attach, run the callbacks, finish. Remapping
// waits until the map is full, because a component on the root may refer to one on the last child.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
  ZU_DCHECK_MAIN_THREAD();
  Engine& engine = RequireEngine("Instantiate");
  if (original == nullptr || original->IsDestroyed())
    throw std::invalid_argument("Instantiate: no object to copy");

  // Copy the tree inactive first, so nothing wakes before every reference can
  // be pointed at the copy. The builder drops the half-made copy on a throw.
  std::vector<Transform*> sources;
  original->transform()->CollectSubtree(sources);
  detail::TreeBuilder build(engine);
  CloneMap map;
  std::vector<std::pair<GameObject*, std::unique_ptr<Component>>> pending;
  // Needs each parent listed before its children, since the parent's copy is looked up in the map.
  // With root A and child B, A gets no parent copy and B goes under the copy of A.
  for (Transform* source : sources) {
    const GameObject* from = source->gameObject();
    GameObject* parentCopy = from == original ? nullptr : map.Map(source->parent())->gameObject();
    GameObject* copy = build.AddObject(from == original ? from->name() + "(Clone)" : from->name(), parentCopy,
                                       from->activeSelf());
    build.SetPose(copy, source->localPosition(), source->localRotation(), source->localScale());
    build.SetFlags(copy, from->hidden(), from->layer(), from->tag());
    map.Add(from, copy);
    map.Add(from->transform(), copy->transform());
    for (Component* c : from->components()) {
      if (c == from->transform()) continue;
      // Runs on the original ahead of Clone, so fields the receiver prepares here are there to be
      // copied.
      if (auto* receiver = dynamic_cast<ISerializationCallbackReceiver*>(c))
        Guarded([&] { receiver->OnBeforeSerialize(); });
      std::unique_ptr<Component> clone = c->Clone();
      if (!clone) {
        Console::Warning("Instantiate: a component of \"" + from->name() +
                         "\" cannot be copied and is left out");
        continue;
      }
      map.Add(c, clone.get());
      pending.emplace_back(copy, std::move(clone));
    }
  }
  for (auto& [owner, clone] : pending) clone->RemapReferences(map);

  for (auto& [owner, clone] : pending) {
    // Read before the call, because clone may already be moved from by the time another argument
    // is evaluated.
    bool enabled = clone->enabled();
    build.AddComponent(owner, std::move(clone), enabled);
  }
  build.RunPostConstruct();
  build.RunAfterDeserialize();
  return build.Finish(parent);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31)
    throw std::invalid_argument("GameObject::SetLayer: layer " + std::to_string(layer) +
                                " is not within 0..31");
  layer_ = layer;
}

// ---- Component look-ups

Component* GameObject::FindInChildren(Matcher match, bool includeInactive, const void* context) const {
  auto found = CollectInChildren(match, includeInactive, true, context);
  return found.empty() ? nullptr : found.front();
}

// An object that is passed over never pushes its children, so its whole subtree is left out. For
// inactive objects this loses nothing, as their descendants are inactive in the hierarchy too.
std::vector<Component*> GameObject::CollectInChildren(Matcher match, bool includeInactive, bool firstOnly,
                                                      const void* context) const {
  std::vector<Component*> out;
  std::vector<const GameObject*> stack{this};
  while (!stack.empty()) {
    const GameObject* at = stack.back();
    stack.pop_back();
    if (at->IsDestroyed() || (!includeInactive && !at->activeInHierarchy_)) continue;
    for (const auto& c : at->components_) {
      if (c->IsDestroyed() || !match(c.get(), context)) continue;
      out.push_back(c.get());
      if (firstOnly) return out;
    }
    const auto& children = at->transform_->children();
    // Pushed in reverse because the stack pops the last entry first: children B, C go on as C, B,
    // so B and its descendants come before C.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  return out;
}

std::vector<Component*> GameObject::CollectInParents(Matcher match, bool includeInactive, bool firstOnly,
                                                     const void* context) const {
  std::vector<Component*> out;
  for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
    const GameObject* at = t->gameObject();
    // Here the walk still goes on to the parent, so a component on an active parent is found even
    // when this object is switched off.
    if (at->IsDestroyed() || (!includeInactive && !at->activeInHierarchy_)) continue;
    for (const auto& c : at->components_) {
      if (c->IsDestroyed() || !match(c.get(), context)) continue;
      out.push_back(c.get());
      if (firstOnly) return out;
    }
  }
  return out;
}

namespace {

// Name look-ups: the registry and the type travel in the matcher's context.
struct TypeQuery {
  // Both pointers are borrowed. The query sits in the caller's local variable, so its address is
  // good as context only during that look-up.
  const di::TypeRegistry* registry;
  const di::TypeInfo* type;
};

bool MatchesType(const Component* c, const void* context) {
  const auto* q = static_cast<const TypeQuery*>(context);
  return IsOfType(*q->registry, *c, *q->type);
}

// Empty without an engine or for an unknown name, which the look-ups below turn into null or an
// empty list.
std::optional<TypeQuery> QueryFor(std::string_view typeName) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) return std::nullopt;
  const di::TypeInfo* type = FindTypeByName(engine->types(), typeName);
  if (type == nullptr) return std::nullopt;
  return TypeQuery{&engine->types(), type};
}

}  // namespace

Component* GameObject::GetComponent(std::string_view typeName) const {
  auto q = QueryFor(typeName);
  if (!q) return nullptr;
  for (const auto& c : components_) {
    if (!c->IsDestroyed() && MatchesType(c.get(), &*q)) return c.get();
  }
  return nullptr;
}

std::vector<Component*> GameObject::GetComponents(std::string_view typeName) const {
  std::vector<Component*> out;
  auto q = QueryFor(typeName);
  if (!q) return out;
  for (const auto& c : components_) {
    if (!c->IsDestroyed() && MatchesType(c.get(), &*q)) out.push_back(c.get());
  }
  return out;
}

Component* GameObject::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
  auto q = QueryFor(typeName);
  return q ? FindInChildren(&MatchesType, includeInactive, &*q) : nullptr;
}

std::vector<Component*> GameObject::GetComponentsInChildren(std::string_view typeName,
                                                            bool includeInactive) const {
  auto q = QueryFor(typeName);
  return q ? CollectInChildren(&MatchesType, includeInactive, false, &*q) : std::vector<Component*>{};
}

Component* GameObject::GetComponentInParent(std::string_view typeName, bool includeInactive) const {
  auto q = QueryFor(typeName);
  if (!q) return nullptr;
  auto found = CollectInParents(&MatchesType, includeInactive, true, &*q);
  return found.empty() ? nullptr : found.front();
}

std::vector<Component*> GameObject::GetComponentsInParent(std::string_view typeName,
                                                          bool includeInactive) const {
  auto q = QueryFor(typeName);
  return q ? CollectInParents(&MatchesType, includeInactive, false, &*q) : std::vector<Component*>{};
}

// Unknown names and types that cannot be created are logged and give null, while a missing engine
// or a destroyed object throws.
Component* GameObject::AddComponent(std::string_view typeName) {
  Engine& engine = RequireEngine("AddComponent");
  const di::TypeInfo* type = FindTypeByName(engine.types(), typeName);
  const ComponentType* registration = type != nullptr ? ComponentTypeOf(*type) : nullptr;
  if (registration == nullptr || !registration->canCreate()) {
    Console::Error(
        "AddComponent: \"" + std::string(typeName) +
        (type == nullptr ? "\" is not a registered type" : "\" is not a component type that can be made"));
    return nullptr;
  }
  return Attach(registration->Create());
}

// ---- Calls by name

std::size_t GameObject::SendMessage(std::string_view method, MethodArgument argument) {
  if (IsDestroyed() || !activeInHierarchy_) return 0;
  Engine& engine = RequireEngine("SendMessage");
  // Components attached by a receiver during the loop are not called, and those destroyed before
  // their turn are skipped. The enabled flag is not consulted, so disabled components are called
  // too.
  std::vector<Handle<Component>> snapshot;
  for (const auto& c : components_) snapshot.emplace_back(c.get());
  std::size_t called = 0;
  for (auto& handle : snapshot) {
    Component* c = handle.Get();
    if (c == nullptr) continue;
    const ComponentType::MethodEntry* entry = FindMethodOf(engine.types(), *c, method);
    if (entry == nullptr) continue;
    // Counted before the call, so a receiver that throws still counts.
    ++called;
    Guarded([&] { entry->call(*c, argument); });
  }
  return called;
}

}  // namespace engine
