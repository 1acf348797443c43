// EventTriggerManager: attaches the scripts' functions to the pointer-event
// slots of scene objects (through their EventTriggerListener) and hands out
// listener ids to take them off again. A component of the launch table.
//
//   int id = EventTriggerManager::Instance()->AddPointerClickListener(button, onClick, false);
//   EventTriggerManager::Instance()->RemovePointerClickListener(button, id);
//
// Ids start at 1, grow by one per attached function and are never reused,
// not even after Restart. A function is called directly (not guarded): a Lua
// error goes on to the UI event system, which logs it. Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "core/zu_component.h"
#include "lua/lua_ref.h"
#include "script/event_trigger_listener.h"

namespace ZuFramework {

class EventTriggerManager : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static EventTriggerManager* Instance() { return s_instance; }

  // The new listener id, or 0 when the object is missing or destroyed or the
  // function is none or released (the object gets its EventTriggerListener
  // all the same when it is there). topPriority puts it before the slot's
  // other callbacks, else after them.
  std::int32_t AddPointerClickListener(engine::GameObject* object, lua::LuaFunctionPtr func,
                                       bool topPriority);
  std::int32_t AddPointerDownListener(engine::GameObject* object, lua::LuaFunctionPtr func, bool topPriority);
  std::int32_t AddPointerUpListener(engine::GameObject* object, lua::LuaFunctionPtr func, bool topPriority);
  std::int32_t AddPointerEnterListener(engine::GameObject* object, lua::LuaFunctionPtr func,
                                       bool topPriority);
  std::int32_t AddPointerExitListener(engine::GameObject* object, lua::LuaFunctionPtr func, bool topPriority);
  // Takes the id's callback off that slot of that object; any other id, slot
  // or object changes nothing.
  void RemovePointerClickListener(engine::GameObject* object, std::int32_t id);
  void RemovePointerDownListener(engine::GameObject* object, std::int32_t id);
  void RemovePointerUpListener(engine::GameObject* object, std::int32_t id);
  void RemovePointerEnterListener(engine::GameObject* object, std::int32_t id);
  void RemovePointerExitListener(engine::GameObject* object, std::int32_t id);

  // Forgets every id; the callbacks stay on their objects.
  void Restart() override;

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  using Slot = PointerEventChain EventTriggerListener::*;
  std::int32_t Add(Slot slot, engine::GameObject* object, lua::LuaFunctionPtr func, bool topPriority);
  void Remove(Slot slot, engine::GameObject* object, std::int32_t id);

  std::int32_t _increment = 0;
  std::map<std::int32_t, PointerCallbackPtr> _listenerDict;

  static inline EventTriggerManager* s_instance = nullptr;
};

}  // namespace ZuFramework
