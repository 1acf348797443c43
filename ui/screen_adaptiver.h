// ScreenAdaptiver: the component on a canvas with a canvas scaler that tells
// the scaler whether to match the screen's width or its height, and the
// canvas size the design resolution of the framework settings takes on the
// actual screen (widened or heightened to the screen's aspect).
//
//   canvasObject->AddComponent<ScreenAdaptiver>();   // wake: design from ZuFrameworkSetting, then Adaptive
//   ZuVector2 canvas = ScreenAdaptiver::GetCanvasSize();
//   ZuVector2 canvas = ScreenAdaptiver::GetCanvasSize({1080, 1920});
//
// Main thread; the screen is engine::Screen.
#pragma once

#include "core/zu_framework_setting.h"
#include "engine/component.h"

namespace ZuFramework {

class ScreenAdaptiver : public engine::Component {
 public:
  // Copied from the framework settings when the component wakes.
  ZuVector2 designResolution{};

  // Relatively wider screen: (w * dh / h, dh); relatively taller: (dw, h * dw / w);
  // the same aspect: the design resolution.
  static ZuVector2 GetCanvasSize(ZuVector2 designResolution);
  // With DesignResolution of the ZuFrameworkSetting section (ZuContext must exist).
  static ZuVector2 GetCanvasSize();

  // designResolution from the settings (resolved through ZuContext), then Adaptive.
  void Awake() override;
  // The canvas scaler's match: 1 (height) when the screen is relatively wider
  // than the design, else 0 (width). Nothing without a canvas scaler.
  void Adaptive();

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework
