/*
 * Links transforms into a tree and converts poses between local and world space by walking the
 * parent pointers. Only the local pose is stored, so world setters first convert their value into
 * the parent's space and then write the local fields. Setters validate before they assign, which
 * keeps the old pose when a value is refused. SetParent combines both halves: it works out the new
 * local pose, relinks the tree, refreshes the active state and finally notifies components in the
 * subtree.
 */
#include "engine/transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/guarded_call.h"

namespace engine {

namespace {

std::string Text(Vector3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

void RequireFinite(Vector3 v, const char* what) {
  if (!v.isFinite()) throw std::invalid_argument(std::string(what) + ": " + Text(v) + " is not finite");
}

// A finite, non-zero rotation, normalised.
Quaternion RequireRotation(Quaternion q, const char* what) {
  float n = Quaternion::Dot(q, q);
  // Written as !(n > ...) so that a NaN fails too. The limit applies to the squared length: (0, 0,
  // 0, 1e-7) gives 1e-14 and is refused.
  if (!q.isFinite() || !(n > 1e-12f)) {
    throw std::invalid_argument(std::string(what) + ": (" + std::to_string(q.x) + ", " + std::to_string(q.y) +
                                ", " + std::to_string(q.z) + ", " + std::to_string(q.w) +
                                ") is not a rotation");
  }
  return Quaternion::Normalize(q);
}

// Elementwise 1/s; a zero scale gives infinity (caught by the finite checks).
Vector3 Reciprocal(Vector3 s) {
  return {1.0f / s.x, 1.0f / s.y, 1.0f / s.z};
}

}  // namespace

// ---- Hierarchy

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent != nullptr) {
    if (parent->IsDestroyed()) throw std::invalid_argument("SetParent: the parent is destroyed");
    // IsChildOf is true for the object itself, so this also stops self-parenting. A cycle would
    // make the loops that climb parent_ run forever.
    if (parent->IsChildOf(this)) throw std::invalid_argument("SetParent: the parent lies inside the object");
  }
  // The new pose is built in locals, so the throws below leave both the hierarchy and the pose as
  // they were.
  Vector3 newPosition = localPosition_, newScale = localScale_;
  Quaternion newRotation = localRotation_;
  if (worldPositionStays) {
    // The local pose that keeps the world matrix: parent^-1 * world.
    Matrix4x4 world = localToWorldMatrix();
    Matrix4x4 toParent = parent != nullptr ? parent->worldToLocalMatrix() : Matrix4x4::identity();
    if (parent != nullptr && toParent == Matrix4x4::zero())
      throw std::invalid_argument("SetParent: the world pose cannot be kept under a parent scaled to zero");
    Matrix4x4 local = toParent * world;
    newPosition = {local(0, 3), local(1, 3), local(2, 3)};
    newRotation = parent != nullptr ? Quaternion::Inverse(parent->rotation()) * rotation() : rotation();
    newRotation = Quaternion::Normalize(newRotation);
    for (int axis = 0; axis < 3; ++axis) {
      Vector3 unit{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
      Vector4 column = local.GetColumn(axis);
      // Projects the matrix column onto the rotated axis, which keeps the sign and drops any skew.
      // Example without rotation: world scale 3 under a parent of scale 2 gives the column (1.5,
      // 0, 0) for x, so s = 1.5.
      float s = Vector3::Dot(newRotation * unit, {column.x, column.y, column.z});
      (axis == 0 ? newScale.x : axis == 1 ? newScale.y : newScale.z) = s;
    }
    RequireFinite(newPosition, "SetParent: the kept world position");
    RequireFinite(newScale, "SetParent: the kept world scale");
  }
  // The checks are over, so both sides of the link change together. The object becomes the new
  // parent's last child.
  if (parent_ != nullptr) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  localPosition_ = newPosition;
  localRotation_ = newRotation;
  localScale_ = newScale;
  if (gameObject() != nullptr) gameObject()->RefreshActive();
  NotifyParentChanged();
}

void Transform::NotifyParentChanged() {
  std::vector<Transform*> subtree;
  CollectSubtree(subtree);
  // Components are gathered before any callback runs, because a callback may reparent or destroy
  // objects. The handles are tested again before each call, skipping components that have gone
  // meanwhile.
  std::vector<Handle<Component>> woken;
  for (Transform* t : subtree) {
    if (t->gameObject() == nullptr) continue;
    for (Component* c : t->gameObject()->components()) {
      if (c != t && c->hasAwoken()) woken.emplace_back(c);
    }
  }
  for (auto& c : woken) {
    if (c) detail::Guarded([&] { c->OnTransformParentChanged(); });
  }
}

// Doesn't remove the object from a former parent's child list, so it must not be attached yet.
void Transform::AttachUnchecked(Transform* parent) {
  parent_ = parent;
  if (parent != nullptr) parent->children_.push_back(this);
}

Transform* Transform::GetChild(std::size_t index) const {
  if (index >= children_.size())
    throw std::out_of_range("Transform::GetChild: index " + std::to_string(index));
  return children_[index];
}

int Transform::GetSiblingIndex() const {
  if (parent_ != nullptr) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  Engine* engine = Engine::Current();
  if (engine == nullptr || gameObject() == nullptr) return 0;
  auto roots = engine->RootObjects();
  auto it = std::find(roots.begin(), roots.end(), gameObject());
  // A root that isn't found in the engine's list reports 0, the same as the first root.
  return it != roots.end() ? static_cast<int>(it - roots.begin()) : 0;
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  // Removed first, so the index counts places among the other siblings: moving A to 1 in [A, B, C]
  // gives [B, A, C]. The clamp then allows the end position.
  std::erase(siblings, this);
  auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::SetAsLastSibling() {
  if (parent_ != nullptr) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Takes the first child that matches at each level and never backtracks: with two children named
// "a", "a/b" searches only the first. An empty path gives null, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* child : at->children_) {
      if (child->IsDestroyed() || child->gameObject() == nullptr) continue;
      if (child->gameObject()->name() == name) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::root() const {
  const Transform* at = this;
  while (at->parent_ != nullptr) at = at->parent_;
  return const_cast<Transform*>(at);
}

// A null ancestor gives false, as the loop ends before comparing null.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* at = this; at != nullptr; at = at->parent_) {
    if (at == ancestor) return true;
  }
  return false;
}

void Transform::CollectSubtree(std::vector<Transform*>& out) const {
  out.push_back(const_cast<Transform*>(this));
  for (Transform* child : children_) child->CollectSubtree(out);
}

// ---- Local pose

void Transform::SetLocalPosition(Vector3 position) {
  RequireFinite(position, "Transform: local position");
  localPosition_ = position;
}

void Transform::SetLocalRotation(Quaternion rotation) {
  localRotation_ = RequireRotation(rotation, "Transform: local rotation");
}

void Transform::SetLocalScale(Vector3 scale) {
  RequireFinite(scale, "Transform: local scale");
  localScale_ = scale;
}

void Transform::SetLocalPositionAndRotation(Vector3 position, Quaternion rotation) {
  RequireFinite(position, "Transform: local position");
  // RequireRotation throws before the assignment happens, so a bad rotation leaves the position
  // unchanged too.
  localRotation_ = RequireRotation(rotation, "Transform: local rotation");
  localPosition_ = position;
}

// ---- World pose: walked through the parents on every read, so nothing is
// cached and nothing can go stale when a parent moves.

Vector3 Transform::position() const {
  // Starts at the parent, since an object's own rotation and scale don't move its origin. Local
  // (1, 0, 0) under an unrotated parent at (0, 5, 0) with scale 2 gives (2, 5, 0).
  Vector3 p = localPosition_;
  for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
    p = t->localRotation_ * Vector3::Scale(t->localScale_, p) + t->localPosition_;
  }
  return p;
}

Quaternion Transform::rotation() const {
  Quaternion r = localRotation_;
  // Each parent multiplies from the left, so the child's rotation applies first.
  for (const Transform* t = parent_; t != nullptr; t = t->parent_) r = t->localRotation_ * r;
  return r;
}

Vector3 Transform::lossyScale() const {
  Matrix4x4 m = localToWorldMatrix();
  Quaternion r = rotation();
  auto along = [&](int axis, Vector3 unit) {
    Vector4 c = m.GetColumn(axis);
    // Measures each world matrix column along the matching rotated axis; mirroring shows as a
    // negative value, and the skewed part is lost.
    return Vector3::Dot(r * unit, {c.x, c.y, c.z});
  };
  return {along(0, Vector3::right()), along(1, Vector3::up()), along(2, Vector3::forward())};
}

void Transform::SetPosition(Vector3 position) {
  RequireFinite(position, "Transform: position");
  Vector3 local = parent_ != nullptr ? parent_->InverseTransformPoint(position) : position;
  // A zero parent scale turns into infinity in Reciprocal, or NaN when multiplied by a zero
  // component; both are caught here before the position is stored.
  RequireFinite(local, "Transform: position under a parent scaled to zero");
  localPosition_ = local;
}

void Transform::SetRotation(Quaternion rotation) {
  Quaternion world = RequireRotation(rotation, "Transform: rotation");
  // Normalised again so that rounding in the product doesn't build up over repeated calls.
  localRotation_ =
      parent_ != nullptr ? Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * world) : world;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  RequireFinite(position, "Transform: position");
  Quaternion world = RequireRotation(rotation, "Transform: rotation");
  Vector3 local = parent_ != nullptr ? parent_->InverseTransformPoint(position) : position;
  RequireFinite(local, "Transform: position under a parent scaled to zero");
  localPosition_ = local;
  // Checking the rotation above, not just in this call, lets a bad one throw before the position
  // is stored.
  SetRotation(world);
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
    m = Matrix4x4::TRS(t->localPosition_, t->localRotation_, t->localScale_) * m;
  }
  return m;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  return localToWorldMatrix().inverse();
}

Vector3 Transform::TransformPoint(Vector3 point) const {
  // Starts at this object, unlike position(), so its own scale and rotation count; the zero point
  // maps to position().
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    point = t->localRotation_ * Vector3::Scale(t->localScale_, point) + t->localPosition_;
  }
  return point;
}

Vector3 Transform::TransformDirection(Vector3 direction) const {
  return rotation() * direction;
}

Vector3 Transform::TransformVector(Vector3 vector) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    // No translation is added, so moving the object or its parents doesn't affect the result.
    vector = t->localRotation_ * Vector3::Scale(t->localScale_, vector);
  }
  return vector;
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  // Undo each level from the root down: p = S^-1 R^-1 (p - T).
  std::vector<const Transform*> chain;
  // Links lead only upwards, so the chain is collected first and then walked backwards. With the
  // parent from position(), (2, 5, 0) becomes (2, 0, 0) after the subtraction and (1, 0, 0) after
  // the scale.
  for (const Transform* t = this; t != nullptr; t = t->parent_) chain.push_back(t);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform* t = *it;
    point = Vector3::Scale(Reciprocal(t->localScale_),
                           Quaternion::Inverse(t->localRotation_) * (point - t->localPosition_));
  }
  return point;
}

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
  // Scale is left out, so the direction keeps its length and a zero scale does no harm.
  return Quaternion::Inverse(rotation()) * direction;
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
  std::vector<const Transform*> chain;
  for (const Transform* t = this; t != nullptr; t = t->parent_) chain.push_back(t);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform* t = *it;
    // Rotation is undone before scale, the reverse of TransformVector; swapping them would give
    // wrong results under non-uniform scale.
    vector = Vector3::Scale(Reciprocal(t->localScale_), Quaternion::Inverse(t->localRotation_) * vector);
  }
  return vector;
}

}  // namespace engine
