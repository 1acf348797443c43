/*
 * Ties callbacks to event kinds: AddEntry wraps each callback in an action on an entry with its
 * own event, and Run invokes the events of the entries whose kind matches.
 */
#include "engine/ui/event_trigger.h"

namespace ui {

UIActionPtr<BaseEventData*> EventTrigger::AddEntry(EventTriggerType type,
                                                   std::function<void(BaseEventData&)> callback) {
  auto action = MakeAction(std::function<void(BaseEventData*)>([callback](BaseEventData* data) {
    if (callback && data != nullptr) callback(*data);
  }));
  Entry entry{type};
  entry.callback->AddListener(action);
  triggers_.push_back(std::move(entry));
  return action;
}

void EventTrigger::Run(EventTriggerType type, BaseEventData& data) {
  // Shared pointers held here keep each event alive, and the loop valid, even when a callback adds
  // or clears entries.
  std::vector<UIEventPtr<BaseEventData*>> callbacks;
  for (const auto& e : triggers_) {
    if (e.eventID == type && e.callback) callbacks.push_back(e.callback);
  }
  for (const auto& c : callbacks) c->Invoke(&data);
}

std::unique_ptr<engine::Component> EventTrigger::Clone() const {
  auto copy = CloneOf(*this);
  for (auto& e : static_cast<EventTrigger&>(*copy).triggers_) {
    // Without an event of its own, a listener added to the copy would fire for the original too.
    if (e.callback) e.callback = std::make_shared<UIEvent<BaseEventData*>>(*e.callback);
  }
  return copy;
}

}  // namespace ui
