// The canvas scaler: the scale factor of its root canvas, constant or from
// the screen against a reference resolution.
//
//   auto* scaler = canvasObject->AddComponent<ui::CanvasScaler>();
//   scaler->SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
//   scaler->SetReferenceResolution({1080, 1920});
//   scaler->SetMatchWidthOrHeight(1);     // 0 follows the width, 1 the height
//
// With ScaleWithScreenSize and MatchWidthOrHeight the factor is
// 2^lerp(log2(w / refW), log2(h / refH), match); Expand takes the smaller of
// the two ratios, Shrink the larger. A change applies to the canvas at once.
// Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/vector.h"

namespace ui {

class CanvasScaler : public engine::Component {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode mode);
  // The factor of ConstantPixelSize; above 0, else std::invalid_argument.
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);
  // Both above 0, else std::invalid_argument.
  engine::Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(engine::Vector2 resolution);
  ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode mode);
  // Clamped to 0 .. 1.
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void SetMatchWidthOrHeight(float match);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void SetReferencePixelsPerUnit(float pixels);

  // The factor for a screen of that size in pixels.
  float ScaleFactorFor(float screenWidth, float screenHeight) const;

  void OnEnable() override { Refresh(); }
  void OnDisable() override { Refresh(); }
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  void Refresh();

  ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1;
  engine::Vector2 referenceResolution_{800, 600};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0;
  float referencePixelsPerUnit_ = 100;
};

}  // namespace ui
