/*
 * Tints a mesh between two colours by position. A setter given a new value calls SetGraphicDirty,
 * while an equal value does nothing. ModifyMesh expands the mesh into a triangle stream, recolours
 * the vertices that carry the graphic's own colour, and puts the stream back in place of the old
 * mesh.
 */
#include "engine/ui/vertex_gradient.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/graphic.h"

namespace ui {

namespace {

bool SameColor(engine::Color32 vertex, engine::Color graphic) {
  const engine::Color v = vertex.ToColor();
  const float tol = VertexGradient::kColorTolerance;
  return std::fabs(v.r - graphic.r) <= tol && std::fabs(v.g - graphic.g) <= tol &&
         std::fabs(v.b - graphic.b) <= tol && std::fabs(v.a - graphic.a) <= tol;
}

// Starts inside out, so the first coordinate measured replaces both ends.
struct Span {
  float min = std::numeric_limits<float>::max();
  float max = -std::numeric_limits<float>::max();
};

}  // namespace

void VertexGradient::SetGradientMode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  SetGraphicDirty();
}

void VertexGradient::SetGradientDirection(Direction direction) {
  if (direction == direction_) return;
  direction_ = direction;
  SetGraphicDirty();
}

void VertexGradient::SetColor1(engine::Color color) {
  if (color == color1_) return;
  color1_ = color;
  SetGraphicDirty();
}

void VertexGradient::SetColor2(engine::Color color) {
  if (color == color2_) return;
  color2_ = color;
  SetGraphicDirty();
}

void VertexGradient::ModifyMesh(VertexHelper& vh) {
  if (!IsActive() || vh.currentVertCount() == 0) return;
  const Graphic* g = graphic();
  const engine::Color own = g != nullptr ? g->color() : engine::Color::white();
  const bool vertical = direction_ == Direction::Vertical;
  auto coord = [vertical](const UIVertex& v) { return vertical ? v.position.y : v.position.x; };
  auto spanOf = [&](const std::vector<UIVertex>& s, std::size_t from, std::size_t to) {
    Span span;
    for (std::size_t i = from; i < to; ++i) {
      span.min = std::min(span.min, coord(s[i]));
      span.max = std::max(span.max, coord(s[i]));
    }
    return span;
  };
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  // Measured over every vertex, including those whose colour keeps them from being tinted, so
  // shadow copies widen the global range.
  const Span whole = spanOf(stream, 0, stream.size());
  for (std::size_t q = 0; q < stream.size(); q += 6) {
    const std::size_t end = std::min(q + 6, stream.size());
    const Span span = mode_ == Mode::Global ? whole : spanOf(stream, q, end);
    const float extent = span.max - span.min;
    for (std::size_t i = q; i < end; ++i) {
      UIVertex& v = stream[i];
      if (!SameColor(v.color, own)) continue;
      // Where colour 1 lies: the top for a vertical gradient, the left for a horizontal one.
      float t = extent > 0 ? (coord(v) - span.min) / extent : 1.0f;
      // The flip puts colour 1 at the smallest x: in a quad from x = 10 to 30, a vertex at 15 has
      // t = 0.25, which becomes 0.75, three quarters colour 1.
      if (!vertical) t = extent > 0 ? 1.0f - t : 1.0f;
      const engine::Color mix = engine::Color::Lerp(color2_, color1_, t);
      v.color = (v.color.ToColor() * mix).ToColor32();
    }
  }
  // Without clearing, the stream would be appended to the old mesh. Afterwards no vertices are
  // shared, so a quad of four vertices has six.
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
}

}  // namespace ui
