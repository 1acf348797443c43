// Contact events: what a component implements to hear that its object's
// colliders touch or overlap others (3D, from the physics world), and the 2D
// forms, which have no 2D world behind them: tests and hosts inject them.
//
//   class Die : public engine::Component, public engine::CollisionListener {
//     void OnCollisionEnter(const engine::Collision& c) override { hit = c.gameObject->name(); }
//   };
//   engine::Physics2D::InjectTrigger(engine::ContactPhase::Enter, *coin, *player);
//
// Events reach every live component of the collider's object and of its
// rigid body's object (each component once) that derives from
// CollisionListener, enabled or not. Pointers are valid during the call.
#pragma once

#include "engine/component.h"

namespace engine {

class Collider;
class Collider2D;
class GameObject;
class Rigidbody;
class Transform;

enum class ContactPhase { Enter, Stay, Exit };

// The other side of a collision.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // its body, or null for a static collider
  GameObject* gameObject = nullptr;  // the body's object, else the collider's
  Transform* transform = nullptr;    // gameObject's transform
};

struct Collision2D {
  Collider2D* collider = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
};

class CollisionListener {
 public:
  virtual ~CollisionListener() = default;

  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  // other: the collider that entered, stays in or left the trigger (or the
  // trigger this object's collider entered).
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
};

// A 2D collider: a marker that 2D events name; there is no 2D simulation.
class Collider2D final : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  bool isTrigger_ = false;
};

class Physics2D {
 public:
  // Calls the phase's 2D trigger (or collision) event on the listeners of
  // target's object, with other as the other side. A listener that throws is
  // written to the console and the others still get the event. Returns how
  // many listeners were called.
  static int InjectTrigger(ContactPhase phase, Collider2D& target, Collider2D& other);
  static int InjectCollision(ContactPhase phase, Collider2D& target, Collider2D& other);
};

}  // namespace engine
