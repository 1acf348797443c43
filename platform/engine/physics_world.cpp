#include "engine/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/collider.h"
#include "engine/collision.h"
#include "engine/engine.h"
#include "engine/guarded_call.h"
#include "engine/transform.h"

namespace engine::detail {

namespace {

// Sleeping: a body (with everything it touches) whose speeds stay under these
// for kSleepDelay seconds falls asleep and its velocities become exactly 0.
// Bullet's own defaults (0.8 m/s, 1 rad/s, 2 s) leave a settled die awake
// for more than two seconds.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.15f;
constexpr float kSleepDelay = 0.5f;
// The margin Bullet adds around a convex hull (the hull grows by it).
constexpr float kHullMargin = 0.01f;
constexpr float kBoxMargin = 0.04f;

constexpr int kBodyObject = 1;      // user index: the btCollisionObject is a body
constexpr int kColliderObject = 2;  // the collider's own object (static or trigger)

btVector3 ToBt(Vector3 v) {
  return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
btTransform Pose(Vector3 p, Quaternion q) {
  return btTransform(ToBt(q), ToBt(p));
}

Vector3 Abs(Vector3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The scale a collider's shape takes: the local scales of its object and its
// parents multiplied axis by axis. Unlike lossyScale, which goes through the
// rotations, it stays exactly the same while a body turns, so the shape is
// not rebuilt at every step; a rotated, non-uniformly scaled chain (skew) has
// no exact shape either way.
Vector3 ChainScale(const Transform* t) {
  Vector3 s = Vector3::one();
  for (; t != nullptr; t = t->parent()) s = Vector3::Scale(s, t->localScale());
  return s;
}

btVector3 LinearFactor(RigidbodyConstraints c) {
  return {HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
          HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
          HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f};
}
btVector3 AngularFactor(RigidbodyConstraints c) {
  return {HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
          HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
          HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f};
}

// A collider's shape in Bullet's terms, scaled by its object's world scale.
std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& s, Vector3 scale) {
  Vector3 a = Abs(scale);
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      btVector3 half = ToBt(Vector3::Scale(Abs(s.size), a) * 0.5f);
      auto box = std::make_unique<btBoxShape>(half);
      box->setMargin(std::min({kBoxMargin, half.x(), half.y(), half.z()}));
      return box;
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::fabs(s.radius) * std::max({a.x, a.y, a.z}));
    case ColliderShape::Kind::Hull: {
      if (!s.mesh) return nullptr;
      std::vector<Vector3> points = s.mesh->UsedVertices();
      if (points.empty()) return nullptr;
      auto hull = std::make_unique<btConvexHullShape>();
      for (Vector3 p : points) hull->addPoint(ToBt(Vector3::Scale(p, scale)), false);
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      return hull;
    }
  }
  return nullptr;
}

}  // namespace

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  std::uint64_t order = 0;  // of entering the world: contacts name the earlier one first
  Handle<Collider> handle;
  std::unique_ptr<btCollisionShape> shape;  // null: the collider has no shape
  std::uint64_t builtVersion = 0;
  Vector3 builtScale;
  bool built = false;
  BodyRecord* body = nullptr;  // owner as of the last sync; null: static
  // Its own Bullet object: static colliders and every trigger.
  std::unique_ptr<btCollisionObject> object;
  BodyRecord* objectOwner = nullptr;  // the body the object was made for
  btTransform placed;                 // the object's last placement
  // The contact listeners of its object and its body's object, as last
  // looked up (at Engine::componentsAdded() == listenersStamp).
  std::vector<Handle<Component>> listeners;
  std::uint64_t listenersStamp = 0;
  const GameObject* listenersBody = nullptr;
};

// One collider of a body's shape as it was built into it.
struct BodyPart {
  ColliderRecord* collider;
  btCollisionShape* shape;
  btTransform local;  // in the body's space
  bool operator==(const BodyPart& o) const {
    return collider == o.collider && shape == o.shape && local == o.local;
  }
};

struct BodyRecord {
  Rigidbody* rigidbody = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty = std::make_unique<btEmptyShape>();
  std::vector<BodyPart> parts;
  bool built = false;
  bool massDirty = true;
  Vector3 syncedPosition;  // the transform's pose as last synced with Bullet
  Quaternion syncedRotation;
  btTransform bulletPose;  // Bullet's pose as last written or teleported
};

namespace {

// Clamps the angular speed and holds frozen axes before Bullet integrates the
// poses: the solver's output is what moves the bodies, so this is the one
// place where both hold for the step.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isActive()) continue;
      body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
      btVector3 w = body->getAngularVelocity() * body->getAngularFactor();
      btScalar max = static_cast<BodyRecord*>(body->getUserPointer())->rigidbody->maxAngularVelocity();
      btScalar speed = w.length();
      if (speed > max) w *= max / speed;
      body->setAngularVelocity(w);
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

// A contact between two colliders, the lower record first.
struct PairKey {
  ColliderRecord* a;
  ColliderRecord* b;
  bool operator==(const PairKey&) const = default;
  static PairKey Of(ColliderRecord* x, ColliderRecord* y) {
    return x->order < y->order ? PairKey{x, y} : PairKey{y, x};
  }
};
bool Before(const PairKey& x, const PairKey& y) {
  return x.a->order != y.a->order ? x.a->order < y.a->order : x.b->order < y.b->order;
}

// Whether a sorted list holds the key.
bool Holds(const std::vector<PairKey>& sorted, const PairKey& key) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), key, Before);
  return it != sorted.end() && *it == key;
}

struct ContactEvent {
  ContactPhase phase;
  bool trigger;
  Handle<Collider> a, b;
};

}  // namespace

struct PhysicsWorld::Impl {
  Vector3 gravity{0, -9.81f, 0};
  bool autoSimulation = true;
  bool dispatching = false;

  // Bullet, made on first use (Backend()).
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> world;

  // In order of entering the world; that order decides Bullet's.
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // freed after the sync that replaced them

  std::vector<PairKey> contacts;  // touching after the last step, in the order found
  std::vector<PairKey> sorted;    // the same, sorted (scratch of FindContacts)
  std::uint64_t nextOrder = 0;

  ~Impl() {
    // Components leave the world before the engine ends; drop what is left.
    while (!bodies.empty()) RemoveBody(*bodies.back());
    while (!colliders.empty()) RemoveCollider(*colliders.back());
  }

  DynamicsWorld& Backend() {
    if (!world) MakeBackend();
    return *world;
  }

  void MakeBackend() {
    gDeactivationTime = kSleepDelay;  // Bullet's one setting for it, process-wide
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                            configuration.get());
    world->setGravity(ToBt(gravity));
    // Pairs sorted before the narrow phase: a scene built and stepped the
    // same way gives the same contacts in the same order.
    world->getDispatchInfo().m_deterministicOverlappingPairs = true;
  }

  void DropBackend() {
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    configuration.reset();
  }

  // ---- Records

  BodyRecord* FindOwner(const Collider& c) const {
    for (Transform* t = c.transform(); t != nullptr; t = t->parent()) {
      auto* rb = t->gameObject()->GetComponent<Rigidbody>();
      if (rb != nullptr && rb->record_ != nullptr) return rb->record_;
    }
    return nullptr;
  }

  void RemoveObject(ColliderRecord& c) {
    if (!c.object) return;
    if (world) world->removeCollisionObject(c.object.get());
    c.object.reset();
    c.objectOwner = nullptr;
  }

  void RemoveBody(BodyRecord& b) {
    if (world) world->removeRigidBody(b.body.get());
    for (auto& c : colliders) {
      if (c->body == &b) c->body = nullptr;
      if (c->objectOwner == &b) RemoveObject(*c);
    }
    b.rigidbody->record_ = nullptr;
    std::erase_if(bodies, [&](const auto& p) { return p.get() == &b; });
  }

  void RemoveCollider(ColliderRecord& c) {
    RemoveObject(c);
    if (c.body != nullptr) c.body->built = false;  // rebuilt without it
    std::erase_if(contacts, [&](const PairKey& k) { return k.a == &c || k.b == &c; });
    if (c.shape) retired.push_back(std::move(c.shape));
    c.collider->record_ = nullptr;
    std::erase_if(colliders, [&](const auto& p) { return p.get() == &c; });
  }

  // ---- Sync: the transforms and components are the truth between steps.

  void Sync() {
    Backend();
    for (auto& c : colliders) SyncColliderShape(*c);
    for (auto& c : colliders) SyncOwnObject(*c);
    for (auto& b : bodies) SyncBody(*b);
    retired.clear();
  }

  void SyncColliderShape(ColliderRecord& c) {
    Vector3 scale = ChainScale(c.collider->transform());
    if (!c.built || c.builtVersion != c.collider->shapeVersion_ || c.builtScale != scale) {
      if (c.shape) retired.push_back(std::move(c.shape));
      c.shape = BuildShape(c.collider->shape(), scale);
      if (c.shape) c.shape->setUserPointer(&c);
      c.builtVersion = c.collider->shapeVersion_;
      c.builtScale = scale;
      c.built = true;
      if (c.object) RemoveObject(c);  // remade below with the new shape
    }
    BodyRecord* owner = FindOwner(*c.collider);
    if (owner != c.body) {
      if (c.body != nullptr) c.body->built = false;
      if (owner != nullptr) owner->built = false;
      c.body = owner;
    }
  }

  // Where the collider's centre lies in the world.
  btTransform WorldPoseOf(const ColliderRecord& c) const {
    Transform* t = c.collider->transform();
    Vector3 center = c.collider->shape().center;
    Quaternion q = t->rotation();
    return Pose(t->position() + q * Vector3::Scale(center, ChainScale(t)), q);
  }

  void SyncOwnObject(ColliderRecord& c) {
    bool wantsObject = c.shape && (c.body == nullptr || c.collider->isTrigger());
    if (!wantsObject) {
      RemoveObject(c);
      return;
    }
    bool trigger = c.collider->isTrigger();
    if (c.object &&
        (c.objectOwner != c.body ||
         ((c.object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0) != trigger))
      RemoveObject(c);
    btTransform pose = WorldPoseOf(c);
    if (!c.object) {
      MakeOwnObject(c, trigger, pose);
      return;
    }
    if (!(pose == c.placed)) {
      c.object->setWorldTransform(pose);
      c.placed = pose;
      world->updateSingleAabb(c.object.get());
    }
  }

  void MakeOwnObject(ColliderRecord& c, bool trigger, const btTransform& pose) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(kColliderObject);
    c.object->setUserPointer(&c);
    c.object->setWorldTransform(pose);
    c.placed = pose;
    c.objectOwner = c.body;
    int flags = trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (c.body != nullptr) {
      // A trigger moving with its body: placed by us each step, always awake,
      // and meeting static colliders too.
      c.object->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      c.object->setActivationState(DISABLE_DEACTIVATION);
      world->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                                btBroadphaseProxy::AllFilter);
    } else {
      c.object->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
      c.object->setActivationState(ISLAND_SLEEPING);
      world->addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
  }

  // Where a collider's centre sits in its body's space, from the local poses
  // between them (and the body's own scale): unlike a difference of world
  // poses it does not wobble in the last bits as the body moves.
  static btTransform LocalPoseIn(const BodyRecord& b, const ColliderRecord& c) {
    Vector3 p = c.collider->shape().center;
    Quaternion q = Quaternion::identity();
    Transform* bodyTransform = b.rigidbody->transform();
    for (Transform* t = c.collider->transform(); t != bodyTransform && t != nullptr; t = t->parent()) {
      p = t->localRotation() * Vector3::Scale(t->localScale(), p) + t->localPosition();
      q = t->localRotation() * q;
    }
    return Pose(Vector3::Scale(ChainScale(bodyTransform), p), q);
  }

  std::vector<BodyPart> PartsOf(const BodyRecord& b) const {
    std::vector<BodyPart> parts;
    for (const auto& c : colliders) {
      if (c->body != &b || !c->shape || c->collider->isTrigger()) continue;
      parts.push_back({c.get(), c->shape.get(), LocalPoseIn(b, *c)});
    }
    return parts;
  }

  btCollisionShape* BuildBodyShape(BodyRecord& b) {
    b.compound.reset();
    if (b.parts.empty()) return b.empty.get();
    const BodyPart& only = b.parts.front();
    if (b.parts.size() == 1 && only.collider->collider->gameObject() == b.rigidbody->gameObject() &&
        only.local == btTransform::getIdentity())
      return only.shape;
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.parts.size()));
    for (const BodyPart& p : b.parts) b.compound->addChildShape(p.local, p.shape);
    return b.compound.get();
  }

  void SyncBody(BodyRecord& b) {
    std::vector<BodyPart> parts = PartsOf(b);
    if (!b.built || parts != b.parts) {
      b.parts = std::move(parts);
      btCollisionShape* shape = BuildBodyShape(b);
      CleanPairs(*b.body);
      b.body->setCollisionShape(shape);
      b.built = true;
      b.massDirty = true;
    }
    if (b.massDirty) {
      float mass = b.rigidbody->mass();
      btVector3 inertia(0, 0, 0);
      // A body without colliders has no extent to turn about.
      if (!b.parts.empty()) b.body->getCollisionShape()->calculateLocalInertia(mass, inertia);
      b.body->setMassProps(mass, inertia);
      b.body->updateInertiaTensor();
      b.massDirty = false;
      world->updateSingleAabb(b.body.get());
    }
    Transform* t = b.rigidbody->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    if (p != b.syncedPosition || q != b.syncedRotation) Teleport(b, p, q);
  }

  // Moves the body where its transform now is: contacts start again and the
  // body wakes; its velocities stay.
  void Teleport(BodyRecord& b, Vector3 p, Quaternion q) {
    btTransform pose = Pose(p, q);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.bulletPose = pose;
    b.syncedPosition = p;
    b.syncedRotation = q;
    CleanPairs(*b.body);
    world->updateSingleAabb(b.body.get());
    b.body->activate(true);
  }

  void CleanPairs(btCollisionObject& object) {
    if (object.getBroadphaseHandle() == nullptr) return;
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(object.getBroadphaseHandle(),
                                                               dispatcher.get());
  }

  // ---- After a step

  void WritePoses() {
    for (auto& b : bodies) {
      const btTransform& pose = b->body->getWorldTransform();
      if (pose == b->bulletPose) continue;
      b->bulletPose = pose;
      Transform* t = b->rigidbody->transform();
      t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      // What the transform reads back (through its parents) is what the
      // next sync compares with.
      b->syncedPosition = t->position();
      b->syncedRotation = t->rotation();
    }
  }

  ColliderRecord* ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (object == nullptr) return nullptr;
    if (object->getUserIndex() == kColliderObject)
      return static_cast<ColliderRecord*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<BodyRecord*>(object->getUserPointer());
    if (b->parts.empty()) return nullptr;
    if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->parts.size()))
      return b->parts[static_cast<std::size_t>(childIndex)].collider;
    return b->parts.front().collider;
  }

  // The touching collider pairs, each once, in the order Bullet's manifolds
  // give them (which a scene built and stepped the same way repeats).
  std::vector<PairKey> FindContacts() {
    std::vector<PairKey> found;
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      for (int j = 0; j < m->getNumContacts(); ++j) {
        const btManifoldPoint& point = m->getContactPoint(j);
        ColliderRecord* a = ColliderOf(m->getBody0(), point.m_index0);
        ColliderRecord* b = ColliderOf(m->getBody1(), point.m_index1);
        if (a == nullptr || b == nullptr || a == b) continue;
        if (a->body != nullptr && a->body == b->body) continue;  // a body's trigger inside its own shape
        PairKey key = PairKey::Of(a, b);
        if (found.empty() || !(found.back() == key)) found.push_back(key);
      }
    }
    // Several manifolds (or compound children) can name one pair: keep the first.
    sorted.assign(found.begin(), found.end());
    std::sort(sorted.begin(), sorted.end(), Before);
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return found;
    std::vector<PairKey> unique;
    for (const PairKey& k : found) {
      bool seen = std::find(unique.begin(), unique.end(), k) != unique.end();
      if (!seen) unique.push_back(k);
    }
    sorted.assign(unique.begin(), unique.end());
    std::sort(sorted.begin(), sorted.end(), Before);
    return unique;
  }

  // Enter and stay for the pairs touching now (in their order), then exit for
  // the pairs that touched after the last step and no longer do. `sorted`
  // holds `now` sorted (FindContacts leaves it so).
  std::vector<ContactEvent> DiffContacts(std::vector<PairKey> now) {
    std::vector<PairKey> before = contacts;
    std::sort(before.begin(), before.end(), Before);
    std::vector<ContactEvent> events;
    auto add = [&](ContactPhase phase, const PairKey& k) {
      bool trigger = k.a->collider->isTrigger() || k.b->collider->isTrigger();
      events.push_back({phase, trigger, k.a->handle, k.b->handle});
    };
    for (const PairKey& k : now) add(Holds(before, k) ? ContactPhase::Stay : ContactPhase::Enter, k);
    for (const PairKey& k : contacts)
      if (!Holds(sorted, k)) add(ContactPhase::Exit, k);
    contacts = std::move(now);
    return events;
  }

  // ---- Events

  const std::vector<Handle<Component>>& ListenersOf(ColliderRecord& c) {
    GameObject* own = c.collider->gameObject();
    const GameObject* bodyObject = c.body != nullptr ? c.body->rigidbody->gameObject() : nullptr;
    std::uint64_t stamp = Engine::Current()->componentsAdded();
    if (c.listenersStamp == stamp && c.listenersBody == bodyObject) return c.listeners;
    c.listeners.clear();
    auto collect = [&](const GameObject* o) {
      for (Component* comp : o->components())
        if (dynamic_cast<CollisionListener*>(comp) != nullptr) c.listeners.emplace_back(comp);
    };
    collect(own);
    if (bodyObject != nullptr && bodyObject != own) collect(bodyObject);
    c.listenersStamp = stamp;
    c.listenersBody = bodyObject;
    return c.listeners;
  }

  static Collision CollisionWith(const ColliderRecord& other) {
    Collision c;
    c.collider = other.collider;
    c.rigidbody = other.body != nullptr ? other.body->rigidbody : nullptr;
    c.gameObject = c.rigidbody != nullptr ? c.rigidbody->gameObject() : other.collider->gameObject();
    c.transform = c.gameObject->transform();
    return c;
  }

  static void Call(CollisionListener& l, ContactPhase phase, bool trigger, const ColliderRecord& other) {
    if (trigger) {
      if (phase == ContactPhase::Enter) l.OnTriggerEnter(other.collider);
      if (phase == ContactPhase::Stay) l.OnTriggerStay(other.collider);
      if (phase == ContactPhase::Exit) l.OnTriggerExit(other.collider);
      return;
    }
    Collision c = CollisionWith(other);
    if (phase == ContactPhase::Enter) l.OnCollisionEnter(c);
    if (phase == ContactPhase::Stay) l.OnCollisionStay(c);
    if (phase == ContactPhase::Exit) l.OnCollisionExit(c);
  }

  // A listener may disable or destroy either collider: each call checks that
  // both are still in the world.
  void Deliver(const ContactEvent& e, const Handle<Collider>& self, const Handle<Collider>& other) {
    if (!self || !other || self->record_ == nullptr || other->record_ == nullptr) return;
    ColliderRecord* record = self->record_;
    std::size_t count = ListenersOf(*record).size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!self || self->record_ != record || !other || other->record_ == nullptr) return;
      const Handle<Component>& h = record->listeners[i];
      if (!h) continue;
      auto* listener = dynamic_cast<CollisionListener*>(h.Get());
      Guarded([&] { Call(*listener, e.phase, e.trigger, *other->record_); });
    }
  }

  void Dispatch(const std::vector<ContactEvent>& events) {
    dispatching = true;
    for (const ContactEvent& e : events) {
      Deliver(e, e.a, e.b);
      Deliver(e, e.b, e.a);
    }
    dispatching = false;
  }

  void Step(float step) {
    if (!(step > 0) || !std::isfinite(step))
      throw std::invalid_argument("Physics.Simulate: the step must be a positive number of seconds, not " +
                                  std::to_string(step));
    if (dispatching) throw std::logic_error("Physics.Simulate cannot run inside a contact event");
    Sync();
    world->stepSimulation(step, 0);
    WritePoses();
    Dispatch(DiffContacts(FindContacts()));
  }
};

// ---- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const {
  return impl_->gravity;
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
  if (!gravity.isFinite()) throw std::invalid_argument("Physics.gravity must be finite");
  impl_->gravity = gravity;
  if (!impl_->world) return;
  impl_->world->setGravity(ToBt(gravity));
  // Bullet passes a new gravity to awake bodies only; sleeping ones keep
  // theirs until set here.
  for (auto& b : impl_->bodies) b->body->setGravity(ToBt(gravity));
}

bool PhysicsWorld::autoSimulation() const {
  return impl_->autoSimulation;
}
void PhysicsWorld::SetAutoSimulation(bool on) {
  impl_->autoSimulation = on;
}

void PhysicsWorld::Simulate(float step) {
  impl_->Step(step);
}

void PhysicsWorld::AutomaticStep(float step) {
  if (impl_->autoSimulation) impl_->Step(step);
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask) {
  if (!ray.origin.isFinite() || !ray.direction.isFinite() || std::isnan(maxDistance))
    throw std::invalid_argument("Physics.Raycast: the ray and the distance must be numbers");
  Vector3 direction = ray.direction.normalized();
  if (direction == Vector3::zero() || !(maxDistance > 0)) return false;
  float reach = std::min(maxDistance, Physics::kRaycastReach);
  impl_->Sync();

  struct Closest final : btCollisionWorld::ClosestRayResultCallback {
    Closest(const btVector3& from, const btVector3& to, const Impl& world, int mask)
        : ClosestRayResultCallback(from, to), world_(world), mask_(mask) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRecord* c = world_.ColliderOf(r.m_collisionObject, child);
      if (c == nullptr || (mask_ & (1 << c->collider->gameObject()->layer())) == 0)
        return m_closestHitFraction;
      found = c;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const Impl& world_;
    int mask_;
    ColliderRecord* found = nullptr;
  };
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + direction * reach);
  Closest callback(from, to, *impl_, layerMask);
  impl_->world->rayTest(from, to, callback);
  if (!callback.hasHit() || callback.found == nullptr) return false;
  if (hit != nullptr) {
    Collider* c = callback.found->collider;
    hit->point = FromBt(callback.m_hitPointWorld);
    hit->normal = FromBt(callback.m_hitNormalWorld).normalized();
    hit->distance = callback.m_closestHitFraction * reach;
    hit->collider = c;
    hit->rigidbody = c->attachedRigidbody();
    hit->transform = hit->rigidbody != nullptr ? hit->rigidbody->transform() : c->transform();
  }
  return true;
}

void PhysicsWorld::StartScene() {
  Impl& w = *impl_;
  if (!w.world) return;
  for (auto& b : w.bodies) w.world->removeRigidBody(b->body.get());
  for (auto& c : w.colliders) w.RemoveObject(*c);
  w.contacts.clear();
  w.DropBackend();
  if (w.bodies.empty() && w.colliders.empty()) return;
  w.MakeBackend();
  for (auto& b : w.bodies) w.world->addRigidBody(b->body.get());
}

void PhysicsWorld::Add(Rigidbody& rb) {
  Impl& w = *impl_;
  if (rb.record_ != nullptr) return;
  DynamicsWorld& world = w.Backend();
  auto record = std::make_unique<BodyRecord>();
  record->rigidbody = &rb;
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, record->empty.get());
  record->body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *record->body;
  body.setUserIndex(kBodyObject);
  body.setUserPointer(record.get());
  body.setSleepingThresholds(kSleepLinear, kSleepAngular);
  Transform* t = rb.transform();
  record->syncedPosition = t->position();
  record->syncedRotation = t->rotation();
  record->bulletPose = Pose(record->syncedPosition, record->syncedRotation);
  body.setWorldTransform(record->bulletPose);
  body.setInterpolationWorldTransform(record->bulletPose);
  body.setLinearFactor(LinearFactor(rb.constraints()));
  body.setAngularFactor(AngularFactor(rb.constraints()));
  body.setLinearVelocity(ToBt(rb.velocity_) * body.getLinearFactor());
  body.setAngularVelocity(ToBt(rb.angularVelocity_) * body.getAngularFactor());
  world.addRigidBody(&body);
  body.setGravity(ToBt(w.gravity));
  rb.record_ = record.get();
  w.bodies.push_back(std::move(record));
  // Colliders under this body move into its shape at the next sync.
}

void PhysicsWorld::Remove(Rigidbody& rb) {
  if (rb.record_ == nullptr) return;
  rb.velocity_ = FromBt(rb.record_->body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(rb.record_->body->getAngularVelocity());
  impl_->RemoveBody(*rb.record_);
}

void PhysicsWorld::Add(Collider& c) {
  if (c.record_ != nullptr) return;
  impl_->Backend();
  auto record = std::make_unique<ColliderRecord>();
  record->collider = &c;
  record->handle = Handle<Collider>(&c);
  record->order = ++impl_->nextOrder;
  c.record_ = record.get();
  impl_->colliders.push_back(std::move(record));
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.record_ != nullptr) impl_->RemoveCollider(*c.record_);
}

Vector3 PhysicsWorld::Velocity(const Rigidbody& rb) const {
  return FromBt(rb.record_->body->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(Rigidbody& rb, Vector3 velocity) {
  btRigidBody& body = *rb.record_->body;
  btVector3 v = ToBt(velocity) * body.getLinearFactor();
  if (v == body.getLinearVelocity()) return;
  body.setLinearVelocity(v);
  body.activate(true);
}

Vector3 PhysicsWorld::AngularVelocity(const Rigidbody& rb) const {
  return FromBt(rb.record_->body->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& rb, Vector3 angularVelocity) {
  btRigidBody& body = *rb.record_->body;
  btVector3 w = ToBt(angularVelocity) * body.getAngularFactor();
  if (w == body.getAngularVelocity()) return;
  body.setAngularVelocity(w);
  body.activate(true);
}

void PhysicsWorld::ApplyMass(Rigidbody& rb) {
  rb.record_->massDirty = true;
  rb.record_->body->activate(true);
}

void PhysicsWorld::ApplyConstraints(Rigidbody& rb) {
  btRigidBody& body = *rb.record_->body;
  body.setLinearFactor(LinearFactor(rb.constraints()));
  body.setAngularFactor(AngularFactor(rb.constraints()));
  body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
  body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
  body.activate(true);
}

void PhysicsWorld::AddForce(Rigidbody& rb, Vector3 force) {
  btRigidBody& body = *rb.record_->body;
  body.applyCentralForce(ToBt(force));
  body.activate(true);
}

bool PhysicsWorld::IsSleeping(const Rigidbody& rb) const {
  return rb.record_->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(Rigidbody& rb) {
  rb.record_->body->activate(true);
}

PhysicsWorld& CurrentPhysics() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) throw std::logic_error("physics needs a running engine");
  return engine->physics();
}

PhysicsWorld* CurrentPhysicsOrNull() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? &engine->physics() : nullptr;
}

}  // namespace engine::detail
