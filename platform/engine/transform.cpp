#include "engine/transform.h"

#include <stdexcept>
#include <string>

#include "engine/engine.h"

namespace engine {

void Transform::SetParent(Transform* parent) {
  if (parent == parent_) return;
  if (parent != nullptr) {
    if (parent->IsDestroyed()) throw std::invalid_argument("SetParent: the parent is destroyed");
    if (parent->IsChildOf(this)) throw std::invalid_argument("SetParent: the parent lies inside the object");
  }
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (gameObject() != nullptr) gameObject()->RefreshActive();
}

Transform* Transform::GetChild(std::size_t index) const {
  if (index >= children_.size())
    throw std::out_of_range("Transform::GetChild: index " + std::to_string(index));
  return children_[index];
}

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

}  // namespace engine
