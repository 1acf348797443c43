// The event system's drag steps. A drag belongs to the nearest object at or
// above the press's hit that handles IDragHandler; it begins in the first
// move that takes the pointer past the drag threshold from where it went
// down, drags at every later move and ends at the release (or a cancel).
#include <stdexcept>

#include "engine/ui/drag_handlers.h"
#include "engine/ui/event_system.h"

namespace ui {

void EventSystem::SetPixelDragThreshold(int pixels) {
  if (pixels < 0) throw std::invalid_argument("EventSystem: the drag threshold cannot be negative");
  pixelDragThreshold_ = pixels;
}

void EventSystem::InitializeDrag(PointerEventData& data, engine::GameObject* over) {
  data.dragging = false;
  data.useDragThreshold = true;
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  ExecuteEvents::Execute(data.pointerDrag.Get(), data,
                         &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  engine::GameObject* target = data.pointerDrag.Get();
  if (target == nullptr) return;
  if (data.dragging) {
    ExecuteEvents::Execute(target, data, &IDragHandler::OnDrag);
    return;
  }
  float threshold = static_cast<float>(pixelDragThreshold_);
  engine::Vector2 moved = data.position - data.pressPosition;
  if (data.useDragThreshold && moved.x * moved.x + moved.y * moved.y < threshold * threshold) return;
  data.dragging = true;
  ExecuteEvents::Execute(target, data, &IBeginDragHandler::OnBeginDrag);
  // A press that another object drags is over for the pressed one: it gets
  // its up now and no click at the release.
  engine::GameObject* pressed = data.pointerPress.Get();
  if (pressed != nullptr && pressed != data.pointerDrag.Get()) {
    ExecuteEvents::Execute(pressed, data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
}

void EventSystem::EndDrag(PointerEventData& data) {
  engine::GameObject* target = data.pointerDrag.Get();
  bool wasDragging = data.dragging;
  data.dragging = false;
  data.pointerDrag = nullptr;
  if (wasDragging) ExecuteEvents::Execute(target, data, &IEndDragHandler::OnEndDrag);
}

}  // namespace ui
