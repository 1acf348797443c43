/*
 * Each setter checks its value, compares it with the stored one, stores it and then marks the
 * layout, so setting the same size again costs no layout pass.
 */
#include "engine/ui/layout_element.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/game_object.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace ui {

namespace {
// Throws before anything is stored. A NaN would also differ from itself in the setters' comparison
// and mark the layout on each call.
float Checked(float value, const char* what) {
  if (!std::isfinite(value))
    throw std::invalid_argument(std::string("LayoutElement: ") + what + " is not finite");
  return value;
}
}  // namespace

void LayoutElement::SetPreferredWidth(float value) {
  if (Checked(value, "preferredWidth") == preferredWidth_) return;
  preferredWidth_ = value;
  SetDirty();
}

void LayoutElement::SetPreferredHeight(float value) {
  if (Checked(value, "preferredHeight") == preferredHeight_) return;
  preferredHeight_ = value;
  SetDirty();
}

void LayoutElement::OnEnable() {
  SetDirty();
}

void LayoutElement::OnDisable() {
  SetDirty();
}

void LayoutElement::SetDirty() {
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject()));
}

}  // namespace ui
