/*
 * Builds a mesh as indexed triangles and converts it to and from a flat stream with one vertex per
 * triangle corner; corners that were shared stay separate on the way back.
 */
#include "engine/ui/vertex_helper.h"

#include <stdexcept>
#include <string>

namespace ui {

void VertexHelper::AddTriangle(int idx0, int idx1, int idx2) {
  const int n = currentVertCount();
  // All three are checked before any is stored, so a throw leaves the indices unchanged.
  for (int i : {idx0, idx1, idx2}) {
    if (i < 0 || i >= n)
      throw std::out_of_range("VertexHelper::AddTriangle: index " + std::to_string(i) + " of " +
                              std::to_string(n) + " vertices");
  }
  indices_.push_back(static_cast<std::uint32_t>(idx0));
  indices_.push_back(static_cast<std::uint32_t>(idx1));
  indices_.push_back(static_cast<std::uint32_t>(idx2));
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
  // A stream of 8 entries gives 8 - 2 = 6.
  const std::size_t whole = stream.size() - stream.size() % 3;
  vertices_.reserve(vertices_.size() + whole);
  indices_.reserve(indices_.size() + whole);
  for (std::size_t i = 0; i < whole; ++i) {
    // Read before the push, so it is the new vertex's own index.
    indices_.push_back(static_cast<std::uint32_t>(vertices_.size()));
    vertices_.push_back(stream[i]);
  }
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  stream.reserve(indices_.size());
  for (std::uint32_t i : indices_) stream.push_back(vertices_[i]);
}

}  // namespace ui
