/*
 * Turns clicks and setter calls into control state and events. Slider and dropdown setters pass
 * the requested value through Fit, store the result and then invoke the event, so a listener
 * already reads the new state. Setting the same value again ends early, which also stops a
 * listener that writes the value back from looping. Each Clone replaces the copied event pointer,
 * so that listeners added to one control are not called by the other.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/ui/text.h"

namespace ui {

// ---- Button

void Button::OnPointerClick(PointerEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  onClick_->Invoke();
}

std::unique_ptr<engine::Component> Button::Clone() const {
  auto copy = CloneOf(*this);
  static_cast<Button&>(*copy).onClick_ = std::make_shared<UIEvent<>>();
  return copy;
}

// ---- Toggle

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  onValueChanged_->Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

std::unique_ptr<engine::Component> Toggle::Clone() const {
  auto copy = CloneOf(*this);
  static_cast<Toggle&>(*copy).onValueChanged_ = std::make_shared<UIEvent<bool>>();
  return copy;
}

// ---- Slider

float Slider::Fit(float value) const {
  // The limits may be set in reverse order, and std::clamp is undefined when low exceeds high.
  float low = std::min(minValue_, maxValue_), high = std::max(minValue_, maxValue_);
  value = std::clamp(value, low, high);
  // With whole numbers on, 2.5 becomes 2 and 3.5 becomes 4. The limits are whole then too, so
  // rounding can't leave the range.
  return wholeNumbers_ ? std::nearbyint(value) : value;  // the default rounding: halves to even
}

void Slider::Assign(float value, bool notify) {
  // NaN would pass through the clamp and differ from every stored value, so it has to be stopped
  // here. Infinities are accepted and end at a limit.
  if (std::isnan(value)) throw std::invalid_argument("Slider: the value is not a number");
  float fitted = Fit(value);
  if (fitted == value_) return;
  value_ = fitted;
  if (notify) onValueChanged_->Invoke(value_);
}

void Slider::SetValue(float value) {
  Assign(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
  Assign(value, false);
}

void Slider::SetMinValue(float value) {
  if (!std::isfinite(value)) throw std::invalid_argument("Slider: the minimum is not finite");
  minValue_ = wholeNumbers_ ? std::nearbyint(value) : value;
  // Refits the current value: at 0.2, raising the minimum to 0.5 moves it to 0.5 and invokes the
  // event.
  Assign(value_, true);
}

void Slider::SetMaxValue(float value) {
  if (!std::isfinite(value)) throw std::invalid_argument("Slider: the maximum is not finite");
  maxValue_ = wholeNumbers_ ? std::nearbyint(value) : value;
  Assign(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  if (on) {
    minValue_ = std::nearbyint(minValue_);
    maxValue_ = std::nearbyint(maxValue_);
  }
  Assign(value_, true);
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero below.
  if (minValue_ == maxValue_) return 0;
  // Also works for reversed limits: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
  return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::SetNormalizedValue(float value) {
  if (std::isnan(value)) throw std::invalid_argument("Slider: the value is not a number");
  SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(value, 0.0f, 1.0f));
}

std::unique_ptr<engine::Component> Slider::Clone() const {
  auto copy = CloneOf(*this);
  static_cast<Slider&>(*copy).onValueChanged_ = std::make_shared<UIEvent<float>>();
  return copy;
}

// ---- Dropdown

int Dropdown::Fit(int value) const {
  if (options_.empty()) return 0;
  return std::clamp(value, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  // A shorter list can pull the index back, from 4 to 2 with three options, without invoking the
  // event.
  value_ = Fit(value_);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  // Appending leaves the selected index valid, so no refit is needed.
  for (const auto& t : texts) options_.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::SetValue(int value) {
  int fitted = Fit(value);
  if (fitted == value_) return;
  value_ = fitted;
  RefreshShownValue();
  onValueChanged_->Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int value) {
  value_ = Fit(value);
  RefreshShownValue();
}

void Dropdown::SetCaptionText(Text* text) {
  captionText_ = text;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (Text* caption = captionText_.Get())
    caption->SetText(options_.empty() ? std::string() : options_[static_cast<std::size_t>(value_)].text);
}

void Dropdown::RemapReferences(const engine::CloneMap& map) {
  Selectable::RemapReferences(map);
  captionText_ = map.Map(captionText_);
}

std::unique_ptr<engine::Component> Dropdown::Clone() const {
  auto copy = CloneOf(*this);
  static_cast<Dropdown&>(*copy).onValueChanged_ = std::make_shared<UIEvent<int>>();
  return copy;
}

}  // namespace ui
