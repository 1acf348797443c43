// The shadow and outline mesh effects: copies of the graphic's mesh in the
// effect colour, moved by the effect distance and drawn under the graphic.
// A shadow adds one copy at (x, y); an outline, a kind of shadow, four at
// (x, y), (x, -y), (-x, y), (-x, -y).
//
//   auto* shadow = label->gameObject()->AddComponent<ui::Shadow>();
//   shadow->SetEffectColor({0, 0, 0, 0.4f});
//   shadow->SetEffectDistance({2, -2});       // (1, -1) by default
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/color.h"
#include "engine/ui/base_mesh_effect.h"
#include "engine/vector.h"

namespace ui {

class Shadow : public BaseMeshEffect {
 public:
  static constexpr engine::Color kDefaultEffectColor{0, 0, 0, 0.5f};

  engine::Color effectColor() const { return effectColor_; }
  void SetEffectColor(engine::Color color);
  engine::Vector2 effectDistance() const { return effectDistance_; }
  void SetEffectDistance(engine::Vector2 distance);
  // The copies' alpha is the effect colour's times the vertex's own.
  bool useGraphicAlpha() const { return useGraphicAlpha_; }
  void SetUseGraphicAlpha(bool on);

  void ModifyMesh(VertexHelper& vh) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 protected:
  // Appends to out a copy of every vertex of the stream, moved by (x, y),
  // in the effect colour.
  void AppendCopy(const std::vector<UIVertex>& stream, std::vector<UIVertex>& out, float x, float y) const;

 private:
  engine::Color effectColor_ = kDefaultEffectColor;
  engine::Vector2 effectDistance_{1, -1};
  bool useGraphicAlpha_ = true;
};

class Outline : public Shadow {
 public:
  void ModifyMesh(VertexHelper& vh) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ui
