/*
 * Reworks the glyph mesh that the base text has just built. The triangle stream is reduced to four
 * corners a quad, bent and coloured in place, then written back in drawing order: shadow, outline,
 * and the text last so that it lies on top. Bending comes before the copies are taken, so shadow
 * and outline follow the curve. The grey look works through the text colour and also leaves out
 * the outline.
 */
#include "ui/ex_text.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/ui/vertex_helper.h"

namespace ZuFramework {

namespace {

using ui::UIVertex;

// Adds whole groups of four as quads (triangles 0, 1, 2 and 2, 3, 0); a
// list of fewer than four adds nothing, a partial last group is left out.
void AddList(ui::VertexHelper& vh, const std::vector<UIVertex>& list) {
  if (list.size() < 4) return;
  // Triangle indices count from the start of the helper, so each list has to begin after the
  // vertices that earlier lists added.
  const int base = vh.currentVertCount();
  const std::size_t groups = list.size() / 4;
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t i = 0; i < 4; ++i) vh.AddVert(list[4 * g + i]);
    const int q = base + static_cast<int>(4 * g);
    vh.AddTriangle(q, q + 1, q + 2);
    vh.AddTriangle(q + 2, q + 3, q);
  }
}

struct Normal {
  float x, y;
};

// Unit normal of an edge with run dx and rise m, a quarter turn counterclockwise: dx 3 and m 4
// give (-0.8, 0.6). A length near zero gives (0, 0) instead of a division by zero.
Normal EdgeNormal(float dx, float m) {
  const float len = std::sqrt(dx * dx + m * m);
  return len > 0.00001f ? Normal{-m / len, dx / len} : Normal{0, 0};
}

}  // namespace

IZuLogger& ExText::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ExText");
  return *logger;
}

void ExText::SetIsGray(bool gray) {
  // Switching on again keeps the colour saved the first time, not the grey.
  if (gray && !grayEnable) {
    oriColor = color();
    SetColor(engine::Color::gray());
  } else if (!gray) {
    SetColor(oriColor);
  }
  grayEnable = gray;
}

void ExText::OnPopulateMesh(ui::VertexHelper& vh) {
  ui::Text::OnPopulateMesh(vh);
  if (!bendEnable && !gradientEnable && !outlineEnable && !shadowEnable) return;
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  vh.Clear();
  // Back to four corners a quad: stream places 3 and 5 of every six repeat corners 2 and 0.
  std::vector<UIVertex> list;
  list.reserve(stream.size() / 6 * 4 + 4);
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (i % 6 != 3 && i % 6 != 5) list.push_back(stream[i]);
  }
  if (bendEnable) Bend(list);
  if (gradientEnable) Gradient(list);
  if (shadowEnable) AddList(vh, ShadowCopy(list));
  if (outlineEnable && !grayEnable) AddList(vh, OutlineCopies(list));
  AddList(vh, list);
}

void ExText::Bend(std::vector<UIVertex>& list) {
  if (!bendCurve) {
    // The mesh is populated again at each rebuild; the flag keeps this from filling the log.
    if (!warnedNoCurve_) s_logger().Warn("bendEnable is set but bendCurve is missing: the text is not bent");
    warnedNoCurve_ = true;
    return;
  }
  const std::size_t n = list.size() - list.size() % 4;
  float minX = std::numeric_limits<float>::max(), maxX = -std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < list.size(); ++i) {
    minX = std::min(minX, list[i].position.x);
    maxX = std::max(maxX, list[i].position.x);
  }
  const float w = maxX - minX;
  // Zero width would divide by zero below. An empty list also ends here, as its minimum stays
  // above its maximum.
  if (!(w > 0) || n < 4) return;
  const engine::AnimationCurve& curve = *bendCurve;
  // bendOffset is a percentage of the text's width: with width 200 and offset 10, a curve value of
  // 1 lifts by 20.
  const float k = w * bendOffset / 100;
  // One curve step in 0..1, and dx below is the same step in mesh units, so run and rise match in
  // EdgeNormal. 40 vertices over width 200 give s 0.025 and dx 5.
  const float s = 1.0f / static_cast<float>(list.size());
  const float dx = w * s;
  for (std::size_t q = 0; q + 3 < n; q += 4) {
    UIVertex &a = list[q], &b = list[q + 1], &c = list[q + 2], &d = list[q + 3];
    // Corners a and d form the left edge, b and c the right. Each edge shrinks to its midpoint, is
    // lifted by the curve, and is then set up again along the curve's normal.
    const float xL = (a.position.x + d.position.x) / 2, tL = (xL - minX) / w;
    const float yL = (a.position.y + d.position.y) / 2 + k * curve.Evaluate(tL);
    const float mL = k * (curve.Evaluate(tL + s) - curve.Evaluate(tL));
    const float xR = (b.position.x + c.position.x) / 2, tR = (xR - minX) / w;
    const float yR = (b.position.y + c.position.y) / 2 + k * curve.Evaluate(tR);
    // The slope is sampled backwards here and forwards on the left, so an edge at 1 or at 0 still
    // reads inside the curve's range.
    const float mR = k * (curve.Evaluate(tR) - curve.Evaluate(tR - s));
    const float h = (a.position.y - d.position.y) / 2;
    const Normal nL = EdgeNormal(dx, mL), nR = EdgeNormal(dx, mR);
    a.position = {xL + h * nL.x, yL + h * nL.y, 0};
    d.position = {xL - h * nL.x, yL - h * nL.y, 0};
    b.position = {xR + h * nR.x, yR + h * nR.y, 0};
    c.position = {xR - h * nR.x, yR - h * nR.y, 0};
  }
}

void ExText::Gradient(std::vector<UIVertex>& list) const {
  const engine::Color32 top = gradientTop.ToColor32(), bottom = gradientBottom.ToColor32();
  for (std::size_t i = 0; i < list.size(); ++i) list[i].color = i % 4 < 2 ? top : bottom;
}

std::vector<UIVertex> ExText::ShadowCopy(const std::vector<UIVertex>& list) const {
  const engine::Color32 c = shadowColor.ToColor32();
  std::vector<UIVertex> out = list;
  for (UIVertex& v : out) {
    v.position += shadowOffset;
    v.color = c;
  }
  return out;
}

std::vector<UIVertex> ExText::OutlineCopies(const std::vector<UIVertex>& list) const {
  std::vector<UIVertex> out;
  // Also guards the division and the unsigned cast below against zero and negative counts.
  if (outlineStrength <= 0) return out;
  const engine::Color32 c = outlineColor.ToColor32();
  out.reserve(list.size() * static_cast<std::size_t>(outlineStrength));
  // Spreads the copies evenly on a circle, starting straight up: strength 4 with offset 1 gives
  // (0, 1), (1, 0), (0, -1) and (-1, 0). Each step adds a full copy of the text, so 40 vertices at
  // strength 8 add 320.
  const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(outlineStrength);
  for (int k = 0; k < outlineStrength; ++k) {
    const float angle = step * static_cast<float>(k);
    const engine::Vector3 offset{std::sin(angle) * outlineOffset, std::cos(angle) * outlineOffset, 0};
    for (UIVertex v : list) {
      v.position += offset;
      v.color = c;
      out.push_back(v);
    }
  }
  return out;
}

}  // namespace ZuFramework
