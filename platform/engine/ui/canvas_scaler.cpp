/*
 * Computes a canvas's scale factor from its settings and the screen size, and pushes changes to
 * the canvas beside it. The setters that affect the factor check their value, store it and call
 * Refresh, which has the canvas drive its rectangle; the canvas then asks ScaleFactorFor for the
 * number.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/mathf.h"
#include "engine/ui/canvas.h"

namespace ui {

namespace {

void RequirePositive(float value, const char* what) {
  // The negated comparison refuses NaN too. Both reference sizes are checked before either is
  // stored, so the divisions in ScaleFactorFor never meet a zero reference.
  if (!(value > 0) || !std::isfinite(value))
    throw std::invalid_argument(std::string("CanvasScaler: ") + what + " must be above 0");
}

}  // namespace

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  uiScaleMode_ = mode;
  Refresh();
}

void CanvasScaler::SetScaleFactor(float factor) {
  RequirePositive(factor, "the scale factor");
  scaleFactor_ = factor;
  Refresh();
}

void CanvasScaler::SetReferenceResolution(engine::Vector2 resolution) {
  RequirePositive(resolution.x, "the reference width");
  RequirePositive(resolution.y, "the reference height");
  referenceResolution_ = resolution;
  Refresh();
}

void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
  screenMatchMode_ = mode;
  Refresh();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  if (std::isnan(match)) throw std::invalid_argument("CanvasScaler: the match is not a number");
  matchWidthOrHeight_ = engine::Mathf::Clamp01(match);
  Refresh();
}

void CanvasScaler::SetReferencePixelsPerUnit(float pixels) {
  RequirePositive(pixels, "the reference pixels per unit");
  // No Refresh here: the root rectangle is computed without this value.
  referencePixelsPerUnit_ = pixels;
}

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
  if (uiScaleMode_ == ScaleMode::ConstantPixelSize) return scaleFactor_;
  // A 1080 x 1920 screen against 800 x 600 gives 1.35 by width and 3.2 by height: Expand returns
  // 1.35, Shrink 3.2, and an even match about 2.08.
  float byWidth = screenWidth / referenceResolution_.x;
  float byHeight = screenHeight / referenceResolution_.y;
  switch (screenMatchMode_) {
    case ScreenMatchMode::Expand:
      return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink:
      return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // Between the two ratios on a logarithmic scale, so that halfway between
  // a width ratio of 2 and a height ratio of 0.5 is 1.
  float logWidth = std::log2(byWidth), logHeight = std::log2(byHeight);
  return std::exp2(logWidth + (logHeight - logWidth) * matchWidthOrHeight_);
}

void CanvasScaler::Refresh() {
  if (gameObject() == nullptr) return;
  auto* canvas = gameObject()->GetComponent<Canvas>();
  // Only an enabled root canvas is driven.
  if (canvas != nullptr && canvas->isActiveAndEnabled() && canvas->isRootCanvas()) canvas->DriveRootRect();
}

}  // namespace ui
