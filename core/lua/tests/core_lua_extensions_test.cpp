// The core's members on the engine's, the UI stand-in's and the skeletal
// stand-in's classes, from a started script host through LuaJIT: guarded and
// unguarded rectangle and transform setters on a destroyed object, the
// skeletal helpers and their waits on the virtual clock, the particle helpers
// and the skeletal graphic's alpha.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/coroutine_proxy.h"
#include "core/lua/skeletal_waits.h"
#include "core/utility.h"
#include "core/zu_argument_error.h"
#include "engine/console.h"
#include "engine/particle_system.h"
#include "engine/skeletal/skeletal_animation.h"
#include "engine/skeletal/skeletal_graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/script_host_fixture.h"
#include "lua/lua_exception.h"
#include "lua/stack.h"
#include "script/lua_function_helper.h"

namespace ZuFramework {
namespace {

std::shared_ptr<skeletal::SkeletonData> HeroData() {
  auto data = std::make_shared<skeletal::SkeletonData>("Hero");
  data->AddAnimation("idle", 1.0f, {{"blink", 0.5f}});
  data->AddAnimation("attack", 0.5f, {{"hit", 0.25f}});
  data->AddSlot("weapon");
  return data;
}

class CoreLuaExtensionsTest : public testing::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    CoroutineProxy::ResetForTests();
    Package({{"ZuMain/zu_main.lua", "function main() end"}});
    host_ = AddHost();
    host_->InitStart();
  }
  void TearDown() override {
    CoroutineProxy::ResetForTests();
    Utility::ResetForTests();
    ScriptHostTest::TearDown();
  }
  void Run(const std::string& chunk) { host_->LuaState()->DoString(chunk); }
  std::string Calls() { return fixtures::LuaText(*host_->LuaState(), "table.concat(calls, ',')"); }

  LuaManager* host_ = nullptr;
};

TEST_F(CoreLuaExtensionsTest, GuardedSettersIgnoreADestroyedRectangleAndUnguardedOnesRaise) {
  engine::GameObject* box = engine::GameObject::Create("Box");
  auto* rect = ui::RectTransform::GetOrAdd(box);
  rect->SetAnchoredPosition({10, 20});
  Run(R"lua(
    local box = Engine.GameObject.Find("Box")
    RT = box:GetComponent("RectTransform")
    TF = box.transform
    RT:SetAnchoredPosX(30)
    assert(RT.anchoredPosition.x == 30 and RT.anchoredPosition.y == 20)
    RT:SetSize(120, 60)
    RT:SetHeight(70)
    assert(RT.sizeDelta.x == 120 and RT.sizeDelta.y == 70)
    RT:SetOffsetMinX(-100)
    assert(RT:GetOffsetMinX() == -100)
    TF.localScale = Vector3(1, 2, 3)
    TF:SetScale(4, 5)
    assert(TF.localScale.x == 4 and TF.localScale.y == 5 and TF.localScale.z == 3)
    TF:SetScale(1, 1, 1)
    TF:SetLocalPosZ(9)
    assert(TF.localScale.z == 1 and TF.localPosition.z == 9)
  )lua");
  engine::DestroyImmediate(box);
  Run(R"lua(
    RT:SetAnchoredPosX(1) RT:SetAnchoredPos(1, 2) RT:SetWidth(3) RT:SetSize(1, 1)
    RT:SetAnchorMin(0, 0) RT:SetAnchorMax(1, 1) RT:SetLocalEulerAngles(0, 0, 45)
    TF:SetScaleX(2) TF:SetScale(1, 1) TF:SetScale(1, 1, 1) TF:SetLocalPos(1, 2, 3) TF:SetPosition(1, 2, 3)
    TF:SetPositionY(4)
    for _, call in ipairs({
        function() RT:SetOffsetMinX(1) end, function() RT:SetOffsetMax(1, 2) end,
        function() return RT:GetOffsetMaxY() end, function() return RT:GetWorldCorners() end}) do
      local ok, err = pcall(call)
      assert(not ok and tostring(err):find("destroyed"), tostring(err))
    end
  )lua");
}

TEST_F(CoreLuaExtensionsTest, SkeletalHelpersPlayCheckAndAttach) {
  auto* graphic = engine::GameObject::Create("Hero")->AddComponent<skeletal::SkeletalGraphic>();
  graphic->SetSkeletonData(HeroData());
  graphic->SetColor({0.2f, 0.4f, 0.6f, 1});
  auto* anim = engine::GameObject::Create("Hero3D")->AddComponent<skeletal::SkeletalAnimation>();
  anim->SetSkeletonData(HeroData());
  auto sprite = ui::Sprite::Create(std::make_shared<ui::Texture2D>(64, 32), {0, 0, 64, 32}, {0.5f, 0.5f});
  sprite->SetName("sword");
  lua::Push(host_->LuaState()->L(), sprite);
  lua_setglobal(host_->LuaState()->L(), "SWORD");

  engine::ConsoleCapture console;
  Run(R"lua(
    local g = Engine.GameObject.Find("Hero"):GetComponent("SkeletalGraphic")
    assert(g:HasAnimation("idle") and not g:HasAnimation("fly"))
    assert(g:GetAnimationDuration("attack") == 0.5 and g:GetAnimationDuration("fly") == 0)
    -- An unknown name gives nil and changes nothing.
    assert(g:PlayAnimation("fly", true) == nil)
    assert(g.AnimationState:GetCurrent(0) == nil and g.startingAnimation == "")
    local e = g:PlayAnimation("idle", true)
    assert(e.animationName == "idle" and e.loop and g.startingAnimation == "idle")

    -- The scene component hands any name to the runtime.
    local a = Engine.GameObject.Find("Hero3D"):GetComponent("SkeletalAnimation")
    local entry = a:PlayAnimation("attack", false)
    assert(entry.trackIndex == 0 and not entry.loop)
    local ok, err = pcall(function() a:PlayAnimation("fly", false) end)
    assert(not ok and tostring(err):find("no animation 'fly'"), tostring(err))
    a:Attach("weapon", SWORD)
    a:Attach("cape", SWORD)

    ZuFramework.Utility.SetSkeletonGraphicAlpha(Engine.GameObject.Find("Hero"), 0.25)
    ZuFramework.Utility.SetSkeletonGraphicAlpha(Engine.GameObject.Find("Hero3D"), 0.5)  -- no graphic: nothing
  )lua");
  // Rebuilt, the graphic plays the animation it was last told to.
  graphic->Initialize();
  EXPECT_EQ(graphic->AnimationState()->GetCurrent(0)->animationName(), "idle");

  EXPECT_EQ(anim->skeleton()->FindSlot("weapon")->attachment()->name(), "sword");
  auto* region =
      dynamic_cast<skeletal::RegionAttachment*>(anim->skeleton()->FindSlot("weapon")->attachment().get());
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->shaderName(), "Sprites/Default");
  EXPECT_EQ(console.Messages(engine::LogType::Error), std::vector<std::string>{"未找到Slot"});
  EXPECT_EQ(graphic->color(), engine::Color(0.2f, 0.4f, 0.6f, 0.25f));
}

TEST_F(CoreLuaExtensionsTest, WaitsCallOnTheVirtualClockOnceEach) {
  auto* graphic = engine::GameObject::Create("Hero")->AddComponent<skeletal::SkeletalGraphic>();
  graphic->SetSkeletonData(HeroData());
  Run(R"lua(
    calls = {}
    G = Engine.GameObject.Find("Hero"):GetComponent("SkeletalGraphic")
    -- Nothing on track 0: called at once.
    G:WaitForSkeletalAnimationComplete(function() calls[#calls + 1] = "empty" end)
    assert(#calls == 1)
    G:PlayAnimation("attack", false)
    G:WaitForSkeletalAnimationComplete(function() calls[#calls + 1] = "attack done" end)
    G:WaitForSkeletalEvent("hit", function() calls[#calls + 1] = "hit" end)
  )lua");
  engine.RunFrames(2, 0.1);  // 0.2 s: before the event
  EXPECT_EQ(Calls(), "empty");
  engine.RunFrames(2, 0.1);  // 0.4 s
  EXPECT_EQ(Calls(), "empty,hit");
  engine.RunFrames(2, 0.1);  // 0.6 s: past the end
  EXPECT_EQ(Calls(), "empty,hit,attack done");

  // The event wait stopped listening at its first event; an end counts as a completion.
  Run(R"lua(
    G:PlayAnimation("idle", true)
    G:WaitForSkeletalAnimationComplete(function() calls[#calls + 1] = "idle over" end)
    G:PlayAnimation("attack", false)
  )lua");
  engine.RunFrames(6, 0.1);
  EXPECT_EQ(Calls(), "empty,hit,attack done,idle over");
  EXPECT_TRUE(graphic->AnimationState()->GetCurrent(0)->IsComplete());
}

TEST_F(CoreLuaExtensionsTest, WaitsOnAMissingOrDestroyedGraphicRaiseToTheCaller) {
  engine::GameObject* hero = engine::GameObject::Create("Hero");
  auto* graphic = hero->AddComponent<skeletal::SkeletalGraphic>();
  auto* bare = engine::GameObject::Create("Bare")->AddComponent<skeletal::SkeletalGraphic>();
  graphic->SetSkeletonData(HeroData());
  Run(R"lua(
    calls = {}
    G = Engine.GameObject.Find("Hero"):GetComponent("SkeletalGraphic")
    G:PlayAnimation("idle", true)
    G:WaitForSkeletalEvent("never", function() calls[#calls + 1] = "never" end)
    G:WaitForSkeletalAnimationComplete(function() calls[#calls + 1] = "idle done" end)
    local bare = Engine.GameObject.Find("Bare"):GetComponent("SkeletalGraphic")
    local ok, err = pcall(function() bare:WaitForSkeletalEvent("hit", function() end) end)
    assert(not ok and tostring(err):find("no animation state"), tostring(err))
  )lua");
  engine::DestroyImmediate(hero);
  // Its memory lasts until the end of the next frame.
  EXPECT_THROW(SkeletalGraphicWaits::WaitForSkeletalEvent(graphic, "hit", nullptr), ZuArgumentError);
  engine.RunFrames(20, 0.1);  // the pending waits drop with the graphic
  EXPECT_EQ(Calls(), "");
  Run(R"lua(
    for _, call in ipairs({
        function() G:WaitForSkeletalEvent("hit", function() end) end,
        function() G:WaitForSkeletalAnimationComplete(function() end) end}) do
      local ok, err = pcall(call)
      assert(not ok and tostring(err):find("destroyed"), tostring(err))
    end
  )lua");
  EXPECT_THROW(SkeletalGraphicWaits::WaitForSkeletalEvent(nullptr, "hit", nullptr), ZuArgumentError);
  EXPECT_THROW(SkeletalGraphicWaits::WaitForSkeletalAnimationComplete(nullptr, nullptr), ZuArgumentError);
  (void)bare;
}

TEST_F(CoreLuaExtensionsTest, ParticleHelpersFromAScript) {
  engine::GameObject* fx = engine::GameObject::Create("Fx");
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  ps->shape().scale = {1, 3, 4};
  Run(R"lua(
    local P = ZuFramework.ParticleUtility
    local fx = Engine.GameObject.Find("Fx")
    P.SetParticleScaleX(fx, 2)
    P.SetDuration(fx:GetComponent("ParticleSystem"), 3)
    P.SetLoop(fx.transform, false)  -- a transform is no target
    assert(P.GetDuration(fx) == 3 and P.GetLoop(fx) and P.GetDuration(fx.transform) == 0)
    assert(P() ~= nil)
  )lua");
  EXPECT_EQ(ps->shape().scale, engine::Vector3(2, 3, 4));
  EXPECT_TRUE(ps->main().loop);
}

}  // namespace
}  // namespace ZuFramework
