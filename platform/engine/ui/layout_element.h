// A layout element: the preferred width and height a layout group gives the
// element's object, in place of what its text or rectangle would give.
//
//   auto* element = row->AddComponent<ui::LayoutElement>();
//   element->SetPreferredHeight(80);     // the vertical group above makes the row 80 high
//   element->SetPreferredHeight(-1);     // unset again: the text's or the rectangle's height counts
//
// A value below 0 means unset (both are unset when the element is made).
// Every change, and enabling or disabling it, marks the layout around it for
// the next canvas step (docs/ui-engine.md, "Layout"). Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"

namespace ui {

class LayoutElement : public engine::Component {
 public:
  float preferredWidth() const { return preferredWidth_; }
  void SetPreferredWidth(float value);
  float preferredHeight() const { return preferredHeight_; }
  void SetPreferredHeight(float value);
  // The preferred size on an axis (0 width, 1 height).
  float preferredSize(int axis) const { return axis == 0 ? preferredWidth_ : preferredHeight_; }

  void OnEnable() override;
  void OnDisable() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  void SetDirty();

  float preferredWidth_ = -1;
  float preferredHeight_ = -1;
};

}  // namespace ui
