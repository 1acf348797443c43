// The event trigger: a component that receives the pointer events of its
// object and runs the callbacks of its entries for each kind. Subclasses
// may take the events over by overriding the handlers.
//
//   auto* trigger = button->AddComponent<ui::EventTrigger>();
//   trigger->AddEntry(ui::EventTriggerType::PointerClick, [](ui::BaseEventData& d) { ... });
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace ui {

enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4
};

class EventTrigger : public engine::Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  struct Entry {
    EventTriggerType eventID;
    UIEventPtr<BaseEventData*> callback = std::make_shared<UIEvent<BaseEventData*>>();
  };

  std::vector<Entry>& triggers() { return triggers_; }
  // A new entry of that kind with the callback; the action to remove it with.
  UIActionPtr<BaseEventData*> AddEntry(EventTriggerType type, std::function<void(BaseEventData&)> callback);

  void OnPointerEnter(PointerEventData& data) override { Run(EventTriggerType::PointerEnter, data); }
  void OnPointerExit(PointerEventData& data) override { Run(EventTriggerType::PointerExit, data); }
  void OnPointerDown(PointerEventData& data) override { Run(EventTriggerType::PointerDown, data); }
  void OnPointerUp(PointerEventData& data) override { Run(EventTriggerType::PointerUp, data); }
  void OnPointerClick(PointerEventData& data) override { Run(EventTriggerType::PointerClick, data); }

  // The copy's entries have their own events with the same actions.
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  // The entries of the kind, in order; an entry added meanwhile waits.
  void Run(EventTriggerType type, BaseEventData& data);

  std::vector<Entry> triggers_;
};

}  // namespace ui
