#include "launch/canvas_adapter.h"

#include "engine/game_object.h"
#include "engine/screen.h"

namespace ZuFramework {

bool CanvasAdapter::IsTallScreen(int screenWidth, int screenHeight) {
  return screenWidth > 0 && screenHeight > 0 && screenHeight / screenWidth >= 2;
}

bool CanvasAdapter::IsNormalScreen(int screenWidth, int screenHeight) {
  return screenWidth > 0 && screenHeight > 0 && screenHeight / screenWidth <= 1;
}

void CanvasAdapter::Awake() {
  ui::CanvasScaler* scaler =
      canvasScaler ? canvasScaler.Get() : gameObject()->GetComponent<ui::CanvasScaler>();
  if (scaler == nullptr) return;
  if (IsNormalScreen(engine::Screen::width(), engine::Screen::height())) scaler->SetMatchWidthOrHeight(1);
}

void CanvasAdapter::RemapReferences(const engine::CloneMap& map) {
  canvasScaler = map.Map(canvasScaler);
}

}  // namespace ZuFramework
