/*
 * Drives a touch keyboard by polling. Open keeps the platform's keyboard object, and Update
 * compares its status with the one seen last and turns each change into calls to the registered
 * Lua functions. The functions belong to this component, which disposes them when they are
 * replaced or when it is destroyed. In the editor no keyboard object is kept, so Update returns at
 * once there.
 */
#include "ui/keyboard.h"

#include <utility>

#include "engine/application.h"
#include "engine/input.h"
#include "script/lua_function_helper.h"
#include "ui/editor_input_field.h"

namespace ZuFramework::UIKit {

namespace {

void Replace(lua::LuaFunctionPtr& slot, lua::LuaFunctionPtr func) {
  // Registering the function already held must not dispose it, since the slot goes on using it.
  if (slot && slot != func) LuaFunctionHelper::Dispose(slot);
  slot = std::move(func);
}

}  // namespace

void Keyboard::Open(const std::string& openText) {
  ZU_DCHECK_MAIN_THREAD();
  using InputType = ui::InputField::InputType;
  if (engine::TouchScreenKeyboard::isSupported()) {
    text = openText;
    const bool secure = _inputType == InputType::Password;
    // Password input never gets autocorrection; the two are separate values of one input type.
    const bool autocorrection = !secure && _inputType == InputType::AutoCorrect;
    _keyboard =
        engine::TouchScreenKeyboard::Open(openText, _keyboardType, autocorrection, _multiLine, secure);
  } else if (engine::Application::isEditor()) {
    EditorInputField* field = EditorInputField::Instance();
    if (field == nullptr) return;
    field->RegOnSubmit(_onSubmit);  // lent: the keyboard still owns them
    field->RegOnVisibleChange(_onVisibleChange);
    field->Open(openText, _keyboardType, _inputType);
  }
}

void Keyboard::Close() {
  ZU_DCHECK_MAIN_THREAD();
  if (_keyboard) _keyboard->SetActive(false);
  _keyboard.reset();
  // Without this a keyboard closed while visible would leave "Visible" behind,
  // and the next one opened would never be reported visible.
  _previousStatus = Status::Done;
}

void Keyboard::RegOnSubmit(lua::LuaFunctionPtr func) {
  ZU_DCHECK_MAIN_THREAD();
  Replace(_onSubmit, std::move(func));
}

void Keyboard::RegOnVisibleChange(lua::LuaFunctionPtr func) {
  ZU_DCHECK_MAIN_THREAD();
  Replace(_onVisibleChange, std::move(func));
}

void Keyboard::Update() {
  if (!_keyboard) return;
  const Status status = _keyboard->status();
  if (status != _previousStatus) {
    text = _keyboard->text();
    // True on entering or leaving Visible only; a change between two hidden states is not
    // reported.
    if (_previousStatus == Status::Visible || status == Status::Visible)
      LuaFunctionHelper::Call(_onVisibleChange, status == Status::Visible);
    if (status == Status::Done) LuaFunctionHelper::Call(_onSubmit, *text);
    _previousStatus = status;
    if (status != Status::Visible) _keyboard.reset();
  }
  // The keyboard is tested again because the block above may just have dropped it.
  if (_keyboard && _keyboard->status() == Status::Visible && engine::Input::GetMouseButtonDown(0)) Close();
}

void Keyboard::OnDestroy() {
  LuaFunctionHelper::Dispose(_onSubmit);
  LuaFunctionHelper::Dispose(_onVisibleChange);
  _onSubmit.reset();
  _onVisibleChange.reset();
  Close();
}

std::unique_ptr<engine::Component> Keyboard::Clone() const {
  auto copy = CloneOf(*this);
  auto& keyboard = static_cast<Keyboard&>(*copy);
  // If the copy kept these, both components would drive one keyboard, and destroying either would
  // dispose functions the other still calls.
  keyboard._keyboard.reset();
  keyboard._previousStatus = Status::Done;
  keyboard._onSubmit.reset();
  keyboard._onVisibleChange.reset();
  return copy;
}

}  // namespace ZuFramework::UIKit
