// A rigid body: the physics world moves its object. Mass, velocity,
// angular velocity (clamped to maxAngularVelocity), forces for the next step,
// freezes per axis and sleeping. The colliders on its object and below it
// give its shape.
//
//   auto* body = die->AddComponent<engine::Rigidbody>();
//   die->AddComponent<engine::BoxCollider>();
//   body->AddForce({0, 0, 700});                   // applied during the next step only
//   body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
//   bool resting = body->velocity().magnitude() <= 0;   // exactly zero once asleep
//
// Its transform stays authoritative between steps: moving the transform (or
// a parent) teleports the body at the next step. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "engine/quaternion.h"
#include "engine/vector.h"

namespace engine {

namespace detail {
struct BodyRecord;
class PhysicsWorld;
}  // namespace detail

// Freezes along and about the world axes; combine with |.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody final : public Component {
 public:
  static constexpr float kDefaultMaxAngularVelocity = 7.0f;

  Rigidbody() = default;
  ~Rigidbody() override;

  // Positive and finite (std::invalid_argument otherwise); 1 by default.
  float mass() const { return mass_; }
  void SetMass(float mass);

  // World-space, metres and radians per second. Setting a different value
  // wakes the body; components on frozen axes read and stay 0.
  Vector3 velocity() const;
  void SetVelocity(Vector3 velocity);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 angularVelocity);

  // The angular speed the world clamps the body to at every step (7 unless set; >= 0).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);

  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);

  // A force in newtons for the next step only: it changes the velocity by
  // force * step / mass (frozen axes aside). Wakes the body. Ignored while
  // the body is not in the world (inactive object, disabled component).
  void AddForce(Vector3 force);

  // A resting body falls asleep (its velocities read exactly zero) until a
  // contact, a force, a velocity, a teleport or a new constraint wakes it.
  bool IsSleeping() const;
  void WakeUp();

  // The transform's world pose (the body follows it; see the banner).
  Vector3 position() const;
  Quaternion rotation() const;
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);

  void OnEnable() override;
  void OnDisable() override;
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

  // The settings and resting state; a copy is not in any world.
  Rigidbody(const Rigidbody& other);

 private:
  friend class detail::PhysicsWorld;

  float mass_ = 1;
  float maxAngularVelocity_ = kDefaultMaxAngularVelocity;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  // Kept here while the body is out of the world; the world's copy counts otherwise.
  Vector3 velocity_{}, angularVelocity_{};
  detail::BodyRecord* record_ = nullptr;  // set while the body is in the world
};

}  // namespace engine
