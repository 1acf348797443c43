// The dice scene's parts on the real engine, Bullet and LuaJIT: dice made
// from a template meeting floors by name, the collider switch, the rest test,
// spawn points taking over each other's parameters and swapping, shadows
// following their dice, and the spawn points from a script.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "di/type_registry.h"
#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/object_template.h"
#include "engine/physics.h"
#include "engine/register.h"
#include "engine/sprite_renderer.h"
#include "lua/lua.h"
#include "scene/dice_controller.h"
#include "scene/dice_follow.h"
#include "scene/dice_spawn_point.h"
#include "scene/register.h"

namespace {

using engine::GameObject;
using engine::Physics;
using engine::Quaternion;
using engine::RigidbodyConstraints;
using engine::Vector3;
using ZuFramework::DiceController;
using ZuFramework::DiceFollow;
using ZuFramework::DiceSpawnPoint;
using ZuFramework::DiceSpawnPointParam;

// One simulated step is 0.02 s, the same length as a frame of the engine at its 50 fps, so tests
// that step the physics by hand and tests that tick the engine advance at one rate.
constexpr float kStep = 0.02f;

// A die as the dice scene carries one: the controller on the root, under it
// the rigid-body object (body, hull collider, forwarder), under that the
// visual body with its animation player. withCollider false leaves the hull out.
std::shared_ptr<engine::ObjectTemplate> DieTemplate(bool withCollider = true) {
  // The path "Rig" is given twice because two fields of different types point at that object: rig
  // takes its Rigidbody and diceRig its DiceRigidbody. The animator, the collider and the hit
  // callback are not set here, so a test that finds them filled in knows that waking did it.
  nlohmann::json die = nlohmann::json::parse(R"({
    "name": "Dice",
    "components": [{"type": "DiceController",
                    "fields": {"rig": {"$ref": "Rig"}, "diceRig": {"$ref": "Rig"}, "diceBody": {"$ref": "Rig/Body"}}}],
    "children": [{"name": "Rig", "components": [{"type": "Rigidbody"}, {"type": "DiceRigidbody"}],
                  "children": [{"name": "Body", "components": [
                    {"type": "Animator", "fields": {"controller": {"layers": [{"states": [
                      {"name": "Idle"}, {"name": "Dice_Anim_4"}]}]}}}]}]}]
  })");
  if (withCollider) {
    // The hull is a cube with sides of 1, so a die lying flat on a floor whose top is at 0 has its
    // centre near y = 0.5. The landing check against 0.6 relies on this.
    auto cube = engine::Mesh::Box({1, 1, 1});
    nlohmann::json vertices = nlohmann::json::array();
    for (Vector3 v : cube->vertices()) vertices.push_back({v.x, v.y, v.z});
    nlohmann::json mesh = {{"vertices", vertices}, {"triangles", cube->triangles()}};
    // children[0] is the Rig object, so the collider sits beside the Rigidbody and not on the root
    // or the visual body.
    die["children"][0]["components"].push_back(
        {{"type", "MeshCollider"}, {"fields", {{"sharedMesh", mesh}}}});
  }
  return engine::ObjectTemplate::FromJson(die.dump(), "die");
}

class DiceParts : public testing::Test {
 protected:
  // Both sets of component types go into the registry before a die is built, because the template
  // names its components by strings such as "DiceController". The engine gets a pointer to the
  // registry, not a copy made here.
  DiceParts() {
    engine::RegisterTypes(registry_);
    ZuFramework::Scene::RegisterTypes(registry_);
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithVirtualClock(true).WithFps(50).WithTypeRegistry(&registry_));
  }

  // Instantiates a die and moves its root, which carries the Rig and Body children along. The die
  // is already awake on return, so callers use its wired fields without ticking the engine first.
  DiceController* MakeDie(Vector3 position, bool withCollider = true) {
    GameObject* die = engine::Instantiate(*DieTemplate(withCollider));
    die->transform()->SetPosition(position);
    return die->GetComponent<DiceController>();
  }
  // Takes the centre of the floor's upper face, not of the box. The box is 1 high, so for a top at
  // y = 0 the object sits at -0.5 and fills -1 to 0; it reaches 1.5 to each side in x and z.
  static GameObject* Floor(const std::string& name, Vector3 top) {
    GameObject* floor = GameObject::Create(name);
    floor->transform()->SetPosition(top - Vector3{0, 0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({3, 1, 3});
    return floor;
  }
  static DiceSpawnPoint* Point(const char* name, Vector3 position, Vector3 euler) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(position, Quaternion::Euler(euler));
    return go->AddComponent<DiceSpawnPoint>();
  }
  // Compares rotations as quaternions, since one orientation has several Euler forms: a yaw of
  // -100 and one of 260 must both pass. The Euler angles are printed just to make a failure
  // readable.
  static void ExpectRotation(const DiceSpawnPoint* p, Vector3 euler) {
    EXPECT_TRUE(Quaternion::Approximately(p->transform()->rotation(), Quaternion::Euler(euler), 1e-2f))
        << p->name() << " turned to " << p->transform()->eulerAngles().x << ", "
        << p->transform()->eulerAngles().y << ", " << p->transform()->eulerAngles().z;
  }

  // Declared before engine_ because members are destroyed in reverse order: the engine holds a
  // pointer to this registry and must go first.
  di::TypeRegistry registry_;
  engine::ConsoleCapture console_{false};
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(DiceParts, OnlyAFloorNamedExactlyBottomCountsAsAHit) {
  const char* names[] = {"Bottom", "bottom", "BOTTOM", "Bottom1", " Bottom", "Bottom ", "TheBottom", "Bottm"};
  // Maps each die to the name of its floor so that one callback body can serve all the dice. Both
  // maps are captured by reference and therefore have to outlive the simulation loop.
  std::map<DiceController*, std::string> floorOf;
  std::map<std::string, int> hits;
  float x = 0;
  for (const char* name : names) {
    Floor(name, {x, 0, 0});
    DiceController* die = MakeDie({x, 1, 0});
    // Filled in before the simulation starts, because the callback looks the die up with at(),
    // which throws for an unknown key.
    floorOf[die] = name;
    die->SetHitBottomCallback([&](DiceController* d) { ++hits[floorOf.at(d)]; });
    // Floors are 3 wide and 10 apart, which leaves a gap of 7, so a die cannot touch its
    // neighbour's floor and be counted under the wrong name.
    x += 10;
  }
  // 60 steps make 1.2 s, in which each die has to drop half a unit, from y = 1 to about 0.5.
  for (int i = 0; i < 60; ++i) Physics::Simulate(kStep);
  for (const char* name : names)
    EXPECT_EQ(hits[name] > 0, std::string(name) == "Bottom") << '"' << name << '"';
  // Without this check a die that missed its floor would look the same as one whose floor was
  // correctly ignored.
  for (auto& [die, floor] : floorOf) EXPECT_LT(die->rig->position().y, 0.6f) << "every die landed";
}

TEST_F(DiceParts, WakingWiresTheForwarderAnimatorAndCollider) {
  DiceController* die = MakeDie({0, 5, 0});
  // No tick has run yet, so the references checked here were set while the die was being
  // instantiated.
  EXPECT_TRUE(die->animator);
  EXPECT_EQ(die->_collider.Get(), die->rig->gameObject()->GetComponent<engine::MeshCollider>());
  ASSERT_TRUE(die->diceRig->onColliderEnterCallback);
  EXPECT_EQ(die->diceRig->rig.Get(), die->rig.Get());

  // The new state has to be current straight after the call, with no engine tick in between.
  die->PlayAnimation("Dice_Anim_4");
  EXPECT_TRUE(die->animator->GetCurrentAnimatorStateInfo(0).IsName("Dice_Anim_4"));

  // Disturbs the two local values that Reset restores: the rig's offset from the root and the
  // visual body's turn within the rig.
  die->rig->transform()->SetLocalPosition({1, 2, 3});
  die->diceBody->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  die->Reset();
  EXPECT_EQ(die->rig->transform()->localPosition(), Vector3::zero());
  EXPECT_EQ(die->diceBody->localRotation(), Quaternion::identity());

  // Position and rotation go to different objects: the root moves to {4, 3, 2}, while the 45
  // degree yaw is given to the rigid body below it.
  die->ApplyTransform({4, 3, 2}, Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(die->transform()->position(), (Vector3{4, 3, 2}));
  EXPECT_TRUE(Quaternion::Approximately(die->rig->rotation(), Quaternion::Euler(0, 45, 0)));
  EXPECT_EQ(die->transform()->rotation(), Quaternion::identity());  // only the body turns
}

TEST_F(DiceParts, ColliderSwitchFreezesTheDieAndNeedsACollider) {
  DiceController* die = MakeDie({0, 3, 0});
  // Switching off does two things together: it disables the collider and freezes the body. A body
  // without a collider that stayed free would fall through the floor.
  die->SetColliderEnable(false);
  EXPECT_FALSE(die->_collider->enabled());
  EXPECT_EQ(die->rig->constraints(), RigidbodyConstraints::FreezeAll);
  for (int i = 0; i < 10; ++i) Physics::Simulate(kStep);
  EXPECT_EQ(die->rig->position().y, 3);  // a disabled die cannot move
  die->SetColliderEnable(true);
  EXPECT_TRUE(die->_collider->enabled());
  EXPECT_EQ(die->rig->constraints(), RigidbodyConstraints::None);

  DiceController* bare = MakeDie({5, 3, 0}, /*withCollider=*/false);
  // FreezePositionY is neither of the values the switch writes, FreezeAll and None, so if the call
  // touched the constraints of a die without a collider, in either direction, it would show.
  bare->rig->SetConstraints(RigidbodyConstraints::FreezePositionY);
  for (bool on : {false, true}) {
    bare->SetColliderEnable(on);
    EXPECT_EQ(bare->rig->constraints(), RigidbodyConstraints::FreezePositionY);
  }
}

TEST_F(DiceParts, ADieSpinningInPlaceCountsAsStopped) {
  // With gravity on, the step would give the die a falling speed and hide what is tested, namely
  // that spin alone does not count as movement.
  Physics::SetGravity(Vector3::zero());
  DiceController* die = MakeDie({0, 3, 0});
  die->rig->SetAngularVelocity({0, 5, 0});
  Physics::Simulate(kStep);
  // The bound is below the 5 that was set, which leaves room for damping during the step while
  // still proving that the die spins.
  EXPECT_GT(die->rig->angularVelocity().magnitude(), 4);
  EXPECT_TRUE(die->IsStop());
  // Even a drift of 0.001 units per second must count as moving, so the rest test has no generous
  // threshold.
  die->rig->SetVelocity({0.001f, 0, 0});
  Physics::Simulate(kStep);
  EXPECT_FALSE(die->IsStop());
}

TEST_F(DiceParts, ADieLandedOnTheFloorStopsExactly) {
  // Gravity is set through a static call and another test turns it off, so this test states the
  // value it needs instead of relying on the one it finds.
  Physics::SetGravity({0, -9.81f, 0});
  Floor("Bottom", {0, 0, 0});
  DiceController* die = MakeDie({0, 2, 0});
  die->rig->SetAngularVelocity({3, 1, 2});
  int steps = 0;
  while (!die->IsStop() && steps < 500) {
    Physics::Simulate(kStep);
    ++steps;
  }
  EXPECT_LT(steps, 500);
  EXPECT_EQ(die->rig->velocity(), Vector3::zero());
}

TEST_F(DiceParts, ApplyParamTakesHeightDepthParametersAndTheMirroredYaw) {
  // The two points differ in each coordinate and angle, so the result shows which point a value
  // came from. Point a keeps its own x, pitch and roll and takes y and z from b, plus b's yaw with
  // the sign changed.
  DiceSpawnPoint* a = Point("A", {1, 2, 3}, {10, 20, 30});
  DiceSpawnPoint* b = Point("B", {4, 5, 6}, {15, 100, 25});
  b->throwForce = 400;
  b->angular = {1, 2, 3};
  b->angularForce = 4.1f;
  b->initRotation = {0, 90, 0};
  b->delay = 0.5f;
  b->canChangeMesh = true;
  b->remainTime = 9;
  b->isShooted = true;
  a->remainTime = 1;

  // The snapshot holds the source's position and rotation unchanged. Mirroring happens when
  // parameters are applied, not when they are captured.
  DiceSpawnPointParam snapshot(*b);
  EXPECT_EQ(snapshot.transformPosition, (Vector3{4, 5, 6}));
  EXPECT_EQ(snapshot.transformRotation, b->transform()->rotation());

  a->ApplyParam(*b);
  // From a at {1, 2, 3} and b at {4, 5, 6} comes {1, 5, 6}: the side a stands on is kept, the
  // height and depth are b's.
  EXPECT_TRUE(Vector3::Approximately(a->transform()->position(), {1, 5, 6}));
  // The yaw is b's 100 negated, and a's own 20 is gone; the pitch of 10 and the roll of 30 remain
  // a's.
  ExpectRotation(a, {10, -100, 30});
  EXPECT_EQ(a->throwForce, 400);
  EXPECT_EQ(a->angular, (Vector3{1, 2, 3}));
  EXPECT_EQ(a->angularForce, 4.1f);
  EXPECT_EQ(a->initRotation, (Vector3{0, 90, 0}));
  EXPECT_EQ(a->delay, 0.5f);
  EXPECT_TRUE(a->canChangeMesh);
  EXPECT_EQ(a->remainTime, 1);  // the run-time state stays
  EXPECT_FALSE(a->isShooted);
}

TEST_F(DiceParts, APointAppliedToItselfNegatesOnlyItsYaw) {
  DiceSpawnPoint* p = Point("P", {1, 2, 3}, {10, 20, 30});
  p->throwForce = 123;
  // Source and target are the same object, so the values have to survive being read and written in
  // one call. Height and depth come back as they were, and the yaw goes from 20 to -20, which is
  // 340.
  p->ApplyParam(*p);
  EXPECT_TRUE(Vector3::Approximately(p->transform()->position(), {1, 2, 3}));
  ExpectRotation(p, {10, 340, 30});
  EXPECT_EQ(p->throwForce, 123);
  // This is the default angular value, which the test never set, so applying a point to itself
  // leaves it alone.
  EXPECT_EQ(p->angular, (Vector3{90, 150, 0}));
}

TEST_F(DiceParts, SwappingTwoPoints) {
  // Expected yaws are each other's, negated and taken modulo 360. With 30 and 100, A gets -100 =
  // 260 and B gets -30 = 330. With 40 and 320, A gets -320 = 40, so nothing seems to change.
  struct Case {
    float yawA, yawB;
    float afterA, afterB;
  } cases[] = {
      {40, 320, 40, 320},   // yaws y and 360 - y: unchanged
      {30, 100, 260, 330},  // each takes the other's yaw negated
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DiceSpawnPoint* a = Point("A", {-1, 2, 3}, {10, c.yawA, 5});
    DiceSpawnPoint* b = Point("B", {1, 4, -6}, {340, c.yawB, 15});
    a->throwForce = 100;
    b->throwForce = 200;
    b->canChangeMesh = true;
    // B has to receive what A held before the swap. If A were overwritten first and then read, B
    // would get its own force of 200 back instead of 100.
    ZuFramework::SwapDiceSpawnPoints(*a, *b);
    // Each point stays on its own side, x = -1 and x = 1, while heights and depths change places.
    EXPECT_TRUE(Vector3::Approximately(a->transform()->position(), {-1, 4, -6}, 1e-4f));
    EXPECT_TRUE(Vector3::Approximately(b->transform()->position(), {1, 2, 3}, 1e-4f));
    ExpectRotation(a, {10, c.afterA, 5});
    ExpectRotation(b, {340, c.afterB, 15});
    EXPECT_EQ(a->throwForce, 200);
    EXPECT_EQ(b->throwForce, 100);
    EXPECT_TRUE(a->canChangeMesh);
    EXPECT_FALSE(b->canChangeMesh);
    // The names A and B are used again in the next case, so the objects are destroyed at once and
    // do not pile up.
    engine::DestroyImmediate(a->gameObject());
    engine::DestroyImmediate(b->gameObject());
  }
}

TEST_F(DiceParts, ShadowsFollowShrinkAndFadeWithDistance) {
  // The factor falls in a straight line from 1 at distance 0 to 0 at distance 10, so 5 gives 0.5.
  // Beyond that it is held at 0: 12 gives 0 and not -0.2.
  struct Case {
    float distance;
    float expected;  // scale on the flagged axes and alpha
  } cases[] = {{0, 1}, {5, 0.5f}, {12, 0}, {10, 0}};
  for (const Case& c : cases) {
    GameObject* die = GameObject::Create("Die");
    die->transform()->SetPosition({2, c.distance, 7});  // straight above the shadow
    GameObject* shadow = GameObject::Create("Shadow");
    shadow->transform()->SetPosition({2, 0, 7});
    // The y scale is not flagged and starts at 3, unlike the others, so a change to it would be
    // noticed.
    shadow->transform()->SetLocalScale({1, 3, 1});
    auto* follow = shadow->AddComponent<DiceFollow>();
    follow->positionX = follow->positionZ = true;
    follow->scaleX = follow->scaleZ = true;
    follow->isChangeAlpha = true;
    follow->sprite = shadow->AddComponent<engine::SpriteRenderer>();
    follow->target = die->transform();
    // A single engine frame is enough for the shadow to measure the distance and then set its
    // scale and alpha.
    engine_->Tick();
    EXPECT_FLOAT_EQ(follow->_distanceToTarget, c.distance);
    EXPECT_EQ(shadow->transform()->localScale(), (Vector3{c.expected, 3, c.expected})) << c.distance;
    EXPECT_EQ(follow->sprite->color(), (engine::Color{1, 1, 1, c.expected})) << c.distance;
    EXPECT_EQ(shadow->transform()->position(), (Vector3{2, 0, 7}));  // y does not follow
    engine::DestroyImmediate(die);
    engine::DestroyImmediate(shadow);
  }
  // It follows the flagged axes; without a target nothing happens.
  GameObject* die = GameObject::Create("Die");
  die->transform()->SetPosition({3, 4, 0});
  auto* follow = GameObject::Create("Shadow")->AddComponent<DiceFollow>();
  follow->positionX = true;
  // The target is still null in this frame, so the shadow has to stay at the origin without
  // failing.
  engine_->Tick();
  EXPECT_EQ(follow->transform()->position(), Vector3::zero());
  follow->target = die->transform();
  engine_->Tick();
  EXPECT_EQ(follow->transform()->position(), (Vector3{3, 0, 0}));
  // The distance is measured before the shadow moves. From the origin to {3, 4, 0} it is 5;
  // measured after the move to {3, 0, 0} it would be 4.
  EXPECT_FLOAT_EQ(follow->_distanceToTarget, 5);
}

TEST_F(DiceParts, ScriptsReadAndWriteSpawnPointsAndApplyThem) {
  DiceSpawnPoint* first = Point("SpawnPoint_1", {1, 2, 3}, {0, 30, 0});
  DiceSpawnPoint* second = Point("SpawnPoint_2", {-1, 5, 6}, {0, 100, 0});
  auto source = std::make_shared<lua::FileSource>();
  source->AddSearchPath(ZU_LUA_SCRIPTS_DIR);
  // The current file source is a static setting, so the test clears it again at its end.
  lua::FileSource::SetCurrent(source);
  lua::LuaState state;
  // Both APIs are registered before the state starts, as the script below reaches for the Engine
  // and ZuFramework tables.
  engine::RegisterLuaApi(state);
  ZuFramework::Scene::RegisterLuaApi(state);
  state.Start();
  // Defaults are read before the first write. The snapshot takes p1's height 2, depth 3 and yaw
  // 30, and has its force raised from 250 to 300; p2 then gets these with yaw -30, and p1 takes
  // them back from p2. The two nil calls must raise Lua errors, which pcall turns into false.
  // Results are left in globals for the C++ side.
  state.DoString(R"(
    local p1 = Engine.GameObject.Find("SpawnPoint_1"):GetComponent("DiceSpawnPoint")
    local p2 = Engine.GameObject.Find("SpawnPoint_2"):GetComponent("DiceSpawnPoint")
    defaults = { p1.throwForce, p1.angular.y, p1.angularForce, p1.delay, tostring(p1.isShooted) }
    p1.throwForce = 250
    p1.angular = Vector3(0, 0, 1)
    p1.initRotation = Vector3(0, 90, 0)
    p1.canChangeMesh = true
    local snap = ZuFramework.DiceSpawnPointParam(p1)
    isQuaternion = getmetatable(snap.transformRotation) == Quaternion
    snapHeight = snap.transformPosition.y
    snap.throwForce = 300
    p2:ApplyParam(snap)
    p2Force = p2.throwForce
    p1:ApplyParam(p2)
    ok, err = pcall(function() p1:ApplyParam(nil) end)
    ok2, err2 = pcall(function() ZuFramework.DiceSpawnPointParam(nil) end)
  )");
  // Reads a global as a string and pops it, so the Lua stack is as deep after the call as before.
  auto global = [&](const char* name) {
    state.PushGlobal(name);
    std::string out = lua::Get<std::string>(state.L(), -1);
    lua_pop(state.L(), 1);
    return out;
  };
  // The reader above expects strings, so booleans and the table are converted in Lua first.
  // table.concat does not accept booleans, which is why isShooted went through tostring when the
  // table was built.
  state.DoString(
      "defaults = table.concat(defaults, ' ') isQuaternion = tostring(isQuaternion) ok = tostring(ok) "
      "ok2 = tostring(ok2)");
  EXPECT_EQ(global("defaults"), "700 150 500 0 false");
  EXPECT_EQ(global("isQuaternion"), "true");
  EXPECT_EQ(global("snapHeight"), "2");
  EXPECT_EQ(global("p2Force"), "300");
  EXPECT_EQ(global("ok"), "false");
  EXPECT_EQ(global("ok2"), "false");
  EXPECT_EQ(second->angular, (Vector3{0, 0, 1}));
  EXPECT_TRUE(second->canChangeMesh);
  // p2 keeps its own x of -1; the height and depth are p1's, passed on through the snapshot.
  EXPECT_TRUE(Vector3::Approximately(second->transform()->position(), {-1, 2, 3}));
  ExpectRotation(second, {0, -30, 0});
  EXPECT_EQ(first->throwForce, 300);  // p2's, taken back
  ExpectRotation(first, {0, 30, 0});  // -(-30)
  // The state is closed while the engine and the spawn points it refers to still exist.
  state.Dispose();
  lua::FileSource::SetCurrent(nullptr);
}

}  // namespace
