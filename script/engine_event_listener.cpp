/*
 * Connects a control's event to a Lua function and keeps the means to disconnect it. The
 * constructor passes the event name to HookNamed, which picks the control type; HookControl finds
 * that component, and HookEvent adds the action and returns a function that removes it. An empty
 * function coming back through this chain means that nothing was hooked.
 */
#include "script/engine_event_listener.h"

#include <string>

#include "engine/ui/controls.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "script/lua_function_helper.h"

namespace ZuFramework {

namespace {

using State = EngineEventListener::State;

// Adds an action calling the listener to the event; the action that takes
// exactly it off again.
template <class... A>
std::function<void()> HookEvent(const ui::UIEventPtr<A...>& event, std::shared_ptr<State> state) {
  // The action owns the shared state and reads the listener when the event fires, so SetListener
  // takes effect without hooking again. An event without a value, where A is empty, passes the
  // target table alone.
  auto action = ui::MakeAction(std::function<void(A...)>(
      [state](A... value) { LuaFunctionHelper::Call(state->listener, state->targetLuaTable, value...); }));
  event->AddListener(action);
  // A weak reference keeps the remover from prolonging the event's life; if the event has gone,
  // there is nothing left to take off.
  std::weak_ptr<ui::UIEvent<A...>> weak = event;
  return [weak, action] {
    if (auto e = weak.lock()) e->RemoveListener(action);
  };
}

template <class Control, class Get>
std::function<void()> HookControl(engine::GameObject* object, Get event,
                                  const std::shared_ptr<State>& state) {
  auto* control = object->GetComponent<Control>();
  if (control == nullptr) return {};
  return HookEvent((control->*event)(), state);
}

std::function<void()> HookNamed(std::string_view name, engine::GameObject* object,
                                const std::shared_ptr<State>& state) {
  using T = EngineEventListenerType;
  if (name == T::ButtonOnClick) return HookControl<ui::Button>(object, &ui::Button::onClick, state);
  if (name == T::InputFieldOnValueChanged)
    return HookControl<ui::InputField>(object, &ui::InputField::onValueChanged, state);
  if (name == T::InputFieldOnEndEdit)
    return HookControl<ui::InputField>(object, &ui::InputField::onEndEdit, state);
  if (name == T::ScrollRectOnValueChanged)
    return HookControl<ui::ScrollRect>(object, &ui::ScrollRect::onValueChanged, state);
  if (name == T::ToggleOnValueChanged)
    return HookControl<ui::Toggle>(object, &ui::Toggle::onValueChanged, state);
  if (name == T::SliderOnValueChanged)
    return HookControl<ui::Slider>(object, &ui::Slider::onValueChanged, state);
  if (name == T::DropdownValueChanged)
    return HookControl<ui::Dropdown>(object, &ui::Dropdown::onValueChanged, state);
  return {};
}

}  // namespace

EngineEventListener::EngineEventListener(std::string_view eventName, engine::GameObject* object,
                                         lua::LuaFunctionPtr listener, lua::LuaTablePtr targetLuaTable)
    : state_(std::make_shared<State>(State{std::move(listener), std::move(targetLuaTable)})) {
  if (object != nullptr && !object->IsDestroyed()) _removeAction = HookNamed(eventName, object, state_);
}

void EngineEventListener::Destroy() {
  if (_removeAction) _removeAction();
  _removeAction = nullptr;
  // Cleared in the shared state, so an action that still holds the state no longer keeps the Lua
  // function.
  state_->listener = nullptr;
}

}  // namespace ZuFramework
