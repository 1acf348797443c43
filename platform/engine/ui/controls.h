// The UI controls: button, toggle, slider and dropdown, each with its click
// or value-changed event. The input field and the scroll view have headers
// of their own.
//
//   button->onClick()->AddListener(ui::MakeAction([] { Buy(); }));
//   toggle->SetIsOn(true);                     // onValueChanged(true) when it was off
//   slider->SetValue(0.25f);                   // clamped, rounded with wholeNumbers
//   dropdown->AddOptions({"easy", "hard"});
//
// A setter that changes the value invokes the event once; the
// ...WithoutNotify forms do not. A copy of a control starts with events of
// its own, empty. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace ui {

class Sprite;
class Text;

class Button : public Selectable, public IPointerClickHandler {
 public:
  const UIEventPtr<>& onClick() const { return onClick_; }
  // A click while the button is active and interactable invokes onClick.
  void OnPointerClick(PointerEventData& data) override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  UIEventPtr<> onClick_ = std::make_shared<UIEvent<>>();
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  const UIEventPtr<bool>& onValueChanged() const { return onValueChanged_; }
  // A click while active and interactable switches it.
  void OnPointerClick(PointerEventData& data) override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  bool isOn_ = true;
  UIEventPtr<bool> onValueChanged_ = std::make_shared<UIEvent<bool>>();
};

class Slider : public Selectable {
 public:
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // Each keeps the value inside the range (and whole), telling a change.
  void SetMinValue(float value);
  void SetMaxValue(float value);
  void SetWholeNumbers(bool on);
  float value() const { return value_; }
  // Clamped to the range; rounded to the nearest whole number (halves to
  // even) with wholeNumbers. Not a number is std::invalid_argument.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // The value's place in the range, 0 .. 1 (0 for an empty range).
  float normalizedValue() const;
  void SetNormalizedValue(float value);
  const UIEventPtr<float>& onValueChanged() const { return onValueChanged_; }
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  float Fit(float value) const;
  void Assign(float value, bool notify);

  float minValue_ = 0, maxValue_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  UIEventPtr<float> onValueChanged_ = std::make_shared<UIEvent<float>>();
};

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };

  const std::vector<OptionData>& options() const { return options_; }
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& options);
  // No options; the value becomes 0 without telling.
  void ClearOptions();
  // The selected option's index, kept inside the options (0 with none).
  int value() const { return value_; }
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  // Shows the selected option's text in captionText.
  Text* captionText() const { return captionText_.Get(); }
  void SetCaptionText(Text* text);
  void RefreshShownValue();
  const UIEventPtr<int>& onValueChanged() const { return onValueChanged_; }
  // No drop-down list opens here; a click only selects the control.
  void OnPointerClick(PointerEventData&) override {}
  void RemapReferences(const engine::CloneMap& map) override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  int Fit(int value) const;

  std::vector<OptionData> options_;
  int value_ = 0;
  engine::Handle<Text> captionText_;
  UIEventPtr<int> onValueChanged_ = std::make_shared<UIEvent<int>>();
};

}  // namespace ui
