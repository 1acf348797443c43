/*
 * Builds the quads of an image and sizes rect transforms to their picture. OnPopulateMesh takes
 * texture fractions from OuterUv, then adds one quad or, for a sliced sprite with a border, a
 * three by three grid whose border FittedBorder has fitted to the rectangle. Both SetNativeSize
 * methods end in SetSize; the sprite's goes through PixelsPerUnit first, the raw texture's does
 * not.
 */
#include "engine/ui/image.h"

#include <cmath>
#include <stdexcept>

#include "engine/mathf.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "engine/ui/vertex_helper.h"

namespace ui {

namespace {

void SetSize(RectTransform* rt, engine::Vector2 size) {
  if (rt == nullptr) return;
  // With the anchors together the size delta is the size itself; apart, the span between them
  // would be added to it.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(size);
}

// The sprite's rectangle in its texture, in fractions of it (x, y: lower left;
// z, w: upper right); the whole texture without a sprite or texture size.
engine::Vector4 OuterUv(const Sprite* sprite, engine::Vector4 insetPixels = {}) {
  if (sprite == nullptr || !sprite->texture() || sprite->texture()->width() <= 0 ||
      sprite->texture()->height() <= 0)
    return {0, 0, 1, 1};
  const float w = static_cast<float>(sprite->texture()->width());
  const float h = static_cast<float>(sprite->texture()->height());
  const engine::Rect r = sprite->rect();
  // A sprite at (32, 0) of 64 by 64 in a 128 by 128 texture, inset by 8 on each side, gives (40,
  // 8, 88, 56) / 128 = (0.3125, 0.0625, 0.6875, 0.4375).
  return {(r.x + insetPixels.x) / w, (r.y + insetPixels.y) / h, (r.x + r.width - insetPixels.z) / w,
          (r.y + r.height - insetPixels.w) / h};
}

// Adds the quad from lower left `min` to upper right `max`: left-bottom,
// left-top, right-top, right-bottom, triangles 0, 1, 2 and 2, 3, 0.
void AddQuad(VertexHelper& vh, engine::Color32 color, engine::Vector2 min, engine::Vector2 max,
             engine::Vector2 uvMin, engine::Vector2 uvMax) {
  // Triangle indices count from the vertices already in the builder, so that quads can be added
  // one after another.
  const int start = vh.currentVertCount();
  UIVertex v = UIVertex::simpleVert;
  v.color = color;
  const engine::Vector2 corners[] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
  const engine::Vector2 uvs[] = {
      {uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
  for (int i = 0; i < 4; ++i) {
    v.position = {corners[i].x, corners[i].y, 0};
    v.uv0 = {uvs[i].x, uvs[i].y, 0, 0};
    vh.AddVert(v);
  }
  vh.AddTriangle(start, start + 1, start + 2);
  vh.AddTriangle(start + 2, start + 3, start);
}

// Borders that do not fit the rectangle shrink in proportion on that axis.
engine::Vector4 FittedBorder(engine::Vector4 border, engine::Vector2 size) {
  const float across = border.x + border.z, up = border.y + border.w;
  // Borders of 30 and 10 on a width of 20 are halved to 15 and 5, so they meet without
  // overlapping. The test above 0 keeps the division valid.
  if (across > size.x && across > 0) {
    border.x *= size.x / across;
    border.z *= size.x / across;
  }
  if (up > size.y && up > 0) {
    border.y *= size.y / up;
    border.w *= size.y / up;
  }
  return border;
}

}  // namespace

float Image::PixelsPerUnit() const {
  const Canvas* c = canvas();
  const float reference = c != nullptr ? c->referencePixelsPerUnit() : Sprite::kDefaultPixelsPerUnit;
  // Needs a sprite: OnPopulateMesh gets here only with a border, which only a sprite supplies, and
  // SetNativeSize returns early without one. A sprite at 200 on a canvas with reference 100 has 2
  // pixels per canvas unit.
  return sprite_->pixelsPerUnit() / reference;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  const engine::Rect r = rectTransform()->rect();
  const engine::Color32 color = this->color().ToColor32();
  const engine::Vector4 outer = OuterUv(sprite_.get());
  const engine::Vector4 border = sprite_ ? sprite_->border() : engine::Vector4{};
  const bool sliced = type_ == Type::Sliced && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
  if (!sliced) {
    AddQuad(vh, color, {r.x, r.y}, {r.x + r.width, r.y + r.height}, {outer.x, outer.y}, {outer.z, outer.w});
    return;
  }
  const float ppu = PixelsPerUnit();
  // Positions use the border in canvas units, shrunk to fit, while the texture fractions below use
  // it in pixels and unshrunk. A squeezed image therefore shows its whole corners, only smaller.
  const engine::Vector4 edge =
      FittedBorder({border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu}, {r.width, r.height});
  const engine::Vector4 inner = OuterUv(sprite_.get(), border);
  // With x = -50, width 100 and edges of 10 and 20, the column lines are -50, -40, 30 and 50.
  const float xs[] = {r.x, r.x + edge.x, r.x + r.width - edge.z, r.x + r.width};
  const float ys[] = {r.y, r.y + edge.y, r.y + r.height - edge.w, r.y + r.height};
  const float us[] = {outer.x, inner.x, inner.z, outer.z};
  const float vs[] = {outer.y, inner.y, inner.w, outer.w};
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y)
      AddQuad(vh, color, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
  }
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  SetVerticesDirty();
}

void Image::SetType(Type type) {
  if (type == type_) return;
  type_ = type;
  SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  // NaN compares false with both limits, so a clamp made of comparisons would let it through.
  if (std::isnan(amount)) throw std::invalid_argument("Image: the fill amount is not a number");
  fillAmount_ = engine::Mathf::Clamp01(amount);
}

void Image::SetNativeSize() {
  if (!sprite_) return;
  SetSize(rectTransform(), sprite_->rect().size() / PixelsPerUnit());
}

void RawImage::SetNativeSize() {
  if (!texture_) return;
  // A texture 256 pixels wide with a uvRect width of 0.5 gives a width of 128.
  SetSize(rectTransform(), {static_cast<float>(texture_->width()) * uvRect_.width,
                            static_cast<float>(texture_->height()) * uvRect_.height});
}

}  // namespace ui
