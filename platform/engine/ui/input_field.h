// The input field: an editable text with value-changed and end-of-edit
// events. Headless, text arrives through SetText (the scripts, a keyboard
// stand-in); editing begins when the field is selected (a click) and ends
// when it is deselected or DeactivateInputField is called.
//
//   field->onEndEdit()->AddListener(ui::MakeAction([](std::string t) { Send(t); }));
//   field->ActivateInputField();
//   field->SetText("hello");                  // onValueChanged("hello")
//   field->DeactivateInputField();            // onEndEdit("hello")
//
// The keyboard type and input type are what a touch keyboard opened for the
// field is asked for (engine/touch_screen_keyboard.h). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/touch_screen_keyboard.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace ui {

class Graphic;
class Text;

class InputField : public Selectable, public IPointerClickHandler {
 public:
  // Standard text, text with autocorrection, or a password (hidden, no autocorrection).
  enum class InputType { Standard = 0, AutoCorrect = 1, Password = 2 };

  const std::string& text() const { return text_; }
  // Cut to characterLimit; a change invokes onValueChanged once.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  // Characters (code points) kept; 0 for no limit. Applies to the text now.
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  bool readOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  engine::TouchScreenKeyboardType keyboardType() const { return keyboardType_; }
  void SetKeyboardType(engine::TouchScreenKeyboardType type) { keyboardType_ = type; }
  InputType inputType() const { return inputType_; }
  void SetInputType(InputType type) { inputType_ = type; }

  // Shows the text; the placeholder shows while the text is empty.
  Text* textComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Text* text);
  Graphic* placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* graphic);

  bool isFocused() const { return focused_; }
  // Starts editing (nothing while not interactable).
  void ActivateInputField();
  // Ends editing: onEndEdit with the text, when it was editing.
  void DeactivateInputField();

  const UIEventPtr<std::string>& onValueChanged() const { return onValueChanged_; }
  const UIEventPtr<std::string>& onEndEdit() const { return onEndEdit_; }

  void OnPointerClick(PointerEventData& data) override;
  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;
  void OnDisable() override;
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  std::string Limited(std::string text) const;
  void Show();

  std::string text_;
  int characterLimit_ = 0;
  bool readOnly_ = false;
  engine::TouchScreenKeyboardType keyboardType_ = engine::TouchScreenKeyboardType::Default;
  InputType inputType_ = InputType::Standard;
  bool focused_ = false;
  engine::Handle<Text> textComponent_;
  engine::Handle<Graphic> placeholder_;
  UIEventPtr<std::string> onValueChanged_ = std::make_shared<UIEvent<std::string>>();
  UIEventPtr<std::string> onEndEdit_ = std::make_shared<UIEvent<std::string>>();
};

}  // namespace ui
