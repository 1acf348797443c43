// Sprites (a rectangle of a texture with a pivot and a pixel density) and
// sprite atlases (named sprites). Both are shared assets held through
// std::shared_ptr.
//
//   auto whole = ui::Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f});   // 100 pixels per unit
//   ui::SpriteAtlas atlas("icons");
//   atlas.Add(whole);
//   auto copy = atlas.GetSprite(whole->name());       // named "<name>(Clone)"
//
// Rectangles are in texture pixels from the bottom left; the pivot is a
// fraction of the rectangle. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rect.h"
#include "engine/vector.h"

namespace ui {

class Texture2D;

class Sprite {
 public:
  static constexpr float kDefaultPixelsPerUnit = 100;

  // A texture, a rectangle inside it, a pivot and pixels per unit above 0;
  // anything else is std::invalid_argument. Named after the texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, engine::Rect rect,
                                        engine::Vector2 pivot, float pixelsPerUnit = kDefaultPixelsPerUnit);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  engine::Rect rect() const { return rect_; }
  engine::Vector2 pivot() const { return pivot_; }  // a fraction of the rectangle
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // The rectangle's size in world units.
  engine::Vector2 size() const { return rect_.size() / pixelsPerUnit_; }
  // The edges a sliced image keeps unstretched, in pixels from the rectangle's
  // sides: x left, y bottom, z right, w top (zero by default). Negative
  // values are std::invalid_argument.
  engine::Vector4 border() const { return border_; }
  void SetBorder(engine::Vector4 border);

  // A copy with the same texture, rectangle, pivot and border, named "<name>(Clone)".
  std::shared_ptr<Sprite> Clone() const;

 private:
  std::string name_;
  std::shared_ptr<Texture2D> texture_;
  engine::Rect rect_;
  engine::Vector2 pivot_;
  float pixelsPerUnit_ = kDefaultPixelsPerUnit;
  engine::Vector4 border_;
};

class SpriteAtlas {
 public:
  explicit SpriteAtlas(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // A null sprite is std::invalid_argument; one of the name of an earlier
  // sprite takes that sprite's place.
  void Add(std::shared_ptr<Sprite> sprite);
  std::size_t spriteCount() const { return sprites_.size(); }
  // Copies, as atlases hand them out: named "<name>(Clone)". Null when the
  // atlas has no sprite of that name.
  std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
  // A copy of every sprite, in the order they were added.
  std::vector<std::shared_ptr<Sprite>> GetSprites() const;

 private:
  std::string name_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace ui
