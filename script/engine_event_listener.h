// EngineEventListener: one hook from one named UI control event of one scene
// object to a Lua function, called through the guarded call with a target
// Lua table first and the event's value second. EngineEventListenerType
// holds the seven names it knows.
//
//   auto hook = std::make_shared<EngineEventListener>(EngineEventListenerType::ToggleOnValueChanged,
//                                                     toggleObject, onToggle, view);   // onToggle(view,
//                                                     isOn)
//   hook->SetListener(other);     // the next event calls other
//   hook->Destroy();              // takes exactly its own action off the toggle
//
// An unknown name (names are compared exactly, case included) or an object
// without that control hooks nothing; such a listener never fires. The hook
// reads the listener at each event. Lua functions are never released here;
// dropping them leaves them to the binding's collection. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/game_object.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

struct EngineEventListenerType {
  static constexpr const char* ButtonOnClick = "Button.onClick";
  static constexpr const char* InputFieldOnValueChanged = "InputField.onValueChanged";
  static constexpr const char* InputFieldOnEndEdit = "InputField.onEndEdit";
  static constexpr const char* ScrollRectOnValueChanged = "ScrollRect.onValueChanged";
  static constexpr const char* ToggleOnValueChanged = "Toggle.onValueChanged";
  static constexpr const char* SliderOnValueChanged = "Slider.onValueChanged";
  static constexpr const char* DropdownValueChanged = "Dropdown.onValueChanged";
};

class EngineEventListener {
 public:
  EngineEventListener(std::string_view eventName, engine::GameObject* object, lua::LuaFunctionPtr listener,
                      lua::LuaTablePtr targetLuaTable = nullptr);
  EngineEventListener(const EngineEventListener&) = delete;
  EngineEventListener& operator=(const EngineEventListener&) = delete;

  const lua::LuaFunctionPtr& listener() const { return state_->listener; }
  void SetListener(lua::LuaFunctionPtr listener) { state_->listener = std::move(listener); }
  const lua::LuaTablePtr& targetLuaTable() const { return state_->targetLuaTable; }
  // Whether a control event was hooked (and Destroy has not run).
  bool hooked() const { return static_cast<bool>(_removeAction); }

  // Takes the hook off its control, then forgets it and the listener.
  void Destroy();

  // Shared with the action on the control, so that the hook never reads a
  // freed listener, whoever keeps the control.
  struct State {
    lua::LuaFunctionPtr listener;
    lua::LuaTablePtr targetLuaTable;
  };

 private:
  std::shared_ptr<State> state_;
  std::function<void()> _removeAction;
};

}  // namespace ZuFramework
