/*
 * Holds a text within its character limit, mirrors it into the text component and the placeholder,
 * and tracks focus. Both text setters pass through Limited and Show, but only SetText reports a
 * change. A click or selection starts the edit; deselecting or disabling ends it, which fires
 * onEndEdit with the current text.
 */
#include "engine/ui/input_field.h"

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace ui {

std::string InputField::Limited(std::string text) const {
  if (characterLimit_ <= 0) return text;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == characterLimit_) {
      text.resize(i);
      break;
    }
  }
  return text;
}

void InputField::SetText(std::string text) {
  text = Limited(std::move(text));
  // Compared after limiting, so text that differs only beyond the limit notifies no one.
  if (text == text_) return;
  text_ = std::move(text);
  Show();
  onValueChanged_->Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = Limited(std::move(text));
  Show();
}

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit < 0 ? 0 : limit;
  // Runs the present text through the new limit; listeners hear of it only when it gets shorter.
  SetText(text_);
}

void InputField::SetTextComponent(Text* text) {
  textComponent_ = text;
  Show();
}

void InputField::SetPlaceholder(Graphic* graphic) {
  placeholder_ = graphic;
  Show();
}

void InputField::Show() {
  if (Text* t = textComponent_.Get()) t->SetText(text_);
  if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || !IsActive() || !IsInteractable()) return;
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that deactivates or disables the field does not fire
  // it again.
  focused_ = false;
  onEndEdit_->Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
  ActivateInputField();
}

void InputField::OnSelect(BaseEventData& data) {
  Selectable::OnSelect(data);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
  DeactivateInputField();
  Selectable::OnDeselect(data);
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::RemapReferences(const engine::CloneMap& map) {
  Selectable::RemapReferences(map);
  textComponent_ = map.Map(textComponent_);
  placeholder_ = map.Map(placeholder_);
}

std::unique_ptr<engine::Component> InputField::Clone() const {
  auto copy = CloneOf(*this);
  auto& field = static_cast<InputField&>(*copy);
  field.focused_ = false;
  // New events keep the original's listeners from hearing the copy; they are not carried over.
  field.onValueChanged_ = std::make_shared<UIEvent<std::string>>();
  field.onEndEdit_ = std::make_shared<UIEvent<std::string>>();
  return copy;
}

}  // namespace ui
