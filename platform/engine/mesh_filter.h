// The mesh an object's mesh renderer draws.
//
//   auto* filter = tile->AddComponent<engine::MeshFilter>();
//   filter->SetSharedMesh(engine::Mesh::Box({1, 0.2f, 1}, "Tile"));
//   tile->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(tileMaterial);
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/mesh.h"

namespace engine {

class MeshFilter final : public Component {
 public:
  // Shared with every filter that has it; a copied filter shares it too.
  const std::shared_ptr<const Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh) { sharedMesh_ = std::move(mesh); }
  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }

 private:
  std::shared_ptr<const Mesh> sharedMesh_;
};

}  // namespace engine
