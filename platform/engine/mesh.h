// A triangle mesh: vertices and the triangles that index them. Shared by the
// mesh colliders that use it; treat a mesh as immutable once handed over and
// build a new one to change a shape.
//
//   auto cube = engine::Mesh::Box({1, 1, 1});                 // 8 vertices, 12 triangles
//   collider->SetSharedMesh(cube);
//   auto custom = std::make_shared<engine::Mesh>("Wedge", vertices, triangles);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/vector.h"

namespace engine {

class Mesh {
 public:
  Mesh() = default;
  // Every index must name a vertex and the count must be a multiple of 3
  // (std::invalid_argument otherwise); vertices must be finite.
  Mesh(std::string name, std::vector<Vector3> vertices, std::vector<int> triangles);

  // A box of that size centred on the origin.
  static std::shared_ptr<const Mesh> Box(Vector3 size, std::string name = "Box");

  const std::string& name() const { return name_; }
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  // The vertices that some triangle uses, each once, in order of first use.
  std::vector<Vector3> UsedVertices() const;

 private:
  std::string name_;
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
};

}  // namespace engine
