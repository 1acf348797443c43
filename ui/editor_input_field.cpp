/*
 * Remembers the scene's field in a handle, fills it on Open, and passes visibility and submitted
 * text to two Lua functions kept in slots. Awake ties the end of edit and the submit button to
 * OnSubmit, and the close button to OnClose. Closing only deactivates the object; the report to
 * Lua then comes from OnDisable.
 */
#include "ui/editor_input_field.h"

#include <utility>

#include "engine/game_object.h"
#include "script/lua_function_helper.h"

namespace ZuFramework::UIKit {

engine::Handle<EditorInputField> EditorInputField::s_instance;

EditorInputField* EditorInputField::Instance() {
  ZU_DCHECK_MAIN_THREAD();
  if (EditorInputField* known = s_instance.Get()) return known;
  engine::GameObject* editorOnly = engine::GameObject::Find("EditorOnly");
  s_instance = editorOnly != nullptr ? editorOnly->GetComponentInChildren<EditorInputField>(true) : nullptr;
  return s_instance.Get();
}

void EditorInputField::Open(const std::string& text, engine::TouchScreenKeyboardType keyboardType,
                            ui::InputField::InputType inputType) {
  ZU_DCHECK_MAIN_THREAD();
  if (ui::InputField* field = _inputFiled.Get()) {
    field->SetText(text);
    field->SetKeyboardType(keyboardType);
    field->SetInputType(inputType);
  }
  // An object that is already active gets no OnEnable from being activated again, so this branch
  // has to report true itself.
  if (gameObject()->activeInHierarchy()) {
    LuaFunctionHelper::Call(_onVisibleChange, true);
  } else {
    gameObject()->SetActive(true);  // OnEnable reports it
  }
}

void EditorInputField::OnSubmit() {
  ui::InputField* field = _inputFiled.Get();
  // The text is handed over before the field is emptied. Without a field the function still runs,
  // with an empty string.
  LuaFunctionHelper::Call(_onSubmit, field != nullptr ? field->text() : std::string());
  if (field != nullptr) field->SetText("");
}

void EditorInputField::OnClose() {
  gameObject()->SetActive(false);
}

void EditorInputField::Awake() {
  // The listeners hold a handle instead of the bare pointer, so a click that arrives after this
  // component is gone does nothing.
  const engine::Handle<EditorInputField> self(this);
  auto submit = [self] {
    if (EditorInputField* f = self.Get()) f->OnSubmit();
  };
  if (ui::InputField* field = _inputFiled.Get())
    field->onEndEdit()->AddListener(ui::MakeAction([submit](std::string) { submit(); }));
  if (ui::Button* b = _submitButton.Get()) b->onClick()->AddListener(ui::MakeAction(submit));
  if (ui::Button* b = _closeButton.Get()) {
    b->onClick()->AddListener(ui::MakeAction([self] {
      if (EditorInputField* f = self.Get()) f->OnClose();
    }));
  }
}

void EditorInputField::OnEnable() {
  LuaFunctionHelper::Call(_onVisibleChange, true);
}

void EditorInputField::OnDisable() {
  LuaFunctionHelper::Call(_onVisibleChange, false);
}

// A copied component still points at the original's controls; the map swaps them for their
// counterparts in the copy.
void EditorInputField::RemapReferences(const engine::CloneMap& map) {
  _inputFiled = map.Map(_inputFiled);
  _submitButton = map.Map(_submitButton);
  _closeButton = map.Map(_closeButton);
}

std::unique_ptr<engine::Component> EditorInputField::Clone() const {
  auto copy = CloneOf(*this);
  auto& field = static_cast<EditorInputField&>(*copy);
  field._onSubmit.reset();
  field._onVisibleChange.reset();
  return copy;
}

}  // namespace ZuFramework::UIKit
