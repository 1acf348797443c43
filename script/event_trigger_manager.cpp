/*
 * Attaches Lua functions to the pointer-event slots of scene objects and gives out a number for
 * each, by which it can be taken off again. The public methods differ only in the slot they pass
 * to Add or Remove. _listenerDict maps each number to the same callback pointer that sits in the
 * chain, because chains tell callbacks apart by pointer.
 */
#include "script/event_trigger_manager.h"

#include <memory>
#include <utility>

#include "engine/game_object.h"
#include "lua/stack.h"

namespace ZuFramework {

namespace {

bool Live(const engine::GameObject* object) {
  return object != nullptr && !object->IsDestroyed();
}

// The event data as the scripts get it: shared, so a script that keeps it
// never holds a freed object.
std::shared_ptr<ui::PointerEventData> Shared(ui::PointerEventData& data) {
  // Succeeds only when a shared_ptr already owns the data. Otherwise the script gets a copy, and
  // what it changes there does not reach the event system's own object.
  if (auto shared = data.weak_from_this().lock()) return shared;
  return std::make_shared<ui::PointerEventData>(data);
}

}  // namespace

void EventTriggerManager::Awake() {
  s_instance = this;
}

void EventTriggerManager::OnDestroy() {
  _listenerDict.clear();
  // If another manager has since run Awake, s_instance points to that one and must stay set.
  if (s_instance == this) s_instance = nullptr;
}

void EventTriggerManager::Restart() {
  // Forgets the numbers but leaves the chains as they are, since these hold their own references
  // to the callbacks. _increment keeps counting, so new numbers carry on from the old ones.
  _listenerDict.clear();
}

// Returns 0 when nothing was attached, for a missing or destroyed object or a missing or released
// function.
std::int32_t EventTriggerManager::Add(Slot slot, engine::GameObject* object, lua::LuaFunctionPtr func,
                                      bool topPriority) {
  if (!Live(object)) return 0;
  EventTriggerListener* listener = EventTriggerListener::Get(object);
  if (!func || func->IsReleased()) return 0;
  auto callback = std::make_shared<const PointerCallback>(
      [func](ui::PointerEventData& data) { func->Call(Shared(data)); });
  // Counted up before use: with _increment at 4, the new callback is stored and returned as 5.
  ++_increment;
  _listenerDict[_increment] = callback;
  listener->*slot = (listener->*slot).With(callback, topPriority);
  return _increment;
}

void EventTriggerManager::Remove(Slot slot, engine::GameObject* object, std::int32_t id) {
  if (!Live(object)) return;
  EventTriggerListener* listener = EventTriggerListener::Get(object);
  auto it = _listenerDict.find(id);
  if (it == _listenerDict.end()) return;
  PointerEventChain& chain = listener->*slot;
  if (!chain.Contains(it->second)) return;  // another slot or object: keep the id for its own
  // The chain is changed before the entry is erased, because it->second is invalid afterwards.
  chain = chain.Without(it->second);
  _listenerDict.erase(it);
}

std::int32_t EventTriggerManager::AddPointerClickListener(engine::GameObject* o, lua::LuaFunctionPtr f,
                                                          bool top) {
  // The slot is a pointer to member, which Add applies to the object's own listener.
  return Add(&EventTriggerListener::onPointerClick, o, std::move(f), top);
}
std::int32_t EventTriggerManager::AddPointerDownListener(engine::GameObject* o, lua::LuaFunctionPtr f,
                                                         bool top) {
  return Add(&EventTriggerListener::onPointerDown, o, std::move(f), top);
}
std::int32_t EventTriggerManager::AddPointerUpListener(engine::GameObject* o, lua::LuaFunctionPtr f,
                                                       bool top) {
  return Add(&EventTriggerListener::onPointerUp, o, std::move(f), top);
}
std::int32_t EventTriggerManager::AddPointerEnterListener(engine::GameObject* o, lua::LuaFunctionPtr f,
                                                          bool top) {
  return Add(&EventTriggerListener::onPointerEnter, o, std::move(f), top);
}
std::int32_t EventTriggerManager::AddPointerExitListener(engine::GameObject* o, lua::LuaFunctionPtr f,
                                                         bool top) {
  return Add(&EventTriggerListener::onPointerExit, o, std::move(f), top);
}

void EventTriggerManager::RemovePointerClickListener(engine::GameObject* o, std::int32_t id) {
  Remove(&EventTriggerListener::onPointerClick, o, id);
}
void EventTriggerManager::RemovePointerDownListener(engine::GameObject* o, std::int32_t id) {
  Remove(&EventTriggerListener::onPointerDown, o, id);
}
void EventTriggerManager::RemovePointerUpListener(engine::GameObject* o, std::int32_t id) {
  Remove(&EventTriggerListener::onPointerUp, o, id);
}
void EventTriggerManager::RemovePointerEnterListener(engine::GameObject* o, std::int32_t id) {
  Remove(&EventTriggerListener::onPointerEnter, o, id);
}
void EventTriggerManager::RemovePointerExitListener(engine::GameObject* o, std::int32_t id) {
  Remove(&EventTriggerListener::onPointerExit, o, id);
}

}  // namespace ZuFramework
