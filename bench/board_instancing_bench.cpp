// One frame of a board of 5,000 renderers sharing 20 meshes: drawn by a
// ZuGPUInstancing group (one instanced draw per mesh, 250 instances each)
// beside the same renderers drawing themselves one by one through the
// stand-in's renderer pass. Counters: draw calls per frame; time per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/graphics.h"
#include "engine/material.h"
#include "engine/mesh_filter.h"
#include "engine/transform.h"
#include "scene/gpu_instancing.h"

namespace {

constexpr int kRenderers = 5000;
constexpr int kMeshes = 20;

struct Board {
  explicit Board(bool instanced) {
    engine = std::make_unique<engine::Engine>(engine::EngineOptions().WithVirtualClock(true).WithFps(60));
    material = engine::Material::Create("Board");
    for (int m = 0; m < kMeshes; ++m)
      meshes.push_back(engine::Mesh::Box({1, 0.1f * static_cast<float>(m + 1), 1}, "Tile" + std::to_string(m)));
    root = engine::GameObject::Create("Board");
    for (int i = 0; i < kRenderers; ++i) {
      engine::GameObject* tile = engine::GameObject::Create("tile");
      tile->transform()->SetParent(root->transform(), false);
      tile->transform()->SetLocalPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
      tile->AddComponent<engine::MeshFilter>()->SetSharedMesh(meshes[static_cast<std::size_t>(i % kMeshes)]);
      auto* r = tile->AddComponent<engine::MeshRenderer>();
      r->SetSharedMaterial(material);
      r->SetLightmapIndex(i % 4);
    }
    auto* group = root->AddComponent<ZuFramework::ZuGPUInstancing>();
    if (instanced) group->StartDrawMesh(nullptr);
    engine->Tick();  // the draw log reaches its size
  }
  std::unique_ptr<engine::Engine> engine;
  engine::MaterialPtr material;
  std::vector<std::shared_ptr<const engine::Mesh>> meshes;
  engine::GameObject* root = nullptr;
};

void RunFrames(benchmark::State& state, bool instanced) {
  Board board(instanced);
  for (auto _ : state) board.engine->Tick();
  state.counters["draw_calls"] = static_cast<double>(engine::DrawLog::drawCallCount());
  state.counters["renderers"] = kRenderers;
}

void BM_BoardFrame_Instanced(benchmark::State& state) {
  RunFrames(state, true);
}
void BM_BoardFrame_OneByOne(benchmark::State& state) {
  RunFrames(state, false);
}

BENCHMARK(BM_BoardFrame_Instanced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardFrame_OneByOne)->Unit(benchmark::kMicrosecond);

}  // namespace
