#include "engine/rigidbody.h"

#include <cmath>
#include <stdexcept>

#include "engine/physics_world.h"
#include "engine/transform.h"

namespace engine {

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      maxAngularVelocity_(other.maxAngularVelocity_),
      constraints_(other.constraints_) {}

Rigidbody::~Rigidbody() {
  if (record_ == nullptr) return;
  if (auto* world = detail::CurrentPhysicsOrNull()) world->Remove(*this);
}

void Rigidbody::OnEnable() {
  detail::CurrentPhysics().Add(*this);
}

void Rigidbody::OnDisable() {
  if (auto* world = detail::CurrentPhysicsOrNull()) world->Remove(*this);
}

void Rigidbody::SetMass(float mass) {
  if (!(mass > 0) || !std::isfinite(mass))
    throw std::invalid_argument("Rigidbody.mass must be a positive number, not " + std::to_string(mass));
  mass_ = mass;
  if (record_ != nullptr) detail::CurrentPhysics().ApplyMass(*this);
}

Vector3 Rigidbody::velocity() const {
  return record_ != nullptr ? detail::CurrentPhysics().Velocity(*this) : velocity_;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
  if (!velocity.isFinite()) throw std::invalid_argument("Rigidbody.velocity must be finite");
  if (record_ != nullptr) {
    detail::CurrentPhysics().SetVelocity(*this, velocity);
  } else {
    velocity_ = velocity;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  return record_ != nullptr ? detail::CurrentPhysics().AngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 angularVelocity) {
  if (!angularVelocity.isFinite()) throw std::invalid_argument("Rigidbody.angularVelocity must be finite");
  if (record_ != nullptr) {
    detail::CurrentPhysics().SetAngularVelocity(*this, angularVelocity);
  } else {
    angularVelocity_ = angularVelocity;
  }
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
  if (!(radiansPerSecond >= 0) || !std::isfinite(radiansPerSecond))
    throw std::invalid_argument("Rigidbody.maxAngularVelocity must be a number >= 0");
  maxAngularVelocity_ = radiansPerSecond;
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  if (constraints == constraints_) return;
  constraints_ = constraints;
  if (record_ != nullptr) detail::CurrentPhysics().ApplyConstraints(*this);
}

void Rigidbody::AddForce(Vector3 force) {
  if (!force.isFinite()) throw std::invalid_argument("Rigidbody.AddForce: the force must be finite");
  if (record_ != nullptr) detail::CurrentPhysics().AddForce(*this, force);
}

bool Rigidbody::IsSleeping() const {
  return record_ != nullptr && detail::CurrentPhysics().IsSleeping(*this);
}

void Rigidbody::WakeUp() {
  if (record_ != nullptr) detail::CurrentPhysics().WakeUp(*this);
}

Vector3 Rigidbody::position() const {
  return transform()->position();
}
Quaternion Rigidbody::rotation() const {
  return transform()->rotation();
}
void Rigidbody::SetPosition(Vector3 position) {
  transform()->SetPosition(position);
}
void Rigidbody::SetRotation(Quaternion rotation) {
  transform()->SetRotation(rotation);
}

}  // namespace engine
