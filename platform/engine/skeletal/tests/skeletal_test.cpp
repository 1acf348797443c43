// The skeletal-animation stand-in: the animation state's passes, events,
// completions and ends (with listeners that replace the entry), the two
// components on the virtual clock (starting animation, copies), region
// attachments from sprites, and the classes for the scripts through LuaJIT.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "di/type_registry.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/register.h"
#include "engine/skeletal/register.h"
#include "engine/skeletal/skeletal_animation.h"
#include "engine/skeletal/skeletal_graphic.h"
#include "engine/ui/lua/register.h"
#include "engine/ui/register.h"
#include "engine/ui/texture2d.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/ui_scene.h"
#include "lua/lua.h"

namespace {

using skeletal::AnimationState;
using skeletal::TrackEntry;

std::shared_ptr<skeletal::SkeletonData> MakeData() {
  auto data = std::make_shared<skeletal::SkeletonData>("Hero");
  data->AddAnimation("idle", 1.0f, {{"blink", 0.5f}});
  data->AddAnimation("attack", 0.5f, {{"swing", 0.25f}, {"start", 0}});
  data->AddAnimation("pose", 0);
  data->AddSlot("weapon");
  data->AddSlot("hat");
  return data;
}

// Records what the state's listeners hear, in order.
struct Heard {
  explicit Heard(AnimationState& state) {
    state.onEvent.Add([this](TrackEntry& e, const skeletal::SkeletonEvent& ev) {
      lines.push_back(e.animationName() + " event " + ev.name());
    });
    state.onComplete.Add([this](TrackEntry& e) { lines.push_back(e.animationName() + " complete"); });
    state.onEnd.Add([this](TrackEntry& e) { lines.push_back(e.animationName() + " end"); });
  }
  std::vector<std::string> lines;
};

TEST(SkeletalState, PassesEventsAndCompletionsFollowTheUpdates) {
  struct Case {
    const char* animation;
    bool loop;
    std::vector<float> steps;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      // Events in [t0, t1) of each pass, then the pass's completion.
      {"attack", false, {0.1f, 0.3f, 0.5f}, {"attack event start", "attack event swing", "attack complete"}},
      {"idle", true, {0.5f, 1.0f}, {"idle event blink", "idle complete"}},
      {"idle", true, {2.25f}, {"idle event blink", "idle complete", "idle event blink", "idle complete"}},
      // A zero-length animation completes at the first update that moves time.
      {"pose", false, {0, 0.1f, 0.1f}, {"pose complete"}},
      {"pose", true, {0.1f, 0.1f}, {"pose complete", "pose complete"}},
  };
  for (const Case& c : cases) {
    AnimationState state(MakeData());
    Heard heard(state);
    auto entry = state.SetAnimation(0, c.animation, c.loop);
    for (float s : c.steps) state.Update(s);
    EXPECT_EQ(heard.lines, c.heard) << c.animation << (c.loop ? " looping" : "");
    EXPECT_TRUE(entry->IsComplete());
    EXPECT_FALSE(entry->ended());
  }
}

TEST(SkeletalState, EntriesEndWhenReplacedOrClearedAndListenersMayReplaceThem) {
  AnimationState state(MakeData());
  Heard heard(state);
  auto idle = state.SetAnimation(0, "idle", true);
  std::vector<std::string> own;
  idle->onEnd.Add([&](TrackEntry&) { own.push_back("idle's own end"); });
  auto attack = state.SetAnimation(0, "attack", false);
  EXPECT_TRUE(idle->ended());
  EXPECT_EQ(state.GetCurrent(0), attack);
  EXPECT_EQ(own, std::vector<std::string>{"idle's own end"});

  // A listener that replaces the entry at its first event stops that entry's update.
  attack->onEvent.Add(
      [&](TrackEntry&, const skeletal::SkeletonEvent&) { state.SetAnimation(0, "idle", false); });
  state.Update(0.6f);
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"idle end", "attack end"}));
  EXPECT_TRUE(attack->ended());
  EXPECT_EQ(state.GetCurrent(0)->animationName(), "idle");

  state.ClearTrack(0);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  EXPECT_EQ(heard.lines.back(), "idle end");
  state.ClearTrack(5);  // nothing there
  EXPECT_EQ(state.GetCurrent(7), nullptr);

  EXPECT_THROW(state.SetAnimation(0, "fly", true), std::invalid_argument);
  EXPECT_THROW(state.SetAnimation(-1, "idle", true), std::invalid_argument);
  EXPECT_THROW(state.Update(-1), std::invalid_argument);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST(SkeletalState, ALongFrameOfALoopPlaysTheLastThousandPasses) {
  AnimationState state(MakeData());
  int completes = 0;
  state.SetAnimation(0, "idle", true)->onComplete.Add([&](TrackEntry&) { ++completes; });
  state.Update(5000.5f);
  EXPECT_EQ(completes, 1000);
}

class SkeletalComponents : public testing::Test {
 protected:
  SkeletalComponents() {
    engine::RegisterTypes(registry_);
    ui::RegisterTypes(registry_);
    skeletal::RegisterTypes(registry_);
  }
  di::TypeRegistry registry_;
  ui::testing::UiScene scene_{1000, 2000, engine::EngineOptions().WithTypeRegistry(&registry_)};
};

TEST_F(SkeletalComponents, TheGraphicPlaysItsStartingAnimationOnGameTimeAndCopiesAreBuiltAnew) {
  engine::GameObject* go = scene_.Element("Hero", {0, 0, 100, 100});
  auto* graphic = go->AddComponent<skeletal::SkeletalGraphic>();
  EXPECT_EQ(graphic->AnimationState(), nullptr);
  graphic->SetStartingAnimation("idle");
  graphic->SetStartingLoop(true);
  graphic->SetSkeletonData(MakeData());
  auto entry = graphic->AnimationState()->GetCurrent(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->animationName(), "idle");
  EXPECT_TRUE(entry->loop());

  scene_.engine.SetTimeScale(0.5);
  scene_.engine.RunFrames(10, 0.1);
  EXPECT_NEAR(entry->trackTime(), 0.5f, 1e-5);

  graphic->SetColor({1, 0, 0, 0.25f});
  auto* copy = engine::Instantiate(go)->GetComponent<skeletal::SkeletalGraphic>();
  ASSERT_NE(copy->AnimationState(), graphic->AnimationState());
  EXPECT_EQ(copy->AnimationState()->GetCurrent(0)->trackTime(), 0);
  EXPECT_EQ(copy->color().a, 0.25f);

  // A starting animation the data lacks plays nothing.
  graphic->SetStartingAnimation("fly");
  graphic->Initialize();
  EXPECT_EQ(graphic->AnimationState()->GetCurrent(0), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Hero")->GetComponent("SkeletalGraphic"), graphic);
}

TEST_F(SkeletalComponents, TheSceneComponentMovesOnAndSlotsShowRegionAttachments) {
  auto* hero = engine::GameObject::Create("Hero3D")->AddComponent<skeletal::SkeletalAnimation>();
  hero->SetSkeletonData(MakeData());
  auto entry = hero->AnimationState()->SetAnimation(0, "attack", false);
  scene_.engine.RunFrames(5, 0.1);
  EXPECT_TRUE(entry->IsComplete());

  auto texture = std::make_shared<ui::Texture2D>(64, 32);
  auto sprite = ui::Sprite::Create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 32);
  sprite->SetName("sword");
  skeletal::Slot* slot = hero->skeleton()->FindSlot("weapon");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(hero->skeleton()->FindSlot("cape"), nullptr);
  slot->SetAttachment(skeletal::RegionAttachment::FromSprite(sprite, "Sprites/Default"));
  auto* region = dynamic_cast<skeletal::RegionAttachment*>(slot->attachment().get());
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->name(), "sword");
  EXPECT_EQ(region->shaderName(), "Sprites/Default");
  EXPECT_EQ(region->sprite(), sprite);
  EXPECT_EQ(region->width(), 2);
  EXPECT_EQ(region->height(), 1);
  EXPECT_THROW(skeletal::RegionAttachment::FromSprite(nullptr, "Sprites/Default"), std::invalid_argument);
  EXPECT_EQ(engine::GameObject::Find("Hero3D")->GetComponent("Engine.Skeletal.SkeletalAnimation"), hero);
}

TEST_F(SkeletalComponents, ScriptsReachTheStateAndItsEntries) {
  fixtures::BindingScripts scripts;
  lua::LuaState state;
  engine::RegisterLuaApi(state);
  ui::RegisterLuaApi(state);
  skeletal::RegisterLuaApi(state);
  state.Start();
  auto* graphic = scene_.Element("Hero", {0, 0, 100, 100})->AddComponent<skeletal::SkeletalGraphic>();
  graphic->SetSkeletonData(MakeData());
  EXPECT_EQ(fixtures::RunChunk(state, R"(
    local g = Engine.GameObject.Find("Hero"):GetComponent("SkeletalGraphic")
    assert(g.AnimationState:GetCurrent(0) == nil and g.startingAnimation == "")
    g.startingLoop = true
    local e = g.AnimationState:SetAnimation(1, "attack", g.startingLoop)
    assert(e.trackIndex == 1 and e.animationName == "attack" and e.loop and e.duration == 0.5)
    assert(not e.isComplete and e.trackTime == 0 and g.color.a == 1)
    g.AnimationState.timeScale = 2
    entry = e
  )"),
            "");
  scene_.engine.RunFrames(3, 0.1);
  EXPECT_EQ(fixtures::RunChunk(state, R"(
    assert(entry.isComplete and math.abs(entry.trackTime - 0.6) < 1e-5)
    local g = Engine.GameObject.Find("Hero"):GetComponent("SkeletalGraphic")
    g.AnimationState:ClearTrack(1)
    assert(g.AnimationState:GetCurrent(1) == nil)
    local ok, err = pcall(function() g.AnimationState:SetAnimation(0, "fly", false) end)
    assert(not ok and err:find("no animation 'fly'"), err)
  )"),
            "");
  state.Dispose();
}

}  // namespace
