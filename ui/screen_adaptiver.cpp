/*
 * Compares the screen's height/width ratio with the design's, once to compute a canvas size and
 * once to choose the scaler's match. Both tests must stay in step, or GetCanvasSize would describe
 * another canvas than the scaler produces.
 */
#include "ui/screen_adaptiver.h"

#include "core/zu_context.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/ui/canvas_scaler.h"

namespace ZuFramework {

ZuVector2 ScreenAdaptiver::GetCanvasSize(ZuVector2 design) {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  const float screenRatio = h / w;
  const float designRatio = design.y / design.x;
  // A 1080x1920 design on a 1536x2048 screen: 1.33 < 1.78, so the height stays 1920 and the width
  // becomes 1536 * 1920 / 2048 = 1440.
  if (screenRatio < designRatio) return {w * design.y / h, design.y};
  if (screenRatio > designRatio) return {design.x, h * design.x / w};
  return design;
}

ZuVector2 ScreenAdaptiver::GetCanvasSize() {
  return GetCanvasSize(ZuContext::Resolve<ZuFrameworkSetting>()->DesignResolution());
}

void ScreenAdaptiver::Awake() {
  designResolution = ZuContext::Resolve<ZuFrameworkSetting>()->DesignResolution();
  Adaptive();
}

void ScreenAdaptiver::Adaptive() {
  auto* scaler = gameObject()->GetComponent<ui::CanvasScaler>();
  if (scaler == nullptr) return;
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  const bool wider = h / w < designResolution.y / designResolution.x;
  scaler->SetMatchWidthOrHeight(wider ? 1.0f : 0.0f);
}

}  // namespace ZuFramework
