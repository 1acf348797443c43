// Colliders: the shapes the physics world knows. A collider belongs to the
// nearest rigid body on its object or above it, else it is static. Boxes,
// spheres and meshes (simulated as the convex hull of their triangles).
//
//   auto* floor = engine::GameObject::Create("Bottom")->AddComponent<engine::BoxCollider>();
//   floor->SetSize({20, 1, 20});
//   auto* hull = die->AddComponent<engine::MeshCollider>();
//   hull->SetSharedMesh(baseMesh);                 // swappable at any time
//   hull->SetEnabled(false);                       // out of the world: touches nothing
//
// Sizes follow the object's world scale. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "engine/mesh.h"
#include "engine/vector.h"

namespace engine {

class Rigidbody;

namespace detail {
struct ColliderRecord;
class PhysicsWorld;

// A collider's shape in its object's space, before the object's scale.
struct ColliderShape {
  enum class Kind { Box, Sphere, Hull };
  Kind kind = Kind::Box;
  Vector3 center;
  Vector3 size{1, 1, 1};             // Box
  float radius = 0.5f;               // Sphere
  std::shared_ptr<const Mesh> mesh;  // Hull; null or empty: the collider has no shape
};
}  // namespace detail

class Collider : public Component {
 public:
  ~Collider() override;

  // A trigger reports overlaps (trigger events) and pushes nothing.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // The enabled rigid body this collider moves with, or null (static).
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  // A copy is not in any world.
  Collider(const Collider& other);
  // Call after a change of the shape: the world rebuilds it before its next step.
  void ShapeChanged();

 private:
  friend class detail::PhysicsWorld;
  virtual detail::ColliderShape shape() const = 0;

  bool isTrigger_ = false;
  std::uint64_t shapeVersion_ = 0;
  detail::ColliderRecord* record_ = nullptr;  // set while the collider is in the world
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);
  // Every component >= 0 and finite (std::invalid_argument otherwise).
  Vector3 size() const { return size_; }
  void SetSize(Vector3 size);
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  detail::ColliderShape shape() const override;
  Vector3 center_{};
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center);
  // >= 0 and finite; scaled by the largest axis of the object's world scale.
  float radius() const { return radius_; }
  void SetRadius(float radius);
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  detail::ColliderShape shape() const override;
  Vector3 center_{};
  float radius_ = 0.5f;
};

class MeshCollider final : public Collider {
 public:
  MeshCollider() = default;
  // The triangles' convex hull is the shape; null: no shape (touches nothing).
  const std::shared_ptr<const Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  detail::ColliderShape shape() const override;
  std::shared_ptr<const Mesh> sharedMesh_;
};

}  // namespace engine
