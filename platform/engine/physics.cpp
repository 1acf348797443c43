/*
 * Forwards the static Physics calls to the current engine's world after a main-thread check, and
 * delivers 2D contact events by hand. The two Inject calls share CallListeners and involve no
 * world: only the target's listeners are called, with the other collider passed as data, so
 * telling both sides takes two calls with the colliders swapped.
 */
#include "engine/physics.h"

#include "engine/collision.h"
#include "engine/game_object.h"
#include "engine/guarded_call.h"
#include "engine/physics_world.h"
#include "tasks/main_thread_check.h"

namespace engine {

Vector3 Physics::gravity() {
  ZU_DCHECK_MAIN_THREAD();
  return detail::CurrentPhysics().gravity();
}
void Physics::SetGravity(Vector3 gravity) {
  ZU_DCHECK_MAIN_THREAD();
  detail::CurrentPhysics().SetGravity(gravity);
}
bool Physics::autoSimulation() {
  ZU_DCHECK_MAIN_THREAD();
  return detail::CurrentPhysics().autoSimulation();
}
void Physics::SetAutoSimulation(bool on) {
  ZU_DCHECK_MAIN_THREAD();
  detail::CurrentPhysics().SetAutoSimulation(on);
}
void Physics::Simulate(float step) {
  ZU_DCHECK_MAIN_THREAD();
  detail::CurrentPhysics().Simulate(step);
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask) {
  ZU_DCHECK_MAIN_THREAD();
  return detail::CurrentPhysics().Raycast(ray, hit, maxDistance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask) {
  // Ray normalises the direction, so its length does not stretch maxDistance.
  return Raycast(Ray(origin, direction), hit, maxDistance, layerMask);
}

namespace {

template <class Call>
int CallListeners(Collider2D& target, Call call) {
  int called = 0;
  // Handles are gathered before the first call, since a listener may add or destroy components and
  // so upset a walk over the live list.
  std::vector<Handle<Component>> listeners;
  for (Component* c : target.gameObject()->components())
    if (dynamic_cast<CollisionListener*>(c) != nullptr) listeners.emplace_back(c);
  for (const Handle<Component>& h : listeners) {
    if (!h) continue;
    // Counted before the call, so the result includes a listener that throws or is skipped because
    // the other collider is gone.
    ++called;
    detail::Guarded([&] { call(*dynamic_cast<CollisionListener*>(h.Get())); });
  }
  return called;
}

}  // namespace

int Physics2D::InjectTrigger(ContactPhase phase, Collider2D& target, Collider2D& other) {
  // An earlier listener may destroy `other`; the handle lets the remaining ones be skipped rather
  // than given a dangling pointer.
  Handle<Collider2D> keep(&other);
  return CallListeners(target, [&](CollisionListener& l) {
    if (!keep) return;
    if (phase == ContactPhase::Enter) l.OnTriggerEnter2D(&other);
    if (phase == ContactPhase::Stay) l.OnTriggerStay2D(&other);
    if (phase == ContactPhase::Exit) l.OnTriggerExit2D(&other);
  });
}

int Physics2D::InjectCollision(ContactPhase phase, Collider2D& target, Collider2D& other) {
  Handle<Collider2D> keep(&other);
  return CallListeners(target, [&](CollisionListener& l) {
    if (!keep) return;
    Collision2D c{&other, other.gameObject(), other.transform()};
    if (phase == ContactPhase::Enter) l.OnCollisionEnter2D(c);
    if (phase == ContactPhase::Stay) l.OnCollisionStay2D(c);
    if (phase == ContactPhase::Exit) l.OnCollisionExit2D(c);
  });
}

}  // namespace engine
