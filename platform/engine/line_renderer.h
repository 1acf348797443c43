// A line through a list of points (in the object's space or the world's):
// what code reads and writes; nothing is drawn headless.
//
//   auto* line = arc->AddComponent<engine::LineRenderer>();
//   line->SetPositions({{0, 0, 0}, {10, 0, 0}});
//   engine::Vector3 end = line->GetPosition(1);
//
// Main thread only.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/vector.h"

namespace engine {

class LineRenderer final : public Component {
 public:
  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points are (0, 0, 0); a count below 0 is std::invalid_argument.
  void SetPositionCount(int count) {
    if (count < 0) throw std::invalid_argument("LineRenderer: positionCount " + std::to_string(count));
    positions_.resize(static_cast<std::size_t>(count));
  }
  // An index outside 0 .. positionCount - 1 is std::out_of_range.
  Vector3 GetPosition(int index) const { return positions_.at(static_cast<std::size_t>(index)); }
  void SetPosition(int index, Vector3 position) { positions_.at(static_cast<std::size_t>(index)) = position; }
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
  const std::vector<Vector3>& positions() const { return positions_; }
  bool useWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool on) { useWorldSpace_ = on; }

  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  std::vector<Vector3> positions_;
  bool useWorldSpace_ = true;
};

}  // namespace engine
