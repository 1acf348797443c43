/*
 * Builds validated sprites over shared textures and keeps them in atlases. Create checks its
 * arguments before making anything, so a failure leaves no half-built sprite. Atlases store the
 * sprites they are given but hand out clones, so renaming a result or changing its border does not
 * touch the stored one.
 */
#include "engine/ui/sprite.h"

#include <cmath>
#include <stdexcept>

#include "engine/ui/texture2d.h"

namespace ui {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, engine::Rect rect,
                                       engine::Vector2 pivot, float pixelsPerUnit) {
  if (!texture) throw std::invalid_argument("Sprite: no texture");
  // Written as a negated comparison so that NaN is refused too; infinity passes it and needs the
  // second test.
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
    throw std::invalid_argument("Sprite: pixels per unit must be above 0");
  if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y))
    throw std::invalid_argument("Sprite: pivot not finite");
  // In a texture 64 wide, x 40 with width 32 ends at 72 and is refused. A NaN fails its
  // comparison, so it counts as outside.
  bool inside = rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
                rect.xMax() <= static_cast<float>(texture->width()) &&
                rect.yMax() <= static_cast<float>(texture->height());
  if (!inside) throw std::invalid_argument("Sprite: the rectangle lies outside the texture");
  auto sprite = std::make_shared<Sprite>();
  // Read before the move below, which leaves the texture parameter null.
  sprite->name_ = texture->name();
  sprite->texture_ = std::move(texture);
  sprite->rect_ = rect;
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  return sprite;
}

void Sprite::SetBorder(engine::Vector4 border) {
  if (!(border.x >= 0 && border.y >= 0 && border.z >= 0 && border.w >= 0))
    throw std::invalid_argument("Sprite: a border is not negative");
  border_ = border;
}

std::shared_ptr<Sprite> Sprite::Clone() const {
  // The member-wise copy shares the texture pointer; no pixels are duplicated.
  auto copy = std::make_shared<Sprite>(*this);
  copy->name_ = name_ + "(Clone)";
  return copy;
}

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
  if (!sprite) throw std::invalid_argument("SpriteAtlas: no sprite");
  for (auto& s : sprites_) {
    if (s->name() == sprite->name()) {
      // Replacing in place keeps the earlier sprite's position and the count.
      s = std::move(sprite);
      return;
    }
  }
  sprites_.push_back(std::move(sprite));
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  for (const auto& s : sprites_) {
    // Compares the sprite's present name, so one renamed after Add is found under its new name.
    if (s->name() == name) return s->Clone();
  }
  return nullptr;
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() const {
  std::vector<std::shared_ptr<Sprite>> out;
  out.reserve(sprites_.size());
  for (const auto& s : sprites_) out.push_back(s->Clone());
  return out;
}

}  // namespace ui
