// A scroll view inside other draggable views (a vertical list in a
// horizontal page view): a drag across the directions it scrolls is handed
// to the drag handlers of its parent and ancestors once it has covered
// dragDeltaRate of the screen; until then it belongs to nobody. A drag along
// its own direction scrolls it as a scroll view.
//
//   auto* list = page->AddComponent<ZuFramework::UIKit::InnerScrollRect>();
//   list->SetHorizontal(false);            // vertical only: sideways drags go to the page view
//   list->dragDeltaRate = 0.05f;           // 5 % of the screen before they do
//
// With no begin-drag handler above it, it is a plain scroll view. The
// handlers above are collected at start (inactive ones included). Main
// thread only.
#pragma once

#include <memory>

#include "engine/ui/drag_handlers.h"
#include "engine/ui/scroll_rect.h"
#include "engine/vector.h"

namespace ZuFramework::UIKit {

class InnerScrollRect : public ui::ScrollRect {
 public:
  enum class DragTarget { Self = 0, Parent = 1, Uncertain = 2 };

  void OnInitializePotentialDrag(ui::PointerEventData& data) override;
  void OnBeginDrag(ui::PointerEventData& data) override;
  void OnDrag(ui::PointerEventData& data) override;
  void OnEndDrag(ui::PointerEventData& data) override;

  // Who receives a drag now at the position, from the press position and the threshold.
  DragTarget GetDragTarget(engine::Vector2 position) const;
  DragTarget dragTarget() const { return _dragTarget; }

  void Start() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;

  float dragDeltaRate = 0.05f;

 private:
  void OnTargetBeginDrag();

  ui::DragHandlersInParents handlers_;  // the four receiver lists
  std::shared_ptr<ui::PointerEventData> _beginDragData;
  engine::Vector2 _startPosition;
  engine::Vector2 _drageDeltaThreshold;
  DragTarget _dragTarget = DragTarget::Self;
};

}  // namespace ZuFramework::UIKit
