/*
 * Checks materials, the renderers that hold them, per-renderer property blocks and the playing
 * time of a particle system. Much of it writes through one holder and reads through another, to
 * show whether the two share a value or own copies. A copied MeshRenderer gets its own materials,
 * while a copied ParticleSystemRenderer shares the original's until InstanceMaterials is called.
 * Tests that make game objects declare a local Engine before creating the first one. Missing or
 * mismatched properties read as zero or null instead of failing.
 */
#include "engine/material.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/material_property_block.h"
#include "engine/mesh_filter.h"
#include "engine/particle_system.h"

namespace engine {
namespace {

TEST(MaterialTest, ColourPropertiesByNameAndId) {
  auto glow = Material::Create("Glow", {"_TintColor", "_Color"});
  const int tint = Material::PropertyToID("_TintColor");
  EXPECT_EQ(Material::PropertyToID("_TintColor"), tint);
  EXPECT_NE(Material::PropertyToID("_Color"), tint);
  EXPECT_TRUE(glow->HasProperty(tint));
  EXPECT_FALSE(glow->HasProperty("_EmissionColor"));
  glow->SetColor(tint, {1, 0, 0, 0.5f});
  // Written by id and read by name, so both forms must reach the same value.
  EXPECT_EQ(glow->GetColor("_TintColor"), (Color{1, 0, 0, 0.5f}));
  // "_TintColor" is declared first and has just been set, yet color() still reads white: it does
  // not simply take the first declared property.
  EXPECT_EQ(glow->color(), (Color{1, 1, 1, 1}));
  glow->SetColor("_EmissionColor", {1, 1, 1, 1});  // the shader has no such property
  // All zeroes, not white, shows that the write was dropped and that reading an absent property is
  // allowed.
  EXPECT_EQ(glow->GetColor("_EmissionColor"), (Color{0, 0, 0, 0}));
}

TEST(MaterialTest, ACopiedRendererHasItsOwnMaterials) {
  Engine engine;
  GameObject* go = GameObject::Create("Mesh");
  auto* renderer = go->AddComponent<MeshRenderer>();
  EXPECT_EQ(renderer->material(), nullptr);
  renderer->SetMaterials({Material::Create("A"), Material::Create("B")});
  GameObject* copy = Instantiate(go);
  auto* copied = copy->GetComponent<MeshRenderer>();
  ASSERT_EQ(copied->materials().size(), 2u);
  // If the two renderers shared this material, the original would read zeroes on the next line.
  copied->materials()[0]->SetColor({0, 0, 0, 0});
  EXPECT_EQ(renderer->material()->color(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(copied->materials()[1]->name(), "B");
}

TEST(MaterialTest, RenderQueueIsTheShadersUntilSetAndCopiesCarryIt) {
  auto plain = Material::Create("Plain");
  auto overlay = Material::Create("Overlay", {"_Color"}, 3000);
  EXPECT_EQ(plain->renderQueue(), Material::kGeometryQueue);
  EXPECT_EQ(overlay->renderQueue(), 3000);
  struct Case {
    int set;
    int expected;
  };
  // The cases run in order on one material. 0 is a real setting, while -1 and -7 drop the setting
  // and bring back the 3000 given at creation.
  for (Case c : {Case{3100, 3100}, Case{0, 0}, Case{-1, 3000}, Case{-7, 3000}}) {
    overlay->SetRenderQueue(c.set);
    EXPECT_EQ(overlay->renderQueue(), c.expected) << "set " << c.set;
  }
  overlay->SetRenderQueue(2450);
  // The copy takes both the set value 2450 and the 3000 beneath it, which is why resetting the
  // copy gives 3000 and leaves the source at 2450.
  auto copy = overlay->Copy();
  EXPECT_EQ(copy->renderQueue(), 2450);
  copy->SetRenderQueue(-1);
  EXPECT_EQ(copy->renderQueue(), 3000);
  EXPECT_EQ(overlay->renderQueue(), 2450);
}

TEST(MaterialTest, InstanceMaterialsAreTheRenderersOwnCopiesMadeOnce) {
  Engine engine;
  auto shared = Material::Create("Shared");
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  ra->SetMaterials({shared, nullptr});
  rb->SetMaterials({shared});
  EXPECT_FALSE(ra->hasInstanceMaterials());

  // Held by value, so the later comparisons are against the pointers of the first call even if the
  // renderer's list changes.
  const std::vector<MaterialPtr> own = ra->InstanceMaterials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], shared);
  // An empty slot stays empty, which keeps slot numbers the same before and after copying.
  EXPECT_EQ(own[1], nullptr);
  EXPECT_EQ(ra->materials(), own);          // the copies replace the shared ones
  EXPECT_EQ(ra->InstanceMaterials(), own);  // made once
  EXPECT_TRUE(ra->hasInstanceMaterials());
  own[0]->SetRenderQueue(3100);
  EXPECT_EQ(shared->renderQueue(), Material::kGeometryQueue);
  EXPECT_EQ(rb->material(), shared);

  ra->SetMaterials({shared});  // shared again until copied anew
  EXPECT_FALSE(ra->hasInstanceMaterials());
  EXPECT_EQ(ra->material(), shared);
}

TEST(MaterialTest, ParticleRendererMaterialsAndCopies) {
  Engine engine;
  GameObject* go = GameObject::Create("Fx");
  auto* renderer = go->AddComponent<ParticleSystemRenderer>();
  auto body = Material::Create("Body");
  auto trail = Material::Create("Trail");
  renderer->SetTrailMaterial(trail);
  // A trail material alone does not move into the main slot; the main material still reads null.
  EXPECT_EQ(renderer->material(), nullptr);
  renderer->SetMaterial(body);
  EXPECT_EQ(renderer->materials(), (std::vector<MaterialPtr>{body, trail}));
  EXPECT_NE(renderer->InstanceMaterials()[1], trail);
  // Making copies must also update what trailMaterial() returns, or the trail would go on using
  // the shared material.
  EXPECT_EQ(renderer->trailMaterial(), renderer->materials()[1]);
  // An instantiated copy shares the original's materials as they are, owning none.
  auto* copied = Instantiate(go)->GetComponent<ParticleSystemRenderer>();
  // This has to be compared before InstanceMaterials is called on the copy, because that call
  // replaces the copy's list.
  EXPECT_EQ(copied->materials(), renderer->materials());
  EXPECT_FALSE(copied->hasInstanceMaterials());
  EXPECT_NE(copied->InstanceMaterials()[0], renderer->material());
  // Renderers are found by their common base.
  EXPECT_EQ(go->GetComponent<Renderer>(), renderer);
}

TEST(MaterialPropertyBlockTest, ValuesByKindWithZeroesForMissingOrOtherKinds) {
  MaterialPropertyBlock block;
  EXPECT_TRUE(block.isEmpty());
  block.SetFloat("_Alpha", 0.5f);
  block.SetInt("_Count", 3);
  block.SetVector("_LightMap_ST", {2, 2, 0.5f, 0.25f});
  block.SetColor("_Color", {1, 0, 0, 1});
  block.SetFloatArray("_Index", {0, 1, 1});
  block.SetVectorArray(Material::PropertyToID("_Offsets"), {{1, 1, 0, 0}});
  EXPECT_FALSE(block.isEmpty());
  EXPECT_EQ(block.GetFloat("_Alpha"), 0.5f);
  EXPECT_EQ(block.GetFloat("_Count"), 3.0f);  // an int reads as a float
  EXPECT_EQ(block.GetInt("_Alpha"), 0);       // a float is not an int
  EXPECT_EQ(block.GetVector("_LightMap_ST"), (Vector4{2, 2, 0.5f, 0.25f}));
  EXPECT_EQ(block.GetColor("_Color"), (Color{1, 0, 0, 1}));
  // Arrays come back as pointers, null when the name is missing or holds another kind, so the
  // check comes before the dereference.
  ASSERT_NE(block.GetFloatArray("_Index"), nullptr);
  EXPECT_EQ(*block.GetFloatArray("_Index"), (std::vector<float>{0, 1, 1}));
  EXPECT_EQ(block.GetVectorArray("_Index"), nullptr);
  EXPECT_EQ(block.GetVectorArray("_Offsets")->size(), 1u);
  EXPECT_EQ(block.GetVector("_Missing"), Vector4{});
  EXPECT_EQ(block.GetTexture("_Textures"), nullptr);
  block.SetFloat("_Color", 2);  // another kind replaces the value, in place
  EXPECT_EQ(block.GetColor("_Color"), (Color{0, 0, 0, 0}));
  EXPECT_EQ(block.GetFloat("_Color"), 2);
  std::vector<int> order;
  block.ForEach([&](int id, const ShaderPropertyValue&) { order.push_back(id); });
  EXPECT_EQ(order.size(), 6u);
  // "_Color" was set fourth and replaced later. Had the replacement been appended, it would stand
  // at index 5 instead of 3.
  EXPECT_EQ(order[3], Material::PropertyToID("_Color"));
  block.Clear();
  EXPECT_TRUE(block.isEmpty());
}

TEST(MaterialPropertyBlockTest, RendererKeepsACopyAndCopiedObjectsKeepLightingAndMesh) {
  Engine engine;
  GameObject* go = GameObject::Create("Tile");
  auto mesh = Mesh::Box({1, 1, 1}, "Tile");
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  auto* renderer = go->AddComponent<MeshRenderer>();
  EXPECT_EQ(renderer->lightmapIndex(), -1);
  EXPECT_EQ(renderer->lightmapScaleOffset(), (Vector4{1, 1, 0, 0}));
  renderer->SetLightmapIndex(2);
  renderer->SetLightmapScaleOffset({0.5f, 0.5f, 0, 0.5f});
  MaterialPropertyBlock block;
  block.SetFloat("_Alpha", 0.25f);
  renderer->SetPropertyBlock(block);
  block.SetFloat("_Alpha", 1);  // the renderer holds its own copy
  MaterialPropertyBlock read;
  renderer->GetPropertyBlock(read);
  EXPECT_EQ(read.GetFloat("_Alpha"), 0.25f);

  GameObject* copy = Instantiate(go);
  // The mesh is shared by the copy, unlike a MeshRenderer's materials, which are duplicated.
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh(), mesh);
  auto* copied = copy->GetComponent<MeshRenderer>();
  EXPECT_EQ(copied->lightmapIndex(), 2);
  EXPECT_EQ(copied->lightmapScaleOffset(), (Vector4{0.5f, 0.5f, 0, 0.5f}));
  EXPECT_TRUE(copied->HasPropertyBlock());
  // Setting an empty block counts as removing it, so no separate clearing call is needed here.
  renderer->SetPropertyBlock(MaterialPropertyBlock{});
  EXPECT_FALSE(renderer->HasPropertyBlock());
}

TEST(ParticleSystemTest, PlaysForDurationAndLifetimeUnlessLooping) {
  Engine engine(EngineOptions().WithFps(10));
  GameObject* go = GameObject::Create("Burst");
  auto* ps = go->AddComponent<ParticleSystem>();
  // Adding the particle system brings its renderer along.
  EXPECT_NE(go->GetComponent<ParticleSystemRenderer>(), nullptr);
  ps->main().loop = false;
  ps->main().duration = 1;
  ps->main().startLifetime = 0.5f;
  ps->Play();
  // At 10 frames a second, duration 1 plus lifetime 0.5 makes 1.5 seconds, or 15 frames: still
  // playing after 14, finished after one more.
  engine.RunFrames(14);
  EXPECT_TRUE(ps->isPlaying());
  engine.RunFrames(1);
  EXPECT_FALSE(ps->isPlaying());
  ps->main().loop = true;
  ps->Play();
  // Ten seconds, far past the 1.5 at which the unlooped run ended.
  engine.RunFrames(100);
  EXPECT_TRUE(ps->isPlaying());
  // Stop takes effect at once, with no frame run before the check.
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
}

}  // namespace
}  // namespace engine
