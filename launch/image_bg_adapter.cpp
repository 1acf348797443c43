#include "launch/image_bg_adapter.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "launch/canvas_adapter.h"

namespace ZuFramework {

std::optional<engine::Vector2> ImageBGAdapter::CanvasSizeFor(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return std::nullopt;
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  if (CanvasAdapter::IsTallScreen(screenWidth, screenHeight))
    return engine::Vector2{kReferenceWidth, kReferenceWidth / w * h};
  return engine::Vector2{kReferenceHeight / h * w, kReferenceHeight};
}

std::optional<float> ImageBGAdapter::CoverFactor(engine::Vector2 canvas, engine::Vector2 rectangle) {
  // A side of 0 would divide by zero (or scale by infinity): nothing to fit.
  if (!(canvas.x > 0 && canvas.y > 0 && rectangle.x > 0 && rectangle.y > 0)) return std::nullopt;
  return std::max(canvas.x / rectangle.x, canvas.y / rectangle.y);
}

void ImageBGAdapter::Awake() {
  ui::RectTransform* rect = imageBGRect ? imageBGRect.Get() : ui::RectTransform::Of(gameObject());
  if (rect == nullptr) return;
  const auto canvas = CanvasSizeFor(engine::Screen::width(), engine::Screen::height());
  if (!canvas) return;
  const auto factor = CoverFactor(*canvas, rect->rect().size());
  if (factor && *factor > 1) rect->transform()->SetLocalScale({*factor, *factor, *factor});
}

void ImageBGAdapter::RemapReferences(const engine::CloneMap& map) {
  imageBGRect = map.Map(imageBGRect);
}

}  // namespace ZuFramework
