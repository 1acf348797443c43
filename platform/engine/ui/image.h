// Images: a graphic that draws a sprite (Image) or a whole texture or a part
// of it (RawImage).
//
//   auto* icon = object->AddComponent<ui::Image>();
//   icon->SetSprite(atlas.GetSprite("gem"));
//   icon->SetNativeSize();                    // the sprite's pixel size in canvas units
//   icon->SetFillAmount(0.25f);               // for a filled image
//
// Meshes (docs/ui-engine.md, "Meshes"): a simple image is one quad, corners
// left-bottom, left-top, right-top, right-bottom; a sliced one whose sprite
// has a border is nine such quads, column by column from the left, each
// column from the bottom. Tiled and filled images draw as simple ones.
// Main thread only.
#pragma once

#include <memory>

#include "engine/rect.h"
#include "engine/ui/graphic.h"

namespace ui {

class Sprite;
class Texture2D;

class Image : public MaskableGraphic {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  // A new sprite or type marks the mesh for a rebuild.
  void SetSprite(std::shared_ptr<Sprite> sprite);
  Type type() const { return type_; }
  void SetType(Type type);
  // Clamped to 0 .. 1.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }

  // The rect transform takes the sprite's size: its pixels divided by the
  // sprite's pixels per unit over the canvas's reference pixels per unit;
  // the anchors close on their minimum. Nothing without a sprite.
  void SetNativeSize();

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  // The sprite's pixels per canvas unit.
  float PixelsPerUnit() const;

  std::shared_ptr<Sprite> sprite_;
  Type type_ = Type::Simple;
  float fillAmount_ = 1;
  bool preserveAspect_ = false;
};

class RawImage : public MaskableGraphic {
 public:
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture2D> texture) { texture_ = std::move(texture); }
  // The part of the texture drawn, in fractions of it (0, 0, 1, 1 by default).
  engine::Rect uvRect() const { return uvRect_; }
  void SetUvRect(engine::Rect rect) { uvRect_ = rect; }
  // The rect transform takes the drawn part's size in pixels. Nothing without a texture.
  void SetNativeSize();

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  std::shared_ptr<Texture2D> texture_;
  engine::Rect uvRect_{0, 0, 1, 1};
};

}  // namespace ui
