#include "engine/ui/image.h"

#include <cmath>
#include <stdexcept>

#include "engine/mathf.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"

namespace ui {

namespace {

void SetSize(RectTransform* rt, engine::Vector2 size) {
  if (rt == nullptr) return;
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(size);
}

}  // namespace

void Image::SetFillAmount(float amount) {
  if (std::isnan(amount)) throw std::invalid_argument("Image: the fill amount is not a number");
  fillAmount_ = engine::Mathf::Clamp01(amount);
}

void Image::SetNativeSize() {
  if (!sprite_) return;
  const Canvas* c = canvas();
  float reference = c != nullptr ? c->referencePixelsPerUnit() : Sprite::kDefaultPixelsPerUnit;
  float pixelsPerUnit = sprite_->pixelsPerUnit() / reference;
  SetSize(rectTransform(), sprite_->rect().size() / pixelsPerUnit);
}

void RawImage::SetNativeSize() {
  if (!texture_) return;
  SetSize(rectTransform(), {static_cast<float>(texture_->width()) * uvRect_.width,
                            static_cast<float>(texture_->height()) * uvRect_.height});
}

}  // namespace ui
