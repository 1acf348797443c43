#include "engine/collider.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/physics_world.h"
#include "engine/rigidbody.h"
#include "engine/transform.h"

namespace engine {

namespace {

void RequireSize(Vector3 v, const char* what) {
  if (!v.isFinite() || v.x < 0 || v.y < 0 || v.z < 0)
    throw std::invalid_argument(std::string(what) + " must be finite and >= 0 on every axis");
}

}  // namespace

Collider::Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_) {}

Collider::~Collider() {
  if (record_ == nullptr) return;
  if (auto* world = detail::CurrentPhysicsOrNull()) world->Remove(*this);
}

void Collider::OnEnable() {
  detail::CurrentPhysics().Add(*this);
}

void Collider::OnDisable() {
  if (auto* world = detail::CurrentPhysicsOrNull()) world->Remove(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  for (Transform* t = transform(); t != nullptr; t = t->parent()) {
    auto* rb = t->gameObject()->GetComponent<Rigidbody>();
    if (rb != nullptr && rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

void Collider::ShapeChanged() {
  ++shapeVersion_;
}

void BoxCollider::SetCenter(Vector3 center) {
  if (!center.isFinite()) throw std::invalid_argument("BoxCollider.center must be finite");
  center_ = center;
  ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
  RequireSize(size, "BoxCollider.size");
  size_ = size;
  ShapeChanged();
}

detail::ColliderShape BoxCollider::shape() const {
  detail::ColliderShape s;
  s.kind = detail::ColliderShape::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

void SphereCollider::SetCenter(Vector3 center) {
  if (!center.isFinite()) throw std::invalid_argument("SphereCollider.center must be finite");
  center_ = center;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  if (!(radius >= 0) || !std::isfinite(radius))
    throw std::invalid_argument("SphereCollider.radius must be a number >= 0");
  radius_ = radius;
  ShapeChanged();
}

detail::ColliderShape SphereCollider::shape() const {
  detail::ColliderShape s;
  s.kind = detail::ColliderShape::Kind::Sphere;
  s.center = center_;
  s.radius = radius_;
  return s;
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
  sharedMesh_ = std::move(mesh);
  ShapeChanged();
}

detail::ColliderShape MeshCollider::shape() const {
  detail::ColliderShape s;
  s.kind = detail::ColliderShape::Kind::Hull;
  s.mesh = sharedMesh_;
  return s;
}

}  // namespace engine
