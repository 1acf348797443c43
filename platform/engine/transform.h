// The transform of a scene object: its place in the hierarchy (parent and
// children). Every scene object has exactly one, as its first component.
//
//   child->transform()->SetParent(root->transform());
//   engine::Transform* reporter = launch->transform()->Find("Reporter");
//   engine::Transform* deep = root->transform()->Find("Panel/Button");
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace engine {

class Transform final : public Component {
 public:
  Transform() = default;

  Transform* parent() const { return parent_; }
  // Moves the object under parent (null: to the root). Refuses, with
  // std::invalid_argument, a parent that is the object itself or inside it.
  // Active-in-hierarchy changes run the enable/disable callbacks.
  void SetParent(Transform* parent);

  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t index) const;  // std::out_of_range past the end
  const std::vector<Transform*>& children() const { return children_; }

  // Child by name; "a/b" walks down one name per level. Inactive children count.
  Transform* Find(std::string_view path) const;

  Transform* root() const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too

  // Depth-first, this object first.
  void CollectSubtree(std::vector<Transform*>& out) const;

 private:
  friend class GameObject;
  friend class Engine;
  friend GameObject* Instantiate(const GameObject* original, Transform* parent);
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
