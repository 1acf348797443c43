// UI meshes: the vertex a UI graphic's mesh is made of, and the finished
// mesh a graphic keeps after its last rebuild (vertices and 32-bit indices).
//
//   ui::UIVertex v = ui::UIVertex::simpleVert;
//   v.position = {10, 20, 0};
//   v.color = {255, 0, 0, 255};
//   const ui::UIMesh& mesh = text->mesh();     // three indices per triangle
#pragma once

#include <cstdint>
#include <vector>

#include "engine/color.h"
#include "engine/vector.h"

namespace ui {

struct UIVertex {
  engine::Vector3 position;
  engine::Vector3 normal{0, 0, -1};
  engine::Vector4 tangent{1, 0, 0, -1};
  engine::Color32 color{255, 255, 255, 255};
  engine::Vector4 uv0, uv1, uv2, uv3;

  // White, facing the viewer, at the origin.
  static const UIVertex simpleVert;

  friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

inline const UIVertex UIVertex::simpleVert{};

struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle

  friend bool operator==(const UIMesh&, const UIMesh&) = default;
};

}  // namespace ui
