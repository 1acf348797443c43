/*
 * Draws the map boards with instanced calls in place of their separate renderers. StartInstancing
 * packs the lightmaps into one texture array and starts a routine that, at the end of the frame,
 * calls StartDrawMesh on the chosen groups; from then on Update draws them. The per-mesh lists run
 * in parallel: position n in the matrices, offsets and indices is the same instance, and block b
 * covers the same instances as batch b of the matrices.
 */
#include "scene/gpu_instancing.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/game_object.h"
#include "engine/graphics.h"
#include "engine/mesh_filter.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "script/global_call_lua.h"

namespace ZuFramework {

namespace {

constexpr const char* kLightmapKeyword = "LIGHTMAP_ON";

template <class T>
std::vector<T> Slice(const std::vector<T>& all, std::size_t from, std::size_t count) {
  return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(from),
                        all.begin() + static_cast<std::ptrdiff_t>(from + count));
}

}  // namespace

void ZuGPUInstancing::StartDrawMesh(const std::shared_ptr<engine::Texture2DArray>& textureArray) {
  // Starting empty lets a second call rebuild the lists instead of appending to them.
  mesh2MaterialDic.clear();
  mesh2MatrixDic.clear();
  mesh2LightmapOffset.clear();
  mesh2LightmapIndex.clear();
  mesh2Block.clear();
  for (engine::MeshRenderer* renderer : gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
    // Switched off so that the mesh is not drawn both by its renderer and by the instanced call.
    renderer->SetEnabled(false);
    engine::GameObject* object = renderer->gameObject();
    auto* filter = object->GetComponent<engine::MeshFilter>();
    if (filter == nullptr) continue;
    const std::shared_ptr<const engine::Mesh>& mesh = filter->sharedMesh();
    auto* own = object->GetComponent<engine::MeshRenderer>();
    if (own == nullptr || mesh == nullptr) continue;
    engine::MaterialPtr material = own->sharedMaterial();
    // The first material met for a mesh serves all its instances. Instances are recorded even
    // while no material is known, since a later renderer may bring one; a mesh that never gets one
    // is not drawn. The keyword is set on the shared material itself.
    if (mesh2MaterialDic.Find(mesh.get()) == nullptr && material != nullptr) {
      mesh2MaterialDic[mesh] = material;
      material->EnableKeyword(kLightmapKeyword);
    }
    // Taken once, so an object moved later is still drawn at its old place until StartDrawMesh
    // runs again.
    mesh2MatrixDic[mesh].push_back(own->transform()->localToWorldMatrix());
    mesh2LightmapOffset[mesh].push_back(own->lightmapScaleOffset());
    mesh2LightmapIndex[mesh].push_back(static_cast<float>(own->lightmapIndex()));
  }
  for (const auto& [mesh, material] : mesh2MaterialDic) {
    const auto& offsets = *mesh2LightmapOffset.Find(mesh.get());
    const auto& indices = *mesh2LightmapIndex.Find(mesh.get());
    std::vector<engine::MaterialPropertyBlock>& blocks = mesh2Block[mesh];
    // 2500 instances give blocks of 1023, 1023 and 454.
    for (std::size_t from = 0; from < offsets.size(); from += kBatch) {
      const std::size_t count = std::min<std::size_t>(kBatch, offsets.size() - from);
      engine::MaterialPropertyBlock& block = blocks.emplace_back();
      block.SetVectorArray("_LightMap_ST", Slice(offsets, from, count));
      block.SetFloatArray("_Index", Slice(indices, from, count));
      block.SetTexture("_Textures", textureArray);
    }
  }
  isStartDraw = true;
}

void ZuGPUInstancing::Update() {
  if (!isStartDraw) return;
  for (const auto& [mesh, material] : mesh2MaterialDic) {
    const std::vector<engine::Matrix4x4>& matrices = *mesh2MatrixDic.Find(mesh.get());
    const std::vector<engine::MaterialPropertyBlock>& blocks = *mesh2Block.Find(mesh.get());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      // Must cut the matrices exactly as StartDrawMesh cut the lightmap data, or instances would
      // get the wrong lightmap; block 2 starts at matrix 2046.
      const std::size_t from = b * kBatch;
      const int count = static_cast<int>(std::min<std::size_t>(kBatch, matrices.size() - from));
      engine::Graphics::DrawMeshInstanced(*mesh, 0, *material, matrices.data() + from, count, &blocks[b]);
    }
  }
}

namespace {

engine::Routine StartGroups(ZuGPUInstancingMgr* mgr) {
  co_await engine::WaitForEndOfFrame{};
  for (const auto& group : mgr->gpuInstancingList)
    if (group) group->StartDrawMesh(mgr->textureArray);
  // Read after the wait, so a map id set later in the starting frame still counts.
  const std::int32_t mapId = Zuvanti::Pgame::GlobalCallLua::Instance()->GetCurMapID();
  for (std::size_t i = 0; i < mgr->boardList.size(); ++i) {
    // Map id 2 starts boards 0 and 1, and an id of 0 or less starts none. The signed cast keeps a
    // negative id from comparing as a huge number.
    if (static_cast<std::int64_t>(i) < mapId && mgr->boardList[i])
      mgr->boardList[i]->StartDrawMesh(mgr->textureArray);
  }
}

}  // namespace

void ZuGPUInstancingMgr::StartInstancing() {
  if (textures.empty())
    throw std::invalid_argument(
        "ZuGPUInstancingMgr.StartInstancing: no textures (a texture array needs a slice)");
  // Checks every source before the array is created, because the copies below need the same size
  // and format throughout.
  for (std::size_t k = 0; k < textures.size(); ++k) {
    const auto& t = textures[k];
    const std::string at = "ZuGPUInstancingMgr.StartInstancing: textures[" + std::to_string(k) + "] ";
    if (t == nullptr) throw std::invalid_argument(at + "is not set");
    if (t->width() != textureWidth || t->height() != textureHeight ||
        t->format() != engine::TextureFormat::ETC2_RGB)
      throw std::invalid_argument(
          at + "is " + std::to_string(t->width()) + " x " + std::to_string(t->height()) + " " +
          std::string(engine::TextureFormatName(t->format())) + ", not " + std::to_string(textureWidth) +
          " x " + std::to_string(textureHeight) + " ETC2_RGB");
  }
  auto array = std::make_shared<engine::Texture2DArray>(
      textureWidth, textureHeight, static_cast<int>(textures.size()), engine::TextureFormat::ETC2_RGB, false);
  // Slice k holds textures[k], so the list's order must match the lightmap index that each
  // instance passes in _Index.
  for (std::size_t k = 0; k < textures.size(); ++k)
    engine::Graphics::CopyTexture(*textures[k], 0, 0, *array, static_cast<int>(k), 0);
  // Set only once the copies are done; an exception before this leaves the earlier array in place.
  textureArray = std::move(array);
  StartRoutine(StartGroups(this));
}

void ZuGPUInstancingMgr::RemapReferences(const engine::CloneMap& map) {
  for (auto& g : gpuInstancingList) g = map.Map(g);
  for (auto& g : boardList) g = map.Map(g);
}

}  // namespace ZuFramework
