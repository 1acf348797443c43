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
