/*
 * Stores a layout group's settings and marks its layout whenever one really changes; the placing
 * is done by the rebuild pass, which reads the settings back.
 */
#include "engine/ui/layout_group.h"

#include <cmath>
#include <stdexcept>

#include "engine/ui/layout_rebuilder.h"

namespace ui {

void HorizontalOrVerticalLayoutGroup::SetPadding(RectOffset padding) {
  if (padding == padding_) return;
  padding_ = padding;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetSpacing(float spacing) {
  // Checked before the store, so a refused value leaves the group as it was.
  if (!std::isfinite(spacing)) throw std::invalid_argument("LayoutGroup: spacing is not finite");
  if (spacing == spacing_) return;
  spacing_ = spacing;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildAlignment(TextAnchor alignment) {
  if (alignment == childAlignment_) return;
  childAlignment_ = alignment;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::Change(bool& field, bool on) {
  if (field == on) return;
  field = on;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetDirty() {
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

}  // namespace ui
