// The transform of a scene object: its place in the hierarchy (parent,
// children in sibling order) and its pose (local position, rotation and
// scale; the world pose through the parents). Every scene object has exactly
// one, as its first component.
//
//   child->transform()->SetParent(root->transform());          // keeps the world pose
//   child->transform()->SetLocalPosition({0, 1, 0});
//   engine::Vector3 p = child->transform()->position();        // world, through every parent
//   engine::Transform* deep = root->transform()->Find("Panel/Button");
//
// A pose value that is not finite (NaN or infinity), or a world value that
// would make one (a point set under a parent scaled to zero), is refused with
// std::invalid_argument and nothing changes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/matrix4x4.h"
#include "engine/quaternion.h"
#include "engine/vector.h"

namespace engine {

class Transform final : public Component {
 public:
  Transform() = default;

  // ---- Hierarchy
  Transform* parent() const { return parent_; }
  // Moves the object under parent (null: to the root). With worldPositionStays
  // the world position, rotation and (as far as it can) scale are kept by
  // changing the local pose; without, the local pose is kept. Refuses, with
  // std::invalid_argument, a parent that is the object itself or inside it.
  // Active-in-hierarchy changes run the enable/disable callbacks.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t index) const;  // std::out_of_range past the end
  const std::vector<Transform*>& children() const { return children_; }

  // Place among the parent's children (for a root object: among the scene's
  // root objects, which keep their order of creation and cannot be moved).
  int GetSiblingIndex() const;
  // Clamped to the children's range; ignored for a root object.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Child by name; "a/b" walks down one name per level. Inactive children count.
  Transform* Find(std::string_view path) const;

  Transform* root() const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too

  // Depth-first, this object first.
  void CollectSubtree(std::vector<Transform*>& out) const;

  // ---- Local pose (relative to the parent)
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(Vector3 position);
  // Normalised here; a zero quaternion is refused.
  void SetLocalRotation(Quaternion rotation);
  void SetLocalScale(Vector3 scale);
  void SetLocalEulerAngles(Vector3 angles) { SetLocalRotation(Quaternion::Euler(angles)); }
  // Position and rotation in one call (one validation).
  void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation);

  // ---- World pose
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  // The world scale as far as a scale vector can say it (a skewed chain of
  // rotated, non-uniformly scaled parents has no exact one).
  Vector3 lossyScale() const;
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);
  void SetEulerAngles(Vector3 angles) { SetRotation(Quaternion::Euler(angles)); }
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);

  // The object's axes in world space (unit length).
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  // Local to world: points (full pose), directions (rotation only) and
  // vectors (rotation and scale); the Inverse forms go the other way.
  Vector3 TransformPoint(Vector3 point) const;
  Vector3 TransformDirection(Vector3 direction) const;
  Vector3 TransformVector(Vector3 vector) const;
  Vector3 InverseTransformPoint(Vector3 point) const;
  Vector3 InverseTransformDirection(Vector3 direction) const;
  Vector3 InverseTransformVector(Vector3 vector) const;

 private:
  friend class GameObject;
  friend class Engine;
  friend class detail::TreeBuilder;

  // Parent and pose without checks or callbacks (copies under construction).
  void AttachUnchecked(Transform* parent);
  // OnTransformParentChanged down the subtree.
  void NotifyParentChanged();

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
};

}  // namespace engine
