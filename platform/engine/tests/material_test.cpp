#include "engine/material.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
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
  EXPECT_EQ(glow->GetColor("_TintColor"), (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(glow->color(), (Color{1, 1, 1, 1}));
  glow->SetColor("_EmissionColor", {1, 1, 1, 1});  // the shader has no such property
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
  for (Case c : {Case{3100, 3100}, Case{0, 0}, Case{-1, 3000}, Case{-7, 3000}}) {
    overlay->SetRenderQueue(c.set);
    EXPECT_EQ(overlay->renderQueue(), c.expected) << "set " << c.set;
  }
  overlay->SetRenderQueue(2450);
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

  const std::vector<MaterialPtr> own = ra->InstanceMaterials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], shared);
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
  EXPECT_EQ(renderer->material(), nullptr);
  renderer->SetMaterial(body);
  EXPECT_EQ(renderer->materials(), (std::vector<MaterialPtr>{body, trail}));
  EXPECT_NE(renderer->InstanceMaterials()[1], trail);
  EXPECT_EQ(renderer->trailMaterial(), renderer->materials()[1]);
  // An instantiated copy shares the original's materials as they are, owning none.
  auto* copied = Instantiate(go)->GetComponent<ParticleSystemRenderer>();
  EXPECT_EQ(copied->materials(), renderer->materials());
  EXPECT_FALSE(copied->hasInstanceMaterials());
  EXPECT_NE(copied->InstanceMaterials()[0], renderer->material());
  // Renderers are found by their common base.
  EXPECT_EQ(go->GetComponent<Renderer>(), renderer);
}

TEST(ParticleSystemTest, PlaysForDurationAndLifetimeUnlessLooping) {
  Engine engine(EngineOptions().WithFps(10));
  GameObject* go = GameObject::Create("Burst");
  auto* ps = go->AddComponent<ParticleSystem>();
  EXPECT_NE(go->GetComponent<ParticleSystemRenderer>(), nullptr);
  ps->main().loop = false;
  ps->main().duration = 1;
  ps->main().startLifetime = 0.5f;
  ps->Play();
  engine.RunFrames(14);
  EXPECT_TRUE(ps->isPlaying());
  engine.RunFrames(1);
  EXPECT_FALSE(ps->isPlaying());
  ps->main().loop = true;
  ps->Play();
  engine.RunFrames(100);
  EXPECT_TRUE(ps->isPlaying());
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
}

}  // namespace
}  // namespace engine
