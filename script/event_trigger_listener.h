// EventTriggerListener: the per-object receiver of the UI event system's five
// pointer events (click, down, up, enter, exit), each with a slot holding an
// ordered chain of callbacks. EventTriggerManager attaches the scripts'
// functions to these slots; scripts may also assign a slot directly.
//
//   auto* listener = EventTriggerListener::Get(button);           // added when missing
//   listener->onPointerClick = listener->onPointerClick.With(callback);   // runs last
//   listener->onPointerClick = listener->onPointerClick.Without(callback);
//
// A slot runs its chain in order; an exception from a callback goes on to
// the event system (which logs it) and the later callbacks do not run. The
// base trigger's own entries are not run for these five events. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/event_trigger.h"

namespace ZuFramework {

using PointerCallback = std::function<void(ui::PointerEventData&)>;
// One callback; a chain tells its callbacks apart by this pointer.
using PointerCallbackPtr = std::shared_ptr<const PointerCallback>;

// A slot's value: a chain of callbacks, empty for none. A change makes a new
// chain, so a chain that is running is never changed under it.
class PointerEventChain {
 public:
  PointerEventChain() = default;
  explicit PointerEventChain(PointerCallbackPtr callback);

  bool empty() const { return callbacks_.empty(); }
  std::size_t size() const { return callbacks_.size(); }
  const std::vector<PointerCallbackPtr>& callbacks() const { return callbacks_; }

  // The chain with the callback added first (runs before the others) or last.
  PointerEventChain With(PointerCallbackPtr callback, bool first = false) const;
  // The chain without the last entry of that callback; unchanged when absent.
  PointerEventChain Without(const PointerCallbackPtr& callback) const;
  bool Contains(const PointerCallbackPtr& callback) const;

  void Invoke(ui::PointerEventData& data) const;

 private:
  std::vector<PointerCallbackPtr> callbacks_;
};

class EventTriggerListener : public ui::EventTrigger {
 public:
  // The object's listener, added to it when it has none; null for a missing
  // or destroyed object.
  static EventTriggerListener* Get(engine::GameObject* object);
  static EventTriggerListener* Get(engine::Transform* transform);

  PointerEventChain onPointerClick;
  PointerEventChain onPointerDown;
  PointerEventChain onPointerUp;
  PointerEventChain onPointerEnter;
  PointerEventChain onPointerExit;

  void OnPointerClick(ui::PointerEventData& data) override { Run(onPointerClick, data); }
  void OnPointerDown(ui::PointerEventData& data) override { Run(onPointerDown, data); }
  void OnPointerUp(ui::PointerEventData& data) override { Run(onPointerUp, data); }
  void OnPointerEnter(ui::PointerEventData& data) override { Run(onPointerEnter, data); }
  void OnPointerExit(ui::PointerEventData& data) override { Run(onPointerExit, data); }

  // A copy of an object keeps its callbacks (they live as long as the object).
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  static void Run(const PointerEventChain& slot, ui::PointerEventData& data);
};

}  // namespace ZuFramework
