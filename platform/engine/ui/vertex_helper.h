// The mesh builder a graphic fills when its mesh is rebuilt, and that mesh
// effects then change: vertices, and triangles as 32-bit indices into them.
//
//   ui::VertexHelper vh;
//   vh.AddVert(upperLeft); vh.AddVert(upperRight); vh.AddVert(lowerRight); vh.AddVert(lowerLeft);
//   vh.AddTriangle(0, 1, 2); vh.AddTriangle(2, 3, 0);
//   std::vector<ui::UIVertex> stream; vh.GetUIVertexStream(stream);   // six vertices per quad
//
// Main thread only, like the graphics that use it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/ui_vertex.h"

namespace ui {

class VertexHelper {
 public:
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
  // Indices must name vertices added before (std::out_of_range otherwise).
  void AddTriangle(int idx0, int idx1, int idx2);
  // Three new vertices and one triangle per three stream entries; a stream
  // whose length is no multiple of three drops the incomplete rest.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
  // Every triangle's three vertices, in triangle order (a quad added as the
  // triangles 0, 1, 2 and 2, 3, 0 gives its corners 0, 1, 2, 2, 3, 0).
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;

  // std::out_of_range for an index outside the vertices.
  void PopulateUIVertex(UIVertex& vertex, int i) const { vertex = vertices_.at(i); }
  void SetUIVertex(const UIVertex& vertex, int i) { vertices_.at(i) = vertex; }

  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  // Copies the vertices and indices into a finished mesh.
  void FillMesh(UIMesh& mesh) const {
    mesh.vertices = vertices_;
    mesh.indices = indices_;
  }

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace ui
