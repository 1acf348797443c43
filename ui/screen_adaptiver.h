// ScreenAdaptiver's canvas size: the design resolution of the framework
// settings widened or heightened to the screen's aspect.
//
//   ZuVector2 canvas = ScreenAdaptiver::GetCanvasSize();          // design from ZuFrameworkSetting
//   ZuVector2 canvas = ScreenAdaptiver::GetCanvasSize({1080, 1920});
//
// Main thread; the screen is engine::Screen.
#pragma once

#include "core/zu_framework_setting.h"

namespace ZuFramework {

class ScreenAdaptiver {
 public:
  // Relatively wider screen: (w * dh / h, dh); relatively taller: (dw, h * dw / w);
  // the same aspect: the design resolution.
  static ZuVector2 GetCanvasSize(ZuVector2 designResolution);
  // With DesignResolution of the ZuFrameworkSetting section (ZuContext must exist).
  static ZuVector2 GetCanvasSize();
};

}  // namespace ZuFramework
