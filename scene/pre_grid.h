// The cell just before one under the same parent, shared by the board's
// cell components: among the active components of type T under the parent
// (hierarchy order), the one before self; null when self is the first, when
// there is no parent or when no active one lies under it; the last one when
// self is not among them.
//
//   MapAssist* previous = ZuFramework::PreviousUnderParent(cell);
#pragma once

#include <algorithm>
#include <vector>

#include "engine/game_object.h"
#include "engine/transform.h"

namespace ZuFramework {

template <class T>
T* PreviousUnderParent(const T* self) {
  engine::Transform* parent = self->transform()->parent();
  if (parent == nullptr) return nullptr;
  std::vector<T*> cells = parent->gameObject()->template GetComponentsInChildren<T>();
  if (cells.empty()) return nullptr;
  auto at = std::find(cells.begin(), cells.end(), self);
  if (at == cells.end()) return cells.back();
  return at == cells.begin() ? nullptr : *(at - 1);
}

}  // namespace ZuFramework
