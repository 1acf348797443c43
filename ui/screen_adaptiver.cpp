#include "ui/screen_adaptiver.h"

#include "core/zu_context.h"
#include "engine/screen.h"

namespace ZuFramework {

ZuVector2 ScreenAdaptiver::GetCanvasSize(ZuVector2 design) {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  const float screenRatio = h / w;
  const float designRatio = design.y / design.x;
  if (screenRatio < designRatio) return {w * design.y / h, design.y};
  if (screenRatio > designRatio) return {design.x, h * design.x / w};
  return design;
}

ZuVector2 ScreenAdaptiver::GetCanvasSize() {
  return GetCanvasSize(ZuContext::Resolve<ZuFrameworkSetting>()->DesignResolution());
}

}  // namespace ZuFramework
