// Board instancing with the map id asked of the real Lua state through the
// real GlobalCallLua; the mesh table, hierarchy order, inactive children,
// batches of 1023 and a draw loop that allocates nothing (a counting global
// allocator); and the guide and GraphicUtilities reached from Lua through the
// real binding.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/graphics.h"
#include "engine/mesh_filter.h"
#include "engine/shader.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/script_host_fixture.h"
#include "fixtures/ui_scene.h"
#include "lua/stack.h"
#include "scene/gpu_instancing.h"
#include "scene/guide_mask.h"
#include "scene/scene_effects.h"
#include "script/global_call_lua.h"
#include "script/lua_manager.h"

namespace {
// Off by default, so that only the span a test marks is counted and not the work of the test
// framework or the set-up.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation while g_counting is on. Every plain form of new and
// delete is replaced, so memory taken by one form and given back by another
// (the library's nothrow new for temporary buffers, then plain delete) stays
// with one allocator.
namespace {
// malloc(0) may return null, which operator new would take for a failure, so a request for 0 bytes
// asks for 1. Nothing here may allocate through new, as that would call this function again.
// Relaxed order is enough because only the total matters.
void* CountedAlloc(std::size_t size) noexcept {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// The throwing forms must not return null, so a failed malloc becomes bad_alloc here; the nothrow
// forms below pass the null on.
void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
// The size is not needed, since free knows its block. The sized forms are still replaced because
// the compiler may choose them for a delete, and the memory came from malloc.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace ZuFramework {
namespace {

using engine::GameObject;
using engine::Material;
using engine::MaterialPtr;
using engine::Mesh;
using engine::MeshRenderer;

// unpack turns the table into return values: {3} returns 3, while {} or an unset MapIdResult
// returns no value at all. A test can so choose between an id and none without loading another
// script.
constexpr const char* kGlobalFuncs = "function getCurMapID() return unpack(MapIdResult or {}) end";

// Runs the components against a started script host, so that the question for the map id goes
// through the real Lua function above.
class Instancing : public testing::ScriptHostTest {
 protected:
  // The scripts have to be packaged before InitStart, which starts the host that loads them. Lua()
  // can be used only after this.
  void SetUp() override {
    ScriptHostTest::SetUp();
    Package({{"ZuMain/zu_main.lua", "function main() end"}, {"Game/Core/GlobalFuncs.lua", kGlobalFuncs}});
    AddHost()->InitStart();
  }
  // GlobalCallLua, the shader table and GraphicUtilities hold static state that would leak into
  // the next test. It is dropped before the base class takes down the Lua state and the engine.
  void TearDown() override {
    Zuvanti::Pgame::GlobalCallLua::Delete();
    engine::Shader::ResetForTests();
    GraphicUtilities::ResetForTests();
    ScriptHostTest::TearDown();
  }
  lua::LuaState& Lua() { return *LuaManager::Instance()->LuaState(); }
  std::string Run(const std::string& chunk) { return fixtures::RunChunk(Lua(), chunk); }

  // A renderer of the mesh under parent, lit by lightmap `index`.
  MeshRenderer* Tile(GameObject* parent, const std::shared_ptr<const Mesh>& mesh, MaterialPtr material,
                     int index = 0) {
    // The tile is given its parent first, so childCount already includes it: the first tile of an
    // empty parent is at x = 1, the second at x = 2. No two direct children share a matrix.
    GameObject* go = GameObject::Create("tile");
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition({static_cast<float>(parent->transform()->childCount()), 0, 0});
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    // A null material leaves the renderer without one, which the mesh table test uses on purpose.
    if (material) r->SetSharedMaterial(std::move(material));
    r->SetLightmapIndex(index);
    // The z offset carries the index, so a test can tell whose entry it reads: index 2 gives 0.25
    // * 2 = 0.5.
    r->SetLightmapScaleOffset({0.5f, 0.5f, 0.25f * static_cast<float>(index), 0});
    return r;
  }
  // All tiles share one mesh and one material and so fall into one table entry. Drawing does not
  // start here; the caller or the manager does that.
  ZuGPUInstancing* Group(const char* name, int tiles) {
    GameObject* root = GameObject::Create(name);
    for (int i = 0; i < tiles; ++i) Tile(root, mesh, tileMat);
    return root->AddComponent<ZuGPUInstancing>();
  }
  // The defaults are a size and format that StartInstancing accepts; the error test changes one of
  // them at a time.
  static std::shared_ptr<engine::Texture2D> Lightmap(
      int size = 1024, engine::TextureFormat f = engine::TextureFormat::ETC2_RGB) {
    return std::make_shared<engine::Texture2D>(size, size, f, false);
  }

  std::shared_ptr<const Mesh> mesh = Mesh::Box({1, 0.2f, 1}, "Tile");
  MaterialPtr tileMat = Material::Create("Board");
};

TEST_F(Instancing, TheMapIdFromLuaChoosesTheBoardsStarted) {
  struct Case {
    const char* mapIdResult;
    int startedBoards;
  };
  // No id and id 0 start no board, 3 starts the first three, and 9 is limited to the five that
  // exist.
  for (Case c : {Case{"{}", 0}, Case{"{0}", 0}, Case{"{3}", 3}, Case{"{9}", 5}}) {
    ASSERT_EQ(Run(std::string("MapIdResult = ") + c.mapIdResult), "");
    GameObject* host = GameObject::Create("Boards");
    auto* mgr = host->AddComponent<ZuGPUInstancingMgr>();
    mgr->textures = {Lightmap(), Lightmap()};
    ZuGPUInstancing* always = Group("Decor", 2);
    // This list does not depend on the map id: its group must start in all four cases, even when
    // no board does.
    mgr->gpuInstancingList = {always};
    std::vector<ZuGPUInstancing*> boards;
    for (int i = 0; i < 5; ++i) boards.push_back(Group("Board", 1));
    mgr->boardList.assign(boards.begin(), boards.end());
    mgr->StartInstancing();
    ASSERT_NE(mgr->textureArray, nullptr);
    EXPECT_EQ(mgr->textureArray->depth(), 2);
    // Compares the source by address: the slices follow the order of the texture list, which the
    // lightmap indices of the renderers rely on.
    EXPECT_EQ(mgr->textureArray->sliceSource(1), mgr->textures[1].get());
    EXPECT_FALSE(always->isStartDraw);  // deferred to the end of the frame
    engine.Tick();
    EXPECT_TRUE(always->isStartDraw) << c.mapIdResult;
    for (int i = 0; i < 5; ++i) {
      const bool started = i < c.startedBoards;
      EXPECT_EQ(boards[i]->isStartDraw, started) << c.mapIdResult << " board " << i;
      // Instancing takes over a tile's drawing, so a started group has its renderers switched off
      // and a waiting one still draws normally. Were both on, the tile would be drawn twice.
      EXPECT_EQ(boards[i]->gameObject()->GetComponentInChildren<MeshRenderer>(true)->enabled(), !started);
    }
    // Removed at once and not at the end of a frame, so the next case starts without these groups.
    for (auto* b : boards) engine::DestroyImmediate(b->gameObject());
    engine::DestroyImmediate(always->gameObject());
    engine::DestroyImmediate(host);
  }
}

TEST_F(Instancing, AnEmptyOrMismatchedTextureListIsAClearErrorAndBuildsNoArray) {
  auto* mgr = GameObject::Create("Boards")->AddComponent<ZuGPUInstancingMgr>();
  // An empty list, two sizes that cannot share an array, and a single texture that can fail only
  // by its format. Their lengths 0, 2 and 1 tell the cases apart in the failure message.
  for (const auto& list : {std::vector<std::shared_ptr<engine::Texture2D>>{},
                           {Lightmap(), Lightmap(512)},
                           {Lightmap(1024, engine::TextureFormat::RGB24)}}) {
    mgr->textures = list;
    EXPECT_THROW(mgr->StartInstancing(), std::invalid_argument) << list.size();
    EXPECT_EQ(mgr->textureArray, nullptr);
  }
}

TEST_F(Instancing, TheMeshTableTakesTheFirstMaterialAndSkipsInactiveChildren) {
  auto meshA = Mesh::Box({1, 1, 1}, "A"), meshB = Mesh::Box({2, 2, 2}, "B");
  MaterialPtr m = Material::Create("M"), other = Material::Create("Other");
  GameObject* root = GameObject::Create("Group");
  // The order of creation is the hierarchy order, and the expected lists below follow it: a1, a2,
  // a3 give the indices 0, 1, 2.
  MeshRenderer* a1 = Tile(root, meshA, nullptr, 0);  // no material: matrices, no decision
  MeshRenderer* a2 = Tile(root, meshA, m, 1);
  MeshRenderer* a3 = Tile(root, meshA, other, 2);  // later in hierarchy order: M stays
  MeshRenderer* b = Tile(root, meshB, nullptr);
  GameObject* hidden = GameObject::Create("hidden");
  hidden->transform()->SetParent(root->transform(), false);
  MeshRenderer* inactive = Tile(hidden, meshA, m);
  hidden->SetActive(false);
  // A renderer without a MeshFilter has no mesh to file under. It is switched off like the others
  // but adds no entry to the tables.
  GameObject* bare = GameObject::Create("no filter");
  bare->transform()->SetParent(root->transform(), false);
  auto* unfiltered = bare->AddComponent<MeshRenderer>();
  auto* group = root->AddComponent<ZuGPUInstancing>();
  auto array = std::make_shared<engine::Texture2DArray>(4, 4, 3, engine::TextureFormat::ETC2_RGB, false);

  group->StartDrawMesh(array);
  for (MeshRenderer* r : {a1, a2, a3, b, unfiltered}) EXPECT_FALSE(r->enabled());
  // The tile itself is active but its parent is not. It must be left as it was, because nothing
  // would draw it in its place once the parent is shown.
  EXPECT_TRUE(inactive->enabled());
  ASSERT_EQ(group->mesh2MaterialDic.size(), 1u);
  // a1 has no material and decides nothing, so a2's M is taken for the whole mesh, and a3's
  // different material does not replace it. All three tiles are then drawn with M.
  EXPECT_EQ(*group->mesh2MaterialDic.Find(meshA.get()), m);
  EXPECT_TRUE(m->IsKeywordEnabled("LIGHTMAP_ON"));
  EXPECT_FALSE(other->IsKeywordEnabled("LIGHTMAP_ON"));
  EXPECT_EQ(group->mesh2MatrixDic.Find(meshA.get())->size(), 3u);
  EXPECT_EQ(group->mesh2MatrixDic.Find(meshB.get())->size(), 1u);  // matrices, but no draw
  EXPECT_EQ(*group->mesh2LightmapIndex.Find(meshA.get()), (std::vector<float>{0, 1, 2}));
  const auto& blocks = *group->mesh2Block.Find(meshA.get());
  ASSERT_EQ(blocks.size(), 1u);
  // The block repeats the lightmap index per instance, in the order of the matrices. If the two
  // lists drifted apart, tiles would be lit from another tile's lightmap.
  EXPECT_EQ(*blocks[0].GetFloatArray("_Index"), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ((*blocks[0].GetVectorArray("_LightMap_ST"))[2], (engine::Vector4{0.5f, 0.5f, 0.5f, 0}));
  EXPECT_EQ(blocks[0].GetTexture("_Textures"), array);
  // Without a material mesh B can't be drawn, so it has matrices but no property block.
  EXPECT_EQ(group->mesh2Block.Find(meshB.get()), nullptr);

  engine.Tick();
  // These point into the draw log and are good only until the log is next cleared.
  std::vector<const engine::DrawCall*> instanced;
  for (const auto& call : engine::DrawLog::calls())
    if (call.kind == engine::DrawCall::Kind::Instanced) instanced.push_back(&call);
  ASSERT_EQ(instanced.size(), 1u);
  EXPECT_EQ(instanced[0]->mesh, meshA.get());
  EXPECT_EQ(instanced[0]->material, m.get());
  EXPECT_EQ(instanced[0]->instanceCount, 3);
  // The same address, not just equal contents: the draw call refers to the group's block, so
  // mesh2Block must not be rebuilt while the log is in use.
  EXPECT_EQ(instanced[0]->properties, &blocks[0]);
  // Covers ordinary draws as well: B's renderer was switched off and no instanced call replaces
  // it, so the mesh is not drawn at all.
  for (const auto& call : engine::DrawLog::calls()) EXPECT_NE(call.mesh, meshB.get());
}

TEST_F(Instancing, ManyInstancesDrawInBatchesOf1023AndTheDrawLoopAllocatesNothing) {
  // 2500 tiles are two full batches of 1023 and a rest of 2500 - 2046 = 454.
  ZuGPUInstancing* group = Group("Big", 2500);
  group->StartDrawMesh(nullptr);
  engine.Tick();  // the draw log grows to its size once
  const auto& calls = engine::DrawLog::calls();
  ASSERT_EQ(calls.size(), 3u);
  const auto& matrices = *group->mesh2MatrixDic.Find(mesh.get());
  const auto& blocks = *group->mesh2Block.Find(mesh.get());
  const int counts[] = {1023, 1023, 454};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].instanceCount, counts[i]);
    // Each call points into the one matrix array, the third at element 2046, so no batch needs a
    // copy. The array must not grow between the draw and the reading of the log.
    EXPECT_EQ(calls[i].matrices, matrices.data() + 1023 * i);  // consecutive, in order
    // The per-instance values can't be offset like the matrices, so each batch has a block of its
    // own, as long as the batch.
    EXPECT_EQ(calls[i].properties, &blocks[static_cast<std::size_t>(i)]);
    EXPECT_EQ(blocks[static_cast<std::size_t>(i)].GetFloatArray("_Index")->size(),
              static_cast<std::size_t>(counts[i]));
  }
  // Between switching the counter on and off there are only the two calls to be measured. An
  // EXPECT in there could allocate and spoil the count.
  g_allocations = 0;
  g_counting = true;
  for (int frame = 0; frame < 3; ++frame) {  // the frame's own steps: empty the log, draw
    engine::DrawLog::Clear();
    group->Update();
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  // Shows that the measured loop really drew. Each pass empties the log first, so the three calls
  // are those of the last frame, not nine.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Instancing, GuidesAndGraphicUtilitiesFromLuaThroughTheBinding) {
  ui::testing::UiScene scene(engine, 1000, 2000);
  GameObject* maskObject = scene.Element("Mask", {0, 0, 1000, 2000});
  // Kept inactive while components are added and materials set, so the guide first becomes active
  // with all three materials in place.
  maskObject->SetActive(false);
  maskObject->AddComponent<ui::Image>();
  maskObject->AddComponent<MulRectGuide>();
  auto* guide = maskObject->AddComponent<GuideController>();
  guide->rectMat = Material::Create("RectMask");
  guide->circleMat = Material::Create("CircleMask");
  guide->mulRectMat = Material::Create("MulRectMask");
  maskObject->SetActive(true);
  // The target is 200 by 100, and the guide's sliders take half of each side: the 100 and 50
  // expected below.
  GameObject* target = scene.Element("Target", {400, 950, 200, 100});
  GameObject* icon = scene.Element("Icon", {0, 0, 10, 10});
  icon->AddComponent<ui::Image>();
  engine::Shader::Register("UI/GrayEffect");
  // Returns the sampled pixel unchanged. The blur shader gets it for both of its passes, so the
  // call can run without a real blur; the test looks at the result's size only.
  auto copy = [](const engine::ShaderPassContext& c, float u, float v) { return c.Sample(u, v); };
  engine::Shader::Register("Custom/MobileBlur", {copy, copy});

  lua_State* L = Lua().L();
  // A template on the pointer's type, so each value is pushed as its own class and the script sees
  // that class's methods.
  auto setGlobal = [&](const char* name, auto* value) {
    lua::Push(L, value);
    lua_setglobal(L, name);
  };
  setGlobal("guide", guide);
  setGlobal("canvas", scene.canvas);
  setGlobal("target", ui::RectTransform::Of(target));
  setGlobal("icon", icon);
  // A failed assert inside the chunk comes back as the message, so comparing with the empty string
  // covers the script's own checks too.
  ASSERT_EQ(Run(R"(
    local GuideType = ZuFramework.GuideType
    guide:Guide(canvas, target, GuideType.IntToEnum(0))
    assert(GuideType.Rect == 0 and GuideType.Circle == 1)
    guide:AddRectToTargets(target)
    Count = #guide.targets
    local G = ZuFramework.GraphicUtilities
    local util = G()
    local small = G.ChangeTextureSize(Engine.UI.Texture2D.New(4, 4), 2, 3)
    Size = small.width * 10 + small.height
    Blurred = G.BlurTexture2D(Engine.UI.Texture2D.New(4, 4)).width
    G.SetUIObjectGray(icon, true)
  )"),
            "")
      << "";
  auto m = maskObject->GetComponent<ui::Image>()->material();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetFloat("_SliderX"), 100);
  EXPECT_EQ(m->GetFloat("_SliderY"), 50);
  EXPECT_EQ(fixtures::LuaGlobal<int>(Lua(), "Count"), 1);
  // Packs both sides into one number: width 2 and height 3 give 2 * 10 + 3 = 23, so swapped sides
  // would show as 32.
  EXPECT_EQ(fixtures::LuaGlobal<int>(Lua(), "Size"), 23);
  // The blurred texture has a width of its own and does not keep the 4 of its source.
  EXPECT_EQ(fixtures::LuaGlobal<int>(Lua(), "Blurred"), 128);
  auto grey = icon->GetComponent<ui::Image>()->material();
  ASSERT_NE(grey, nullptr);
  // The icon gets the one shared grey material and no copy, so a change to that material shows on
  // each object greyed this way.
  EXPECT_EQ(grey, GraphicUtilities::grayObjeMaterial());
  EXPECT_EQ(grey->renderQueue(), 3000);
}

}  // namespace
}  // namespace ZuFramework
