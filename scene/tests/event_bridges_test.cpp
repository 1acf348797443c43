// The scene event bridges driven through the real binding: animation clip
// events into Lua functions, contact events (real Bullet contacts and
// injected 2D ones) into host callbacks and Lua functions, drags into Lua
// through the guarded helper, and the outlined 3D label's shared property
// block. Released references are counted in the Lua registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/collision.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/material.h"
#include "engine/object_template.h"
#include "engine/physics.h"
#include "engine/rigidbody.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "scene/animation_callbacks.h"
#include "scene/collision_trigger_utility.h"
#include "scene/drag_listener.h"
#include "scene/tests/effects_fixture.h"
#include "scene/zu_mesh_text.h"

namespace ZuFramework {
namespace {

using engine::ContactPhase;
using engine::GameObject;

// Scripts and C++ share state through Lua globals: Expose publishes a component under a name, Run
// executes a script and yields an empty string on success, and Eval reads a result back as text.
// Handlers append to a global table named log, which each script creates afresh before its events
// fire.
class EventBridges : public testing::EffectsTest {
 protected:
  // Joins the entries in call order, so one string comparison checks which handlers ran, how often
  // and in what order. The Lua global log must already be a table.
  std::string Log() { return Eval("table.concat(log, ',')"); }
};

// ---- animation events

constexpr const char* kClip = R"({"layers": [{"states": [{"name": "Clip", "length": 1, "events": [
    {"time": 0.1, "function": "LuaCallback"},
    {"time": 0.2, "function": "LuaCallbackFloat", "argument": 2.5},
    {"time": 0.3, "function": "LuaCallbackInt", "argument": 7},
    {"time": 0.4, "function": "LuaCallbackString", "argument": "hi"},
    {"time": 0.5, "function": "AniEventTrigger1"},
    {"time": 0.6, "function": "AniEventTrigger2"}]}]}]})";

// The clip lasts one second, so its event times read equally as seconds and as fractions of the
// clip. The test plays it in two stretches, first without a table for the triggers and then with
// one that has only the second trigger.
TEST_F(EventBridges, ClipEventsReachTheFourTypedFunctionsAndTheTablesTriggers) {
  GameObject* go = GameObject::Create("Animated");
  auto* animator = go->AddComponent<engine::Animator>();
  animator->SetController(engine::AnimatorController::FromJson(nlohmann::json::parse(kClip)));
  Expose("cb", go->AddComponent<AnimationLuaCallback>());
  Expose("handler", go->AddComponent<AniEventHandler>());
  ASSERT_EQ(Run(R"(
    log = {}
    cb:SetLuaFunction(function() log[#log + 1] = "plain" end)
    cb:SetLuaFunctionFloat(function(f) log[#log + 1] = "float " .. f end)
    cb:SetLuaFunctionInt(function(n) log[#log + 1] = "int " .. n end)
    cb:SetLuaFunctionString(function(s) log[#log + 1] = "string " .. s end)
  )"),
            "");
  // The step ends at 0.55, past the events at 0.1 to 0.5 but short of AniEventTrigger2 at 0.6.
  // AniEventTrigger1 therefore fires while the handler has no table, and must raise nothing.
  animator->Update(0.55f);  // no table yet: the triggers do nothing
  EXPECT_EQ(Log(), "plain,float 2.5,int 7,string hi");
  EXPECT_EQ(console.Count(engine::LogType::Exception), 0u);

  ASSERT_EQ(Run(R"(
    log = {}
    owner = {name = "owner"}                 -- lacks AniEventTrigger1
    function owner.AniEventTrigger2(self) log[#log + 1] = "two " .. self.name end
    handler:SetLuaTable(owner)
  )"),
            "");
  // Starting at 0.45 skips the four typed events, and the 0.2 step ends at 0.65, crossing both
  // triggers. The first finds no function in the table and is passed over; the second logs the
  // owner's name, which shows that the table arrives as self.
  animator->Play("Clip", -1, 0.45f);
  animator->Update(0.2f);
  EXPECT_EQ(Log(), "two owner");
}

TEST_F(EventBridges, ReplacedAndDroppedFunctionsAreReleased) {
  GameObject* go = GameObject::Create("Animated");
  Expose("cb", go->AddComponent<AnimationLuaCallback>());
  Expose("u", CollisionTriggerUtility::Get(go->transform(), nullptr));
  // A full collection before the baseline clears leftovers of earlier scripts, so later
  // differences in the count come from the functions set below.
  Run("collectgarbage()");
  const int before = RegistryFunctions();
  ASSERT_EQ(Run(R"(
    got = ""
    cb:SetLuaFunctionInt(function(n) got = "first" end)
    cb:SetLuaFunctionInt(function(n) got = "second " .. n end)
    cb:LuaCallbackInt(3)
  )"),
            "");
  EXPECT_EQ(Eval("got"), "second 3");
  EXPECT_EQ(RegistryFunctions(), before + 1);  // the first one was released

  // Two of these fields belong to Lua pairs and onTriggerExit to a host pair, so Reset has to drop
  // both kinds of reference. The remaining extra one is the int function still held by cb.
  ASSERT_EQ(Run(R"(
    u.onTriggerEnterLua = function() end
    u.onCollisionStay2DLua = function() end
    u.onTriggerExit = function(me, it) end
    u:Reset()
  )"),
            "");
  EXPECT_EQ(RegistryFunctions(), before + 1);  // Reset let go of all three
  engine::Destroy(go);
  // A frame runs between Destroy and the count so that the component's teardown has happened by
  // the time the registry is read.
  Tick();
  EXPECT_EQ(RegistryFunctions(), before);  // the callback component released its own
}

TEST_F(EventBridges, ALuaErrorInAClipEventReachesTheEnginesErrorPathAndTheFrameGoesOn) {
  GameObject* go = GameObject::Create("Animated");
  auto* animator = go->AddComponent<engine::Animator>();
  animator->SetController(engine::AnimatorController::FromJson(nlohmann::json::parse(kClip)));
  Expose("cb", go->AddComponent<AnimationLuaCallback>());
  ASSERT_EQ(Run(R"(
    after = "no"
    cb:SetLuaFunction(function() error("clip boom") end)
    cb:SetLuaFunctionFloat(function() after = "yes" end)
  )"),
            "");
  // Twenty frames reach about 0.33, so the events at 0.1, 0.2 and 0.3 fire. The first raises, the
  // second sets after, and the third finds no int function set.
  Frames(20);  // the animator's own update: a third of a second
  EXPECT_TRUE(console.Contains("clip boom"));
  EXPECT_EQ(Eval("after"), "yes");  // the next event of the same pass still ran
}

// ---- contact events

TEST_F(EventBridges, GetTwiceReturnsOneComponentWithTheSecondTable) {
  GameObject* go = GameObject::Create("Coin");
  Expose("t", go->transform());
  // The tables and both results are globals because the Eval calls below run as separate chunks
  // and could not see locals.
  ASSERT_EQ(Run(R"(
    local U = ZuFramework.CollisionTriggerUtility
    a, b = {}, {}
    first = U.Get(t, a)
    second = U.Get(t, b)
  )"),
            "");
  EXPECT_EQ(Eval("first == second"), "true");
  // rawequal ignores metamethods, so this holds only if mLt is the very table b, not a copy or the
  // first table.
  EXPECT_EQ(Eval("rawequal(second.mLt, b)"), "true");
  // Counting on the object itself shows that the second Get added no further component.
  EXPECT_EQ(go->GetComponents<CollisionTriggerUtility>().size(), 1u);
}

// One row of the event table below. The name alone is the host field, and the name with "Lua"
// appended is its partner; trigger picks which of the two inject calls is used.
struct Event2D {
  const char* name;  // the field prefix
  bool trigger;
  ContactPhase phase;
};

TEST_F(EventBridges, EachInjected2DEventReachesItsOwnPairOnlyHostFirst) {
  GameObject* me = GameObject::Create("Me");
  GameObject* it = GameObject::Create("It");
  auto* mine = me->AddComponent<engine::Collider2D>();
  auto* other = it->AddComponent<engine::Collider2D>();
  Expose("mt", me->transform());
  Expose("it", it);
  // All six 2D pairs are hooked, plus two 3D ones, so an event that strays into another pair adds
  // an entry and breaks the exact comparison. Host functions receive both objects, while Lua
  // functions receive the owner table and the other object.
  ASSERT_EQ(Run(R"(
    log = {}
    owner = {}
    local u = ZuFramework.CollisionTriggerUtility.Get(mt, owner)
    for _, name in ipairs({"onTriggerEnter2D", "onTriggerExit2D", "onTriggerStay2D",
                           "onCollisionEnter2D", "onCollisionExit2D", "onCollisionStay2D",
                           "onTriggerEnter", "onCollisionEnter"}) do
      u[name] = function(a, b) log[#log + 1] = "host " .. name .. " " .. a.name .. ">" .. b.name end
      u[name .. "Lua"] = function(self, b)
        log[#log + 1] = "lua " .. name .. " " .. tostring(rawequal(self, owner)) .. " " .. b.name
      end
    end
  )"),
            "");
  const Event2D events[] = {
      {"onTriggerEnter2D", true, ContactPhase::Enter},  {"onTriggerExit2D", true, ContactPhase::Exit},
      {"onTriggerStay2D", true, ContactPhase::Stay},    {"onCollisionEnter2D", false, ContactPhase::Enter},
      {"onCollisionExit2D", false, ContactPhase::Exit}, {"onCollisionStay2D", false, ContactPhase::Stay},
  };
  for (const Event2D& e : events) {
    // The handlers look up the global log when they are called, so replacing the table here
    // empties the record for the next event without hooking them again.
    Run("log = {}");
    if (e.trigger)
      engine::Physics2D::InjectTrigger(e.phase, *mine, *other);
    else
      engine::Physics2D::InjectCollision(e.phase, *mine, *other);
    // For the first row this expects "host onTriggerEnter2D Me>It,lua onTriggerEnter2D true It".
    // The "true" is the rawequal result, proving that self is the owner table.
    EXPECT_EQ(Log(), std::string("host ") + e.name + " Me>It,lua " + e.name + " true It") << e.name;
  }
}

TEST_F(EventBridges, RealContactsReachTheTriggerAndCollisionPairs) {
  // With automatic stepping off, the loop below alone advances the physics, so the number of steps
  // does not depend on frames.
  engine::Physics::SetAutoSimulation(false);
  GameObject* floor = GameObject::Create("Floor");
  floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
  GameObject* zone = GameObject::Create("Zone");
  // A height of 1 centred on y = 3 makes the zone span 2.5 to 3.5, between the ball's start at 4.2
  // and the floor.
  zone->transform()->SetPosition({0, 3, 0});
  auto* zoneBox = zone->AddComponent<engine::BoxCollider>();
  zoneBox->SetSize({4, 1, 4});
  // A trigger reports overlaps without blocking, so the ball falls through the zone and goes on to
  // hit the floor.
  zoneBox->SetIsTrigger(true);
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({0, 4.2f, 0});
  ball->AddComponent<engine::BoxCollider>();
  // Only the ball gets a rigidbody, so it falls while the zone and the floor stay in place.
  ball->AddComponent<engine::Rigidbody>();
  Expose("bt", ball->transform());
  ASSERT_EQ(Run(R"(
    log = {}
    local u = ZuFramework.CollisionTriggerUtility.Get(bt, {})
    for _, name in ipairs({"onTriggerEnter", "onTriggerExit", "onCollisionEnter", "onTriggerEnter2D"}) do
      u[name .. "Lua"] = function(self, other) log[#log + 1] = name .. " " .. other.name end
    end
  )"),
            "");
  // 150 steps of 0.02 make 3 simulated seconds, enough to fall through the zone and come to rest.
  // The hooked 2D field must stay silent, and the landing must be logged once although the ball
  // remains on the floor.
  for (int i = 0; i < 150; ++i) engine::Physics::Simulate(0.02f);
  EXPECT_EQ(Log(), "onTriggerEnter Zone,onTriggerExit Zone,onCollisionEnter Floor");
  // The setting is made through a static call and is not tied to this scene, so it is switched
  // back on for whatever runs next.
  engine::Physics::SetAutoSimulation(true);
}

TEST_F(EventBridges, ALuaErrorInAContactEventIsLoggedAndTheOthersStillHearIt) {
  GameObject* me = GameObject::Create("Me");
  auto* mine = me->AddComponent<engine::Collider2D>();
  auto* other = GameObject::Create("It")->AddComponent<engine::Collider2D>();
  Expose("mt", me->transform());
  ASSERT_EQ(Run(R"(
    local u = ZuFramework.CollisionTriggerUtility.Get(mt, {})
    u.onTriggerEnter2DLua = function() error("contact boom") end
  )"),
            "");
  // Added directly because Get would hand back the component already there. Two listeners on one
  // object are needed to see whether the first one's error stops the second.
  auto* second = me->AddComponent<CollisionTriggerUtility>();
  int heard = 0;
  // The lambda holds heard by reference, so the event has to be injected while this scope is
  // alive.
  second->onTriggerEnter2D = [&](GameObject*, GameObject*) { ++heard; };
  engine::Physics2D::InjectTrigger(ContactPhase::Enter, *mine, *other);
  EXPECT_TRUE(console.Contains(engine::LogType::Exception, "contact boom"));
  EXPECT_EQ(heard, 1);
}

// ---- drags

TEST_F(EventBridges, DragEventsReachLuaAndAnErrorIsLoggedWhileTheDragGoesOn) {
  ui::Image* panel = scene->ImageAt("Panel", {0, 0, 400, 400});
  Expose("drag", panel->gameObject()->AddComponent<DragListener>());
  // The drag handler appends before it raises, so the log counts its calls even though each one
  // fails.
  ASSERT_EQ(Run(R"(
    log = {}
    drag.onBeginDrag = function(e) log[#log + 1] = "begin" end
    drag.onDrag = function(e) log[#log + 1] = "drag"; error("drag boom") end
    drag.onEndDrag = function(e) log[#log + 1] = "end" end
  )"),
            "");
  // All positions lie inside the 400 x 400 panel, and a frame runs after every pointer change so
  // that the moves are seen one by one. The three moves yield one begin and two drags.
  engine::Input::PressPointer(0, {100, 100});
  Tick();
  engine::Input::MovePointer(0, {160, 100});
  Tick();
  engine::Input::MovePointer(0, {200, 100});
  Tick();
  engine::Input::MovePointer(0, {240, 100});
  Tick();
  engine::Input::ReleasePointer(0);
  Tick();
  EXPECT_EQ(Log(), "begin,drag,drag,end");  // the failing drag handler did not end the drag
  // Only the message text is searched for, whatever the type of the log entry.
  bool logged = false;
  for (const std::string& line : capture->texts())
    logged = logged || line.find("drag boom") != std::string::npos;
  EXPECT_TRUE(logged);
}

// ---- the outlined label

TEST_F(EventBridges, ValidationFillsTheSharedBlockFromEachLabelAndAppliesItToThatLabel) {
  auto t = engine::ObjectTemplate::FromJson(R"({"name": "Label", "components": [
      {"type": "MeshRenderer"},
      {"type": "ZuMeshText", "fields": {"text": "12", "outlineEnable": true,
                                         "outlineColor": [1, 0, 0, 1], "outlineThickness": 0.25}}]})",
                                            "label");
  GameObject* on = engine::Instantiate(*t);  // validated by Instantiate
  // A local block to read into: each GetPropertyBlock call fills it with what one renderer holds,
  // so it is reused for both labels.
  engine::MaterialPropertyBlock block;
  on->GetComponent<engine::MeshRenderer>()->GetPropertyBlock(block);
  EXPECT_EQ(block.GetFloat("_OutlineOpen"), 1);
  EXPECT_EQ(block.GetColor("_OutlineColor"), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(block.GetFloat("_OutlineWidth"), 0.25f);
  EXPECT_EQ(on->GetComponent<ZuMeshText>()->text(), "12");

  // This label is assembled by hand instead of instantiated from a template, so the test calls
  // OnValidate itself once the fields are set.
  GameObject* offObject = GameObject::Create("Off");
  auto* offRenderer = offObject->AddComponent<engine::MeshRenderer>();
  auto* off = offObject->AddComponent<ZuMeshText>();
  Expose("off", off);
  ASSERT_EQ(Run("off.outlineEnable = false; off.outlineThickness = 0.5"), "");
  off->OnValidate();
  offRenderer->GetPropertyBlock(block);
  EXPECT_EQ(block.GetFloat("_OutlineOpen"), -1);  // off is -1, not 0
  EXPECT_EQ(block.GetFloat("_OutlineWidth"), 0.5f);
  // No script sets the colour of this label, so opaque black is the field's default. It also shows
  // that the first label's red did not linger in the shared block.
  EXPECT_EQ(block.GetColor("_OutlineColor"), (engine::Color{0, 0, 0, 1}));
  // The first label keeps the block it was given.
  on->GetComponent<engine::MeshRenderer>()->GetPropertyBlock(block);
  EXPECT_EQ(block.GetFloat("_OutlineOpen"), 1);
  // The static block is refilled for each label, so a renderer has to keep its own values: the
  // first still reads 1 while the shared block holds -1.
  ASSERT_NE(ZuMeshText::block, nullptr);
  EXPECT_EQ(ZuMeshText::block->GetFloat("_OutlineOpen"), -1);  // last filled from the label validated last
}

}  // namespace
}  // namespace ZuFramework
