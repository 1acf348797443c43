/*
 * Stores one Lua function per event name and releases it when it is replaced, removed or the
 * component is destroyed. Each dispatch looks the name up afresh, so a change takes effect from
 * the next event.
 */
#include "ui/animation_event_stub.h"

#include <utility>

#include "script/lua_function_helper.h"

namespace ZuFramework::UIKit {

void AnimationEventStub::AddListener(const std::string& eventName, lua::LuaFunctionPtr listener) {
  ZU_DCHECK_MAIN_THREAD();
  lua::LuaFunctionPtr& slot = _listenerDict[eventName];
  // Adding the same function again must not dispose it, since the slot goes on holding it.
  if (slot && slot != listener) LuaFunctionHelper::Dispose(slot);
  slot = std::move(listener);
}

void AnimationEventStub::RemoveListener(const std::string& eventName) {
  ZU_DCHECK_MAIN_THREAD();
  auto it = _listenerDict.find(eventName);
  if (it == _listenerDict.end()) return;
  lua::LuaFunctionPtr func = std::move(it->second);
  _listenerDict.erase(it);
  LuaFunctionHelper::Dispose(func);
}

void AnimationEventStub::DispatchEvent(const std::string& eventName) {
  ZU_DCHECK_MAIN_THREAD();
  auto it = _listenerDict.find(eventName);
  if (it == _listenerDict.end()) return;
  const lua::LuaFunctionPtr func = it->second;  // the call may remove it
  LuaFunctionHelper::Call(func);
}

void AnimationEventStub::OnDestroy() {
  auto listeners = std::move(_listenerDict);
  _listenerDict.clear();
  for (auto& [name, func] : listeners) LuaFunctionHelper::Dispose(func);
}

std::unique_ptr<engine::Component> AnimationEventStub::Clone() const {
  // The map is not copied: with shared pointers either component could dispose functions the other
  // still calls.
  auto copy = std::make_unique<AnimationEventStub>();
  return copy;
}

}  // namespace ZuFramework::UIKit
