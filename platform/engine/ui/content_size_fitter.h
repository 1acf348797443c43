// A content-size fitter: sizes its own rectangle, on the axes it fits, to the
// preferred size of its object (a layout group's sum of its children, a
// layout element's or a text's preferred size).
//
//   auto* fit = content->AddComponent<ui::ContentSizeFitter>();
//   fit->SetVerticalFit(ui::ContentSizeFitter::FitMode::PreferredSize);   // grows with its column
//
// The size is set with the current anchors (docs/ui-engine.md, "Layout").
// Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ui/rect_transform.h"

namespace ui {

class ContentSizeFitter final : public engine::Component, public IRectTransformDimensionsListener {
 public:
  // The engine's numbers for the two modes modelled here.
  enum class FitMode { Unconstrained = 0, PreferredSize = 2 };

  FitMode horizontalFit() const { return horizontalFit_; }
  void SetHorizontalFit(FitMode mode);
  FitMode verticalFit() const { return verticalFit_; }
  void SetVerticalFit(FitMode mode);
  FitMode fit(int axis) const { return axis == 0 ? horizontalFit_ : verticalFit_; }

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  void SetDirty();

  FitMode horizontalFit_ = FitMode::Unconstrained;
  FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace ui
