// Opens the platform touch keyboard and reports its visibility and the
// submitted text to Lua; inside the engine's editor the EditorInputField
// stands in for it.
//
//   kb:RegOnVisibleChange(function(visible) end)
//   kb:RegOnSubmit(function(text) send(text) end)
//   kb:Open("")      -- Done: visible(false), then submit(text); Cancel: visible(false)
//
// Each frame while a keyboard is open its status is read; a press of the
// primary pointer while it shows closes it without calling anything.
// Calls go through LuaFunctionHelper. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/touch_screen_keyboard.h"
#include "engine/ui/input_field.h"
#include "lua/lua_ref.h"

namespace ZuFramework::UIKit {

class Keyboard : public engine::Component {
 public:
  using Status = engine::TouchScreenKeyboard::Status;

  // The touch keyboard when supported, else the editor's field in the
  // editor, else nothing.
  void Open(const std::string& text);
  // Deactivates the open keyboard, if any, and forgets it; calls nothing.
  void Close();
  // Each replaces (and releases) the one before.
  void RegOnSubmit(lua::LuaFunctionPtr func);
  void RegOnVisibleChange(lua::LuaFunctionPtr func);

  void Update() override;
  void OnDestroy() override;
  // A copy starts without functions or an open keyboard.
  std::unique_ptr<engine::Component> Clone() const override;

  std::optional<std::string> text;
  // Set in the scene.
  engine::TouchScreenKeyboardType _keyboardType = engine::TouchScreenKeyboardType::Default;
  ui::InputField::InputType _inputType = ui::InputField::InputType::Standard;
  bool _multiLine = false;

  std::shared_ptr<engine::TouchScreenKeyboard> _keyboard;
  Status _previousStatus = Status::Done;
  lua::LuaFunctionPtr _onSubmit, _onVisibleChange;
};

}  // namespace ZuFramework::UIKit
