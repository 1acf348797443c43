// The on-screen text field that stands in for the touch keyboard while the
// client runs inside the engine's editor: the first one under the active
// scene object "EditorOnly" (inactive ones too). Its object's activation
// and deactivation report visibility; submit passes the text and empties it.
//
//   if (auto* field = ZuFramework::UIKit::EditorInputField::Instance()) {
//     field->RegOnSubmit(onSubmit); field->RegOnVisibleChange(onVisible);
//     field->Open("name", engine::TouchScreenKeyboardType::Default, ui::InputField::InputType::Standard);
//   }
//
// The functions it is given stay their giver's (the Keyboard's): it neither
// releases nor replaces them beyond its own slot. Calls go through
// LuaFunctionHelper. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/touch_screen_keyboard.h"
#include "engine/ui/controls.h"
#include "engine/ui/input_field.h"
#include "lua/lua_ref.h"

namespace ZuFramework::UIKit {

class EditorInputField : public engine::Component {
 public:
  // The living instance remembered, else looked up again; null when there is
  // no active "EditorOnly" object or no field under it.
  static EditorInputField* Instance();

  void Open(const std::string& text, engine::TouchScreenKeyboardType keyboardType,
            ui::InputField::InputType inputType);
  // _onSubmit with the field's text, then the field emptied.
  void OnSubmit();
  // Deactivates its own object.
  void OnClose();
  void RegOnSubmit(lua::LuaFunctionPtr func) { _onSubmit = std::move(func); }
  void RegOnVisibleChange(lua::LuaFunctionPtr func) { _onVisibleChange = std::move(func); }

  // Hooks the field's end of edit and the buttons.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const engine::CloneMap& map) override;
  // A copy starts without the functions (they are lent to the original).
  std::unique_ptr<engine::Component> Clone() const override;

  static engine::Handle<EditorInputField> s_instance;
  // Set in the scene.
  engine::Handle<ui::InputField> _inputFiled;
  engine::Handle<ui::Button> _submitButton, _closeButton;
  lua::LuaFunctionPtr _onSubmit, _onVisibleChange;
};

}  // namespace ZuFramework::UIKit
