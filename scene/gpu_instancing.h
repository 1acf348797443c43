// Instanced drawing of the map boards' meshes: every lightmap goes into one
// texture array and each group draws one instanced call per distinct mesh
// and frame, with each instance's lightmap scale-offset and index as
// per-instance data.
//
//   auto* mgr = boards->AddComponent<ZuFramework::ZuGPUInstancingMgr>();
//   mgr->textures = lightmaps;                       // 1024 x 1024 ETC2 RGB, in lightmap-index order
//   mgr->boardList = {board0, board1, board2};
//   mgr->StartInstancing();                          // boards up to the current map start at the frame's end
//
// More than 1023 instances of one mesh draw in consecutive batches of 1023.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/material.h"
#include "engine/material_property_block.h"
#include "engine/matrix4x4.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/texture.h"
#include "engine/vector.h"

namespace ZuFramework {

// A map keyed by mesh, in the order the meshes were first met.
template <class T>
class MeshMap {
 public:
  using MeshPtr = std::shared_ptr<const engine::Mesh>;
  T* Find(const engine::Mesh* mesh) {
    for (auto& [m, v] : entries_)
      if (m.get() == mesh) return &v;
    return nullptr;
  }
  const T* Find(const engine::Mesh* mesh) const { return const_cast<MeshMap*>(this)->Find(mesh); }
  T& operator[](const MeshPtr& mesh) {
    if (T* v = Find(mesh.get())) return *v;
    return entries_.emplace_back(mesh, T{}).second;
  }
  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<MeshPtr, T>> entries_;
};

class ZuGPUInstancing : public engine::Component {
 public:
  static constexpr int kBatch = 1023;

  MeshMap<engine::MaterialPtr> mesh2MaterialDic;
  MeshMap<std::vector<engine::Matrix4x4>> mesh2MatrixDic;
  MeshMap<std::vector<engine::Vector4>> mesh2LightmapOffset;
  MeshMap<std::vector<float>> mesh2LightmapIndex;
  // One block per batch of at most 1023 instances, in order.
  MeshMap<std::vector<engine::MaterialPropertyBlock>> mesh2Block;
  bool isStartDraw = false;

  // Collects the renderers of the object and its active descendants (each
  // switched off), builds the blocks and switches to instanced drawing.
  void StartDrawMesh(const std::shared_ptr<engine::Texture2DArray>& textureArray);
  // One instanced draw per batch of every mesh with a material; allocates nothing.
  void Update() override;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class ZuGPUInstancingMgr : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::Texture2D>> textures;
  std::vector<engine::Handle<ZuGPUInstancing>> gpuInstancingList;
  std::vector<engine::Handle<ZuGPUInstancing>> boardList;
  std::shared_ptr<engine::Texture2DArray> textureArray;
  std::int32_t textureWidth = 1024;
  std::int32_t textureHeight = 1024;

  // Builds the array (every source must be textureWidth x textureHeight
  // ETC2 RGB; an empty list or another source is std::invalid_argument and
  // no array is built), then starts the groups at the end of this frame: the
  // always-instanced ones, then the boards before the current map id.
  void StartInstancing();

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace ZuFramework
