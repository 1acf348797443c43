/*
 * Stores a fit mode for each axis and, when a mode really changes, marks the object's rectangle
 * for a layout rebuild instead of resizing it here.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/ui/layout_rebuilder.h"

namespace ui {

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
  if (mode == horizontalFit_) return;
  horizontalFit_ = mode;
  SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
  if (mode == verticalFit_) return;
  verticalFit_ = mode;
  SetDirty();
}

void ContentSizeFitter::SetDirty() {
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(gameObject()));
}

}  // namespace ui
