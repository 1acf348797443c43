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
// handlers of that object. docs/ui-engine.md gives the rules. A component
// that hands drags on to the views around it finds their handlers with
// DragHandlersInParents:
//
//   auto above = ui::DragHandlersInParents::Of(gameObject());   // the parent and up, inactive ones too
//   ui::DragHandlersInParents::Deliver(above.beginDrag, data, &ui::IBeginDragHandler::OnBeginDrag);
//
// Main thread only.
#pragma once

#include <vector>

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

// The components of an object's parent and of its ancestors, inactive and
// disabled ones included, that handle each drag event: nearest object first,
// each object's in component order.
struct DragHandlersInParents {
  using List = std::vector<engine::Handle<engine::Component>>;
  List initializePotentialDrag, beginDrag, drag, endDrag;

  // Empty lists for a missing object or one without a parent.
  static DragHandlersInParents Of(const engine::GameObject* object) {
    DragHandlersInParents out;
    engine::Transform* parent = object != nullptr ? object->transform()->parent() : nullptr;
    if (parent == nullptr) return out;
    const engine::GameObject* above = parent->gameObject();
    Collect<IInitializePotentialDragHandler>(above, out.initializePotentialDrag);
    Collect<IBeginDragHandler>(above, out.beginDrag);
    Collect<IDragHandler>(above, out.drag);
    Collect<IEndDragHandler>(above, out.endDrag);
    return out;
  }
  void Clear() {
    initializePotentialDrag.clear();
    beginDrag.clear();
    drag.clear();
    endDrag.clear();
  }

  // Calls every listed component not destroyed since, whether or not it is
  // active; an exception goes to the console and the next one still runs.
  template <class H>
  static void Deliver(const List& handlers, PointerEventData& data, void (H::*method)(PointerEventData&)) {
    const List copy = handlers;  // a handler may change the list it came from
    for (const auto& handle : copy) {
      auto* handler = dynamic_cast<H*>(handle.Get());
      if (handler == nullptr) continue;
      try {
        (handler->*method)(data);
      } catch (...) {
        engine::Console::Exception(std::current_exception());
      }
    }
  }

 private:
  template <class H>
  static void Collect(const engine::GameObject* from, List& out) {
    for (H* h : from->GetComponentsInParent<H>(true)) out.emplace_back(dynamic_cast<engine::Component*>(h));
  }
};

}  // namespace ui
