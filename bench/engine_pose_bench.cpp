// World poses and templates. A world-position read through 5 parents beside
// a hand-written chain of 5 matrices applied to a point; instantiating a
// template of 1,000 objects beside making the same objects, components and
// field values directly (both destroy them again and run one empty frame).
// Each pair runs in the same program.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "di/type_registry.h"
#include "engine/component_type.h"
#include "engine/engine.h"
#include "engine/object_template.h"
#include "engine/register.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// ---- World position through 5 parents

struct Level {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};

Level LevelOf(int i) {
  return {
      {1.0f * i, 0.5f, -0.25f * i}, Quaternion::Euler(10.0f * i, 20.0f * i, 5.0f * i), {1.1f, 0.9f, 1.0f}};
}

void BM_WorldPositionThroughFiveParents(benchmark::State& state) {
  engine::Engine engine;
  Transform* at = nullptr;
  for (int i = 0; i < 6; ++i) {
    Transform* t = GameObject::Create("level" + std::to_string(i))->transform();
    t->SetParent(at, false);
    Level l = LevelOf(i);
    t->SetLocalPosition(l.position);
    t->SetLocalRotation(l.rotation);
    t->SetLocalScale(l.scale);
    at = t;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(at->position());
  }
}
BENCHMARK(BM_WorldPositionThroughFiveParents);

// The reference: a point through five prepared 4x4 matrices (row-major
// arrays, plain loops), the work a pose cache would leave.
void BM_ReferenceMatrixChain(benchmark::State& state) {
  std::array<std::array<float, 16>, 5> chain{};
  for (int i = 0; i < 5; ++i) {
    Level l = LevelOf(i);
    engine::Matrix4x4 m = engine::Matrix4x4::TRS(l.position, l.rotation, l.scale);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) chain[i][r * 4 + c] = m(r, c);
  }
  float local[3] = {1.0f * 5, 0.5f, -0.25f * 5};
  for (auto _ : state) {
    float p[3] = {local[0], local[1], local[2]};
    for (int i = 4; i >= 0; --i) {
      const auto& m = chain[i];
      float x = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3];
      float y = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7];
      float z = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11];
      p[0] = x;
      p[1] = y;
      p[2] = z;
    }
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_ReferenceMatrixChain);

// ---- 1,000-object template

struct Tile : engine::Component {
  int value = 0;
  engine::Color tint;
};

constexpr int kGroups = 9;
constexpr int kPerGroup = 110;  // 1 root + 9 groups + 990 tiles = 1,000 objects

std::string TemplateText() {
  std::string text = R"({"name": "Board", "children": [)";
  for (int g = 0; g < kGroups; ++g) {
    text += std::string(g ? "," : "") + R"({"name": "Group", "position": [)" + std::to_string(g) +
            R"(, 0, 0], "children": [)";
    for (int t = 0; t < kPerGroup; ++t) {
      text += std::string(t ? "," : "") + R"({"name": "Tile", "position": [0, )" + std::to_string(t) +
              R"(, 0], "components": [{"type": "Tile", "fields": {"value": )" + std::to_string(t) +
              R"(, "tint": [1, 0.5, 0, 1]}}]})";
    }
    text += "]}";
  }
  return text + "]}";
}

class TemplateFixture {
 public:
  TemplateFixture() {
    engine::RegisterTypes(registry_);
    registry_.Module("bench").Class<Tile>("Tile").Base<engine::Component>().Attribute(
        engine::ComponentType::Of<Tile>().Field("value", &Tile::value).Field("tint", &Tile::tint));
  }
  di::TypeRegistry registry_;
};

void BM_InstantiateTemplateOf1000Objects(benchmark::State& state) {
  TemplateFixture fixture;
  engine::Engine engine(engine::EngineOptions().WithTypeRegistry(&fixture.registry_));
  auto board = engine::ObjectTemplate::FromJson(TemplateText());
  for (auto _ : state) {
    GameObject* made = engine::Instantiate(*board);
    engine::DestroyImmediate(made);
    engine.Tick();  // releases what was destroyed
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InstantiateTemplateOf1000Objects);

// The reference: the same objects, poses, components and values made directly.
void BM_ReferenceMake1000ObjectsDirectly(benchmark::State& state) {
  TemplateFixture fixture;
  engine::Engine engine(engine::EngineOptions().WithTypeRegistry(&fixture.registry_));
  for (auto _ : state) {
    GameObject* root = GameObject::Create("Board(Clone)");
    for (int g = 0; g < kGroups; ++g) {
      GameObject* group = GameObject::Create("Group");
      group->transform()->SetParent(root->transform(), false);
      group->transform()->SetLocalPosition({static_cast<float>(g), 0, 0});
      for (int t = 0; t < kPerGroup; ++t) {
        GameObject* tile = GameObject::Create("Tile");
        tile->transform()->SetParent(group->transform(), false);
        tile->transform()->SetLocalPosition({0, static_cast<float>(t), 0});
        Tile* c = tile->AddComponent<Tile>();
        c->value = t;
        c->tint = {1, 0.5f, 0, 1};
      }
    }
    engine::DestroyImmediate(root);
    engine.Tick();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReferenceMake1000ObjectsDirectly);

}  // namespace
