// The two-colour vertex-gradient mesh effect: colour 1 multiplied into the
// upper (or left) corners and colour 2 into the lower (or right) ones,
// across each quad (local) or across the whole mesh (global). Only vertices
// whose colour is the graphic's own (each channel within 0.003) are touched,
// so shadow and outline copies keep their colour.
//
//   auto* g = label->gameObject()->AddComponent<ui::VertexGradient>();
//   g->SetColor1({1, 0.8f, 0, 1});  g->SetColor2({1, 0.3f, 0, 1});
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/color.h"
#include "engine/ui/base_mesh_effect.h"

namespace ui {

class VertexGradient : public BaseMeshEffect {
 public:
  enum class Mode { Local = 0, Global = 1 };
  enum class Direction { Vertical = 0, Horizontal = 1 };
  static constexpr float kColorTolerance = 0.003f;

  Mode gradientMode() const { return mode_; }
  void SetGradientMode(Mode mode);
  Direction gradientDirection() const { return direction_; }
  void SetGradientDirection(Direction direction);
  // Upper corners (vertical) or left ones (horizontal); white by default.
  engine::Color color1() const { return color1_; }
  void SetColor1(engine::Color color);
  // Lower corners or right ones; white by default.
  engine::Color color2() const { return color2_; }
  void SetColor2(engine::Color color);

  // Works on the triangle stream, six vertices a quad: each vertex gets the
  // colour at its place between the quad's (or the mesh's) two edges; a quad
  // with no extent in the direction takes colour 1.
  void ModifyMesh(VertexHelper& vh) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  Mode mode_ = Mode::Local;
  Direction direction_ = Direction::Vertical;
  engine::Color color1_ = engine::Color::white();
  engine::Color color2_ = engine::Color::white();
};

}  // namespace ui
