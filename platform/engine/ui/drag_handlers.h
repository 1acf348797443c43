// The drag events of the UI event system: a potential drag at the press, the
// begin once the pointer has moved past the event system's drag threshold,
// a drag for every later move, and the end at the release.
//
//   class Slide : public engine::Component, public ui::IBeginDragHandler, public ui::IDragHandler {
//     void OnBeginDrag(ui::PointerEventData& data) override { start_ = data.position; }
//     void OnDrag(ui::PointerEventData& data) override { Move(data.delta); }  // screen pixels, y up
//   };
//
// The drag belongs to the nearest object at or above the press's hit that has
// an IDragHandler (PointerEventData::pointerDrag); all four events go to the
// handlers of that object. docs/ui-engine.md gives the rules. Main thread only.
#pragma once

#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"

namespace ui {

class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace ui
