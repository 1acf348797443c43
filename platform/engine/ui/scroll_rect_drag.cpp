// The scroll view's drag handling: from the drag's begin the content keeps
// the offset it had from the pointer, on each axis the view scrolls, kept
// between the content's two ends (an axis whose content is not larger than
// the view does not move). The position reads change, so onValueChanged
// follows at LateUpdate.
#include <algorithm>

#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace ui {

namespace {

float& On(engine::Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

}  // namespace

bool ScrollRect::ViewPoint(engine::Vector2 screen, engine::Vector2* point) const {
  RectTransform* view = viewRect();
  return view != nullptr && RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, screen, point);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  // Nothing moves on its own, so there is no motion to stop.
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  Bounds view, content;
  if (!isActiveAndEnabled() || !Measure(&view, &content)) return;
  if (!ViewPoint(data.position, &dragStartPointer_)) return;
  dragStartContentMin_ = content.min;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  Bounds view, content;
  engine::Vector2 pointer;
  if (!dragging_ || !isActiveAndEnabled() || !Measure(&view, &content)) return;
  if (!ViewPoint(data.position, &pointer)) return;
  engine::Vector2 wanted = dragStartContentMin_ + (pointer - dragStartPointer_);
  engine::Vector2 shift{};
  const bool scrolls[2] = {horizontal_, vertical_};
  for (int axis = 0; axis < 2; ++axis) {
    float hidden = On(content.max, axis) - On(content.min, axis) - (On(view.max, axis) - On(view.min, axis));
    if (!scrolls[axis] || !(hidden > 0)) continue;
    float min = std::clamp(On(wanted, axis), On(view.min, axis) - hidden, On(view.min, axis));
    On(shift, axis) = min - On(content.min, axis);
  }
  if (shift != engine::Vector2{}) MoveContent(shift);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
}

}  // namespace ui
