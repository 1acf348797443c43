/*
 * Decides for each drag whether this scroll rect or the drag handlers in its parents receive it.
 * While the direction is uncertain, the begin event is kept and drag events go nowhere; OnDrag
 * tries again with each new position. Once decided, the kept begin is delivered and the choice
 * holds until OnEndDrag resets it. Start has to run first, as it gathers the handlers and sets the
 * thresholds.
 */
#include "ui/inner_scroll_rect.h"

#include <cmath>

#include "engine/screen.h"

namespace ZuFramework::UIKit {

void InnerScrollRect::Start() {
  ScrollRect::Start();
  // A share of the screen for each axis, taken once: a rate of 0.05 on a width of 1080 gives 54
  // pixels.
  _drageDeltaThreshold = {dragDeltaRate * static_cast<float>(engine::Screen::width()),
                          dragDeltaRate * static_cast<float>(engine::Screen::height())};
  handlers_ = ui::DragHandlersInParents::Of(gameObject());
}

void InnerScrollRect::OnDestroy() {
  ScrollRect::OnDestroy();
  handlers_.Clear();
  _beginDragData.reset();
}

void InnerScrollRect::OnInitializePotentialDrag(ui::PointerEventData& data) {
  // The target is not known yet at this point, so both the parents and this rect are prepared.
  ui::DragHandlersInParents::Deliver(handlers_.initializePotentialDrag, data,
                                     &ui::IInitializePotentialDragHandler::OnInitializePotentialDrag);
  ScrollRect::OnInitializePotentialDrag(data);
}

InnerScrollRect::DragTarget InnerScrollRect::GetDragTarget(engine::Vector2 position) const {
  const float dx = std::fabs(position.x - _startPosition.x);
  const float dy = std::fabs(position.y - _startPosition.y);
  // For a vertical-only rect with threshold 54, a move of 60 across and 10 up goes to the parents,
  // 20 across and 5 up stays uncertain, and 10 across and 60 up is taken at once without a
  // threshold.
  if (!horizontal() && dy < dx)
    return dx >= _drageDeltaThreshold.x ? DragTarget::Parent : DragTarget::Uncertain;
  if (dy > dx && !vertical())
    return dy >= _drageDeltaThreshold.y ? DragTarget::Parent : DragTarget::Uncertain;
  return DragTarget::Self;
}

void InnerScrollRect::OnBeginDrag(ui::PointerEventData& data) {
  if (handlers_.beginDrag.empty()) {
    ScrollRect::OnBeginDrag(data);
    return;
  }
  // Kept until the target is decided; the event system reuses its object for
  // the pointer's later events, so the kept one is a copy.
  _beginDragData = std::make_shared<ui::PointerEventData>(data);
  // Measured from the press, so movement made before the drag began counts too.
  _startPosition = data.pressPosition;
  _dragTarget = GetDragTarget(data.position);
  OnTargetBeginDrag();
}

void InnerScrollRect::OnTargetBeginDrag() {
  if (_dragTarget == DragTarget::Uncertain || !_beginDragData) return;
  // Taken out of the member before delivery, so the null test above stops a second begin for the
  // same drag.
  const std::shared_ptr<ui::PointerEventData> kept = std::move(_beginDragData);
  _beginDragData.reset();
  if (_dragTarget == DragTarget::Self) {
    ScrollRect::OnBeginDrag(*kept);
  } else {
    ui::DragHandlersInParents::Deliver(handlers_.beginDrag, *kept, &ui::IBeginDragHandler::OnBeginDrag);
  }
}

void InnerScrollRect::OnDrag(ui::PointerEventData& data) {
  if (_dragTarget == DragTarget::Uncertain) {
    _dragTarget = GetDragTarget(data.position);
    // Delivers the begin before the switch passes on this same event, so the receiver sees begin
    // ahead of its first drag.
    OnTargetBeginDrag();
  }
  switch (_dragTarget) {
    case DragTarget::Parent:
      ui::DragHandlersInParents::Deliver(handlers_.drag, data, &ui::IDragHandler::OnDrag);
      break;
    case DragTarget::Self:
      ScrollRect::OnDrag(data);
      break;
    case DragTarget::Uncertain:
      break;
  }
}

void InnerScrollRect::OnEndDrag(ui::PointerEventData& data) {
  switch (_dragTarget) {
    case DragTarget::Parent:
      ui::DragHandlersInParents::Deliver(handlers_.endDrag, data, &ui::IEndDragHandler::OnEndDrag);
      break;
    case DragTarget::Self:
      ScrollRect::OnEndDrag(data);
      break;
    // Nobody was given a begin, so nobody gets an end.
    case DragTarget::Uncertain:
      break;
  }
  _dragTarget = DragTarget::Self;
  _beginDragData.reset();
  _startPosition = {};
}

std::unique_ptr<engine::Component> InnerScrollRect::Clone() const {
  auto copy = std::make_unique<InnerScrollRect>(*this);
  // The gathered handlers belong to the original's parents; the copy's own Start collects its own.
  copy->handlers_.Clear();
  copy->_beginDragData.reset();
  copy->_dragTarget = DragTarget::Self;
  return copy;
}

}  // namespace ZuFramework::UIKit
