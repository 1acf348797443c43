// The graphic raycaster: put on a canvas's object, it lets pointers hit the
// graphics of that canvas (those whose nearest canvas it is). A canvas
// without one is drawn but never hit.
//
//   canvasObject->AddComponent<ui::GraphicRaycaster>();
//   auto hits = ui::GraphicRaycaster::RaycastAll({540, 960});   // front first, every canvas
//
// A graphic is hit when it is a raycast target, active and enabled, and its
// Raycast agrees (inside its rectangle, not blocked by a canvas group or a
// raycast filter). Hits come front first: the reverse of the drawing order.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/ui/event_data.h"

namespace ui {

class Canvas;

class GraphicRaycaster : public engine::Component {
 public:
  // The hits of this raycaster's canvas only.
  void Raycast(engine::Vector2 screenPoint, std::vector<RaycastResult>& results) const;
  // The hits of every enabled raycaster, front first.
  static std::vector<RaycastResult> RaycastAll(engine::Vector2 screenPoint);

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ui
