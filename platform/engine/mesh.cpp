/*
 * Checks triangle meshes as they are built, makes boxes, and lists the vertices in use. The
 * constructor rejects bad input by throwing, which lets UsedVertices index without checking again.
 */
#include "engine/mesh.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

Mesh::Mesh(std::string name, std::vector<Vector3> vertices, std::vector<int> triangles)
    : name_(std::move(name)), vertices_(std::move(vertices)), triangles_(std::move(triangles)) {
  // The checks read the members, since the parameters have already been moved from.
  if (triangles_.size() % 3 != 0)
    throw std::invalid_argument("mesh \"" + name_ + "\": the triangle list's length is not a multiple of 3");
  for (int i : triangles_) {
    if (i < 0 || static_cast<std::size_t>(i) >= vertices_.size())
      throw std::invalid_argument("mesh \"" + name_ + "\": triangle index " + std::to_string(i) +
                                  " names no vertex");
  }
  for (Vector3 v : vertices_) {
    if (!v.isFinite()) throw std::invalid_argument("mesh \"" + name_ + "\": a vertex is not finite");
  }
}

std::shared_ptr<const Mesh> Mesh::Box(Vector3 size, std::string name) {
  Vector3 h = size * 0.5f;
  std::vector<Vector3> v;
  // The bits of i pick the corner's side on x, y and z: corner 5 (binary 101) is +x, -y, +z. The
  // triangle list below depends on this numbering.
  for (int i = 0; i < 8; ++i)
    v.push_back({(i & 1) != 0 ? h.x : -h.x, (i & 2) != 0 ? h.y : -h.y, (i & 4) != 0 ? h.z : -h.z});
  // Two triangles per face, wound outwards.
  std::vector<int> t{0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                     2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  return std::make_shared<const Mesh>(std::move(name), std::move(v), std::move(t));
}

std::vector<Vector3> Mesh::UsedVertices() const {
  // Marks by index, so two vertices at the same position both stay in the result.
  std::vector<bool> used(vertices_.size(), false);
  std::vector<Vector3> out;
  for (int i : triangles_) {
    auto k = static_cast<std::size_t>(i);
    if (used[k]) continue;
    used[k] = true;
    out.push_back(vertices_[k]);
  }
  return out;
}

}  // namespace engine
