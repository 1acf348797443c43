/*
 * Slants a text by reworking its mesh: ModifyMesh takes the vertices out as a stream, shifts the
 * upper ones of each quad sideways and puts the stream back in place of the old mesh.
 */
#include "ui/italic.h"

#include <algorithm>
#include <vector>

#include "engine/component_lookup.h"

namespace ZuFramework {

void Italic::SetSlope(float value) {
  slope = value;
  SetGraphicDirty();
}

void Italic::AddRequiredComponents(engine::GameObject& object) {
  engine::RequireComponent<ui::Text>(object);
}

void Italic::Awake() {
  text_ = engine::Handle<ui::Text>(GetComponent<ui::Text>());
}

void Italic::ModifyMesh(ui::VertexHelper& vh) {
  if (!IsActive() || vh.currentVertCount() == 0) return;
  std::vector<ui::UIVertex> stream;
  vh.GetUIVertexStream(stream);
  for (std::size_t q = 0; q < stream.size(); q += 6) {
    const std::size_t end = std::min(q + 6, stream.size());
    float lowest = stream[q].position.y;
    for (std::size_t i = q; i < end; ++i) lowest = std::min(lowest, stream[i].position.y);
    for (std::size_t i = q; i < end; ++i) {
      // With corners at y 0 and 10 and a slope of 4, lowest is 0, so the vertices at y 10 go 4 to
      // the right.
      if (stream[i].position.y != lowest) stream[i].position.x += slope;
    }
  }
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
}

}  // namespace ZuFramework
