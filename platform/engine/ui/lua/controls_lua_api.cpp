// The controls, their events and the actions attached to them, for the scripts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/lua/lua_api_parts.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "lua/class_builder.h"
#include "lua/delegate.h"

namespace ui::lua_api {

namespace {

// One event type and its action type. AddListener takes an action (made by
// the host or by LuaDelagateCreator) or a Lua function, which it wraps in a
// new action and returns for RemoveListener.
template <class... A>
void RegisterEvent(lua::LuaState& state, const char* eventPath, const char* actionPath) {
  using Event = UIEvent<A...>;
  using Action = UIAction<A...>;
  using Ptr = UIActionPtr<A...>;
  // The pack A becomes the parameters of Invoke: one bool for BoolAction, none for the plain
  // Action.
  lua::ClassBuilder<Action>(state, actionPath).Method("Invoke", [](const Action& a, A... args) {
    a.Invoke(args...);
  });
  // The AddListener form for a ready action returns nothing, since the script already holds what
  // RemoveListener needs. The listener count goes out as a double, which is exact up to 2^53.
  lua::ClassBuilder<Event>(state, eventPath)
      .Method("AddListener", [](Event& e, Ptr action) { e.AddListener(std::move(action)); })
      .Method("AddListener",
              [](Event& e, std::function<void(A...)> call) -> Ptr {
                // An empty function adds no listener and gives null back; calling an empty
                // std::function would throw std::bad_function_call.
                if (!call) return nullptr;
                // A script has to keep this return value to remove the listener later:
                // RemoveListener takes the action, not the function.
                return e.AddListener(std::move(call));
              })
      .Method("RemoveListener", [](Event& e, Ptr action) { e.RemoveListener(action); })
      .Method("RemoveAllListeners", &Event::RemoveAllListeners)
      .Method("GetListenerCount", [](const Event& e) { return static_cast<double>(e.GetListenerCount()); })
      .Method("Invoke", [](const Event& e, A... args) { e.Invoke(args...); });
}

// Each call makes one event and action pair for one argument list. A control's event goes by the
// class of its argument type, so both InputField events, which carry a std::string, are
// StringEvent. float and double are separate C++ types and so have separate pairs.
void RegisterEvents(lua::LuaState& state) {
  RegisterEvent<>(state, "Engine.UI.Event", "Engine.UI.Action");
  RegisterEvent<bool>(state, "Engine.UI.BoolEvent", "Engine.UI.BoolAction");
  RegisterEvent<int>(state, "Engine.UI.IntEvent", "Engine.UI.IntAction");
  RegisterEvent<float>(state, "Engine.UI.FloatEvent", "Engine.UI.FloatAction");
  RegisterEvent<double>(state, "Engine.UI.DoubleEvent", "Engine.UI.DoubleAction");
  RegisterEvent<std::string>(state, "Engine.UI.StringEvent", "Engine.UI.StringAction");
  RegisterEvent<engine::Vector2>(state, "Engine.UI.Vector2Event", "Engine.UI.Vector2Action");
  RegisterEvent<engine::Vector3>(state, "Engine.UI.Vector3Event", "Engine.UI.Vector3Action");
  RegisterEvent<engine::Object*>(state, "Engine.UI.ObjectEvent", "Engine.UI.ObjectAction");
}

// Selectable is registered first, as the controls after it name it as their base. Assigning a
// property runs the C++ setter, so a change from a script takes the same path as one from the
// host.
void RegisterSelectables(lua::LuaState& state) {
  lua::ClassBuilder<Selectable>(state, "Engine.UI.Selectable")
      .Base<engine::Component>()
      .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
      .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic)
      .Method("IsInteractable", &Selectable::IsInteractable)
      .Method("Select", &Selectable::Select);

  // onClick has a getter only: scripts add listeners to the button's event and cannot put another
  // event in its place.
  lua::ClassBuilder<Button>(state, "Engine.UI.Button")
      .Base<Selectable>()
      .Property("onClick", &Button::onClick);

  lua::ClassBuilder<Toggle>(state, "Engine.UI.Toggle")
      .Base<Selectable>()
      .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
      .Property("onValueChanged", &Toggle::onValueChanged);

  // Assigning value runs SetValue. The silent form is a method of its own, since a property has
  // room for one setter.
  lua::ClassBuilder<Slider>(state, "Engine.UI.Slider")
      .Base<Selectable>()
      .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
      .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
      .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
      .Property("value", &Slider::value, &Slider::SetValue)
      .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Property("onValueChanged", &Slider::onValueChanged);

  lua::ClassBuilder<Dropdown>(state, "Engine.UI.Dropdown")
      .Base<Selectable>()
      .Property("options",
                [](const Dropdown& d) {
                  // Builds a new list of the option texts on each read, so changing that list in
                  // C++ leaves the dropdown as it was; AddOptions and ClearOptions are the calls
                  // that change it. A dropdown without options gives an empty list.
                  std::vector<std::string> texts;
                  for (const auto& o : d.options()) texts.push_back(o.text);
                  return texts;
                })
      .Method("AddOptions", [](Dropdown& d, std::vector<std::string> texts) { d.AddOptions(texts); })
      .Method("ClearOptions", &Dropdown::ClearOptions)
      .Property("value", &Dropdown::value, &Dropdown::SetValue)
      .Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify)
      .Method("RefreshShownValue", &Dropdown::RefreshShownValue)
      .Property("captionText", &Dropdown::captionText, &Dropdown::SetCaptionText)
      .Property("onValueChanged", &Dropdown::onValueChanged);

  // Assigning text runs SetText, so with characterLimit 5 the value "hello world" is kept and read
  // back as "hello". The getter lambda returns a copy, as its deduced return type drops the
  // reference.
  lua::ClassBuilder<InputField>(state, "Engine.UI.InputField")
      .Base<Selectable>()
      .Property(
          "text", [](const InputField& f) { return f.text(); },
          [](InputField& f, std::string t) { f.SetText(std::move(t)); })
      .Method("SetTextWithoutNotify",
              [](InputField& f, std::string t) { f.SetTextWithoutNotify(std::move(t)); })
      .Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
      .Property("readOnly", &InputField::readOnly, &InputField::SetReadOnly)
      .Property("textComponent", &InputField::textComponent, &InputField::SetTextComponent)
      .Property("placeholder", &InputField::placeholder, &InputField::SetPlaceholder)
      .Property("isFocused", &InputField::isFocused)
      .Method("ActivateInputField", &InputField::ActivateInputField)
      .Method("DeactivateInputField", &InputField::DeactivateInputField)
      .Property("onValueChanged", &InputField::onValueChanged)
      .Property("onEndEdit", &InputField::onEndEdit);
}

void RegisterScrollRect(lua::LuaState& state) {
  using S = ScrollRect;
  // ScrollRect is registered on Component, not on Selectable, so it gets no interactable or
  // Select. viewRect and velocity have no setter; a script that wants the movement ended calls
  // StopMovement.
  lua::ClassBuilder<S>(state, "Engine.UI.ScrollRect")
      .Base<engine::Component>()
      .Property("content", &S::content, &S::SetContent)
      .Property("viewport", &S::viewport, &S::SetViewport)
      .Property("viewRect", &S::viewRect)
      .Property("horizontal", &S::horizontal, &S::SetHorizontal)
      .Property("vertical", &S::vertical, &S::SetVertical)
      .Property("normalizedPosition", &S::normalizedPosition, &S::SetNormalizedPosition)
      .Property("horizontalNormalizedPosition", &S::horizontalNormalizedPosition,
                &S::SetHorizontalNormalizedPosition)
      .Property("verticalNormalizedPosition", &S::verticalNormalizedPosition,
                &S::SetVerticalNormalizedPosition)
      .Property("velocity", &S::velocity)
      .Method("StopMovement", &S::StopMovement)
      .Property("onValueChanged", &S::onValueChanged);
}

}  // namespace

// The events come first because the controls' properties hand them out.
void RegisterControls(lua::LuaState& state) {
  RegisterEvents(state);
  RegisterSelectables(state);
  RegisterScrollRect(state);
}

}  // namespace ui::lua_api
