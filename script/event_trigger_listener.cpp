/*
 * Finds or adds the listener component on an object and implements the callback chains behind its
 * event slots. With and Without edit a copy and return it, so a caller must store the result back
 * in the slot for the change to count.
 */
#include "script/event_trigger_listener.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/transform.h"

namespace ZuFramework {

PointerEventChain::PointerEventChain(PointerCallbackPtr callback) {
  if (callback) callbacks_.push_back(std::move(callback));
}

PointerEventChain PointerEventChain::With(PointerCallbackPtr callback, bool first) const {
  PointerEventChain next = *this;
  if (!callback) return next;
  if (first) {
    next.callbacks_.insert(next.callbacks_.begin(), std::move(callback));
  } else {
    next.callbacks_.push_back(std::move(callback));
  }
  return next;
}

PointerEventChain PointerEventChain::Without(const PointerCallbackPtr& callback) const {
  PointerEventChain next = *this;
  // Searches from the end so that the latest duplicate goes: A, B, A without A leaves A, B. A
  // reverse iterator's base() points one element further on, hence the std::next before converting
  // it for erase.
  auto it = std::find(next.callbacks_.rbegin(), next.callbacks_.rend(), callback);
  if (it != next.callbacks_.rend()) next.callbacks_.erase(std::next(it).base());
  return next;
}

bool PointerEventChain::Contains(const PointerCallbackPtr& callback) const {
  return std::find(callbacks_.begin(), callbacks_.end(), callback) != callbacks_.end();
}

void PointerEventChain::Invoke(ui::PointerEventData& data) const {
  // A copy: a callback may change the slot it runs from.
  std::vector<PointerCallbackPtr> callbacks = callbacks_;
  for (const auto& c : callbacks) (*c)(data);
}

EventTriggerListener* EventTriggerListener::Get(engine::GameObject* object) {
  if (object == nullptr || object->IsDestroyed()) return nullptr;
  if (auto* listener = object->GetComponent<EventTriggerListener>()) return listener;
  return object->AddComponent<EventTriggerListener>();
}

EventTriggerListener* EventTriggerListener::Get(engine::Transform* transform) {
  // Only a live transform is asked for its object; the other overload then checks the object
  // itself.
  return transform != nullptr && !transform->IsDestroyed() ? Get(transform->gameObject()) : nullptr;
}

void EventTriggerListener::Run(const PointerEventChain& slot, ui::PointerEventData& data) {
  if (!slot.empty()) slot.Invoke(data);
}

}  // namespace ZuFramework
