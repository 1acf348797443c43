/*
 * Draws tinted, shifted copies of a graphic's mesh beneath it. The setters mark the graphic dirty
 * only when a value really changes. ModifyMesh then reads the mesh as a triangle stream, appends
 * the copies and the original, and writes everything back.
 */
#include "engine/ui/shadow.h"

namespace ui {

void Shadow::SetEffectColor(engine::Color color) {
  if (color == effectColor_) return;
  effectColor_ = color;
  SetGraphicDirty();
}

void Shadow::SetEffectDistance(engine::Vector2 distance) {
  if (distance == effectDistance_) return;
  effectDistance_ = distance;
  SetGraphicDirty();
}

void Shadow::SetUseGraphicAlpha(bool on) {
  if (on == useGraphicAlpha_) return;
  useGraphicAlpha_ = on;
  SetGraphicDirty();
}

void Shadow::AppendCopy(const std::vector<UIVertex>& stream, std::vector<UIVertex>& out, float x,
                        float y) const {
  const engine::Color32 color = effectColor_.ToColor32();
  // Taken by value, so the source stream stays unchanged for further copies and for the original
  // appended last.
  for (UIVertex v : stream) {
    v.position.x += x;
    v.position.y += y;
    engine::Color32 c = color;
    // Integer division drops the fraction: effect alpha 128 on vertex alpha 128 gives 16384 / 255
    // = 64.
    if (useGraphicAlpha_) c.a = static_cast<std::uint8_t>(c.a * v.color.a / 255);
    v.color = c;
    out.push_back(v);
  }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
  if (!IsActive() || vh.currentVertCount() == 0) return;
  std::vector<UIVertex> stream, out;
  vh.GetUIVertexStream(stream);
  out.reserve(stream.size() * 2);
  AppendCopy(stream, out, effectDistance_.x, effectDistance_.y);
  // The original goes in last because later triangles draw on top.
  out.insert(out.end(), stream.begin(), stream.end());
  // The stream already holds the original vertices; without clearing they would be in the mesh
  // twice.
  vh.Clear();
  vh.AddUIVertexTriangleStream(out);
}

void Outline::ModifyMesh(VertexHelper& vh) {
  if (!IsActive() || vh.currentVertCount() == 0) return;
  std::vector<UIVertex> stream, out;
  vh.GetUIVertexStream(stream);
  // Four copies plus the original: a quad of 6 stream vertices becomes 30.
  out.reserve(stream.size() * 5);
  const float x = effectDistance().x, y = effectDistance().y;
  AppendCopy(stream, out, x, y);
  AppendCopy(stream, out, x, -y);
  AppendCopy(stream, out, -x, y);
  AppendCopy(stream, out, -x, -y);
  out.insert(out.end(), stream.begin(), stream.end());
  vh.Clear();
  vh.AddUIVertexTriangleStream(out);
}

}  // namespace ui
