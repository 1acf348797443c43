// LuaDelagateCreator: wraps a Lua function as a UI action with no argument or
// one typed argument, for the scripts to attach to a control's event
// themselves.
//
//   auto action = LuaDelagateCreator::Bool(onToggle);     // onToggle(isOn)
//   toggle->onValueChanged()->AddListener(action);
//
// An action made from no function does nothing. The call is direct (not
// guarded): a Lua error goes on to whoever invoked the action.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/ui/ui_event.h"
#include "engine/vector.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class LuaDelagateCreator {
 public:
  LuaDelagateCreator() = delete;

  static ui::UIActionPtr<> Void(lua::LuaFunctionPtr func);
  static ui::UIActionPtr<bool> Bool(lua::LuaFunctionPtr func);
  static ui::UIActionPtr<float> Float(lua::LuaFunctionPtr func);
  static ui::UIActionPtr<double> Double(lua::LuaFunctionPtr func);
  static ui::UIActionPtr<engine::Vector2> Vector2(lua::LuaFunctionPtr func);
  static ui::UIActionPtr<engine::Vector3> Vector3(lua::LuaFunctionPtr func);
  static ui::UIActionPtr<std::string> String(lua::LuaFunctionPtr func);
  static ui::UIActionPtr<engine::Object*> Object(lua::LuaFunctionPtr func);
};

}  // namespace ZuFramework
