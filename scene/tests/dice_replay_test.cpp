// The roll controller's tables and its replay, on recordings the tests build:
// the face table, the top-axis rules, the visual-body turn for every pair of
// axes, which recorded frames run on which replay tick, the dust, collision
// and end callbacks (from real Lua), the disappear wait, and a Lua error
// ending the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/random.h"
#include "scene/tests/dice_roll_fixture.h"

namespace dice_test {
namespace {

using engine::Quaternion;
using engine::Vector3;
using ZuFramework::DicePhysicAnim;
using ZuFramework::DicePhysicAnimFrameCollision;
using ZuFramework::DicePhysicAnimFrameSmoke;
using ZuFramework::DicePhysicAnimFrameTransform;

// Used to run through all 36 pairs of a current and a wanted axis.
constexpr DiceAxisType kAxes[] = {DiceAxisType::PositiveX, DiceAxisType::NegativeX, DiceAxisType::PositiveY,
                                  DiceAxisType::NegativeY, DiceAxisType::PositiveZ, DiceAxisType::NegativeZ};

// Skips the physics roll: tests put handmade recordings straight into the controller and start the
// replay on them, so the expected poses and ticks are known exactly. Touches reported to the host
// callback are stored with the tick they came in.
class DiceReplay : public DiceSceneTest {
 protected:
  void SetUp() override {
    controller_ = Scene();
    // With a straight curve from 0 to 1, the recorded step advances evenly with the replay tick,
    // so expected values can be worked out by hand.
    controller_->aniCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    // tick_ is read when the callback runs, not when it is set, so a touch carries the number of
    // the tick being played.
    controller_->_collisionCallback = [&](DiceController* die) {
      touches_.push_back({tick_, die->gameObject()->name()});
    };
    SetGlobal("controller", controller_);
  }
  DiceController* Die(int i) { return controller_->_diceControllerList[i].Get(); }

  // A recording of poses at x = 0..poses-1 with a floor touch after the pose
  // of each step in touchSteps, as a roll records them.
  DicePhysicAnim& Record(int die, int poses, std::vector<int> touchSteps) {
    // The frames of a step share one index, and the replay chooses by that index, not by place in
    // the list. Ten poses with one touch make 12 frames, because the touch adds a smoke and a
    // collision frame, but the highest index is still 9.
    DicePhysicAnim& anim = controller_->_dicePhysicAnims.emplace_back(Die(die), DiceAxisType::PositiveY);
    for (int i = 0; i < poses; ++i) {
      // The x coordinate is the step number, so reading a die's position back tells which pose is
      // shown; z tells the dice apart.
      anim.frames.push_back(std::make_unique<DicePhysicAnimFrameTransform>(
          Vector3{static_cast<float>(i), 1, static_cast<float>(die)}, Quaternion::identity()));
      anim.frames.back()->SetIndex(i);
      for (int s : touchSteps) {
        if (s != i) continue;
        anim.frames.push_back(std::make_unique<DicePhysicAnimFrameSmoke>());
        anim.frames.back()->SetIndex(i);
        anim.frames.push_back(std::make_unique<DicePhysicAnimFrameCollision>());
        anim.frames.back()->SetIndex(i);
      }
    }
    return anim;
  }
  // Starts the replay and reads die 0's shown pose after every tick.
  std::vector<int> Replay() {
    std::vector<int> shown;
    tick_ = 0;
    controller_->PlaySimAnim();  // the first tick runs inside the start
    // The loop ends when the controller drops its coroutine. The limit of 200 ticks keeps a replay
    // that never ends from hanging the test.
    while (controller_->_diceAnimCoroutine && tick_ < 200) {
      // The controller's counter is one ahead of tick_ after a replay tick and stops during the
      // wait that follows the last one, so engine ticks spent waiting add no poses to the list.
      if (tick_ < controller_->_curSimAnimIndex || shown.empty())
        shown.push_back(static_cast<int>(Die(0)->transform()->position().x));
      ++tick_;
      // The counter is compared across the engine tick to find those on which the replay advanced;
      // the last such time is the starting point for measuring the disappear wait.
      const int before = controller_->_curSimAnimIndex;
      engine_->Tick(0.02);
      if (controller_->_curSimAnimIndex != before) lastTickTime_ = engine_->time();
    }
    return shown;
  }

  // The defaulted comparison lets whole lists of touches be checked with EXPECT_EQ.
  struct Touch {
    int tick;
    std::string die;
    bool operator==(const Touch&) const = default;
  };
  DiceSceneController* controller_ = nullptr;
  int tick_ = 0;
  double lastTickTime_ = 0;  // game time of the replay's last tick
  std::vector<Touch> touches_;
};

TEST_F(DiceReplay, TheFaceTableWorksBothWays) {
  // Opposite faces add up to 7, as on an ordinary die: 1 and 6 lie on Z, 2 and 5 on Y, 3 and 4 on
  // X.
  const std::pair<int, DiceAxisType> faces[] = {{1, DiceAxisType::PositiveZ}, {2, DiceAxisType::NegativeY},
                                                {3, DiceAxisType::NegativeX}, {4, DiceAxisType::PositiveX},
                                                {5, DiceAxisType::PositiveY}, {6, DiceAxisType::NegativeZ}};
  for (auto [face, axis] : faces) {
    EXPECT_EQ(controller_->ConvertNumToAxis(face), axis) << face;
    EXPECT_EQ(controller_->ConvertAxisToNum(axis), face) << face;
  }
  // The two directions treat bad input differently: a number that is no face falls back to
  // PositiveY, the axis of face 5, while an unknown axis throws.
  for (int noFace : {0, 7, -1}) EXPECT_EQ(controller_->ConvertNumToAxis(noFace), DiceAxisType::PositiveY);
  EXPECT_THROW(controller_->ConvertAxisToNum(static_cast<DiceAxisType>(6)), std::out_of_range);
  ASSERT_EQ(Run("up = controller:ConvertNumToAxis(5); four = controller:ConvertAxisToNum("
                "ZuFramework.DiceAxisType.PositiveX)"),
            "");
  // Axis values reach Lua as plain numbers, and PositiveY is 2.
  EXPECT_EQ(Number("up"), 2);
  EXPECT_EQ(Number("four"), 4);
  // Run returns an empty string on success, so any text here means that the C++ exception arrived
  // as a Lua error.
  EXPECT_NE(Run("controller:ConvertAxisToNum(9)"), "");
}

TEST_F(DiceReplay, TheTopAxisIsTheMostUprightOneWithTiesGoingToZ) {
  // The axis whose y component is largest in size wins, and its sign picks the half. Rolled 60
  // degrees about z, right.y is about 0.87 and up.y is 0.5, so X is on top.
  const std::pair<Vector3, DiceAxisType> poses[] = {
      {{0, 0, 0}, DiceAxisType::PositiveY},   {{180, 0, 0}, DiceAxisType::NegativeY},
      {{0, 0, 90}, DiceAxisType::PositiveX},  {{0, 0, -90}, DiceAxisType::NegativeX},
      {{-90, 0, 0}, DiceAxisType::PositiveZ}, {{90, 0, 0}, DiceAxisType::NegativeZ},
      {{10, 30, 5}, DiceAxisType::PositiveY}, {{0, 0, 60}, DiceAxisType::PositiveX}};
  for (auto [euler, axis] : poses)
    EXPECT_EQ(DiceSceneController::GetTopSurfaceNum(Quaternion::Euler(euler)), axis)
        << euler.x << ", " << euler.y << ", " << euler.z;

  // Balanced on an edge: |right.y| equals |up.y| exactly (a pose as a body
  // reports it, a hair off unit length) and forward.y is 0, so the Z axis
  // wins, and a y of 0 gives its negative half.
  const Quaternion tie(0, 0, 0.382680744f, 0.923891366f);
  // The tie has to be exact to the last bit; if rounding broke it, the check below would test the
  // ordinary rule instead, so the test stops here.
  ASSERT_EQ(std::abs((tie * Vector3::right()).y), std::abs((tie * Vector3::up()).y)) << "an exact tie";
  ASSERT_EQ((tie * Vector3::forward()).y, 0);
  EXPECT_EQ(DiceSceneController::GetTopSurfaceNum(tie), DiceAxisType::NegativeZ);
  // Tipped a little further, X wins.
  EXPECT_EQ(DiceSceneController::GetTopSurfaceNum(Quaternion::Euler(0, 0, 46)), DiceAxisType::PositiveX);
}

TEST_F(DiceReplay, TheTurnPutsTheWantedAxisOnTheTopOneForEveryPairAndBothDraws) {
  DiceController& die = *Die(0);
  // Seeds whose first draw from 1 to 9 is 4 or less, and 5 or more.
  std::uint64_t lowSeed = 0, highSeed = 0;
  // Zero means "not found yet", which is why the seeds start at 1. Each draw stores its seed in
  // one of the two variables, and the loop ends when both halves of the range have one.
  for (std::uint64_t seed = 1; lowSeed == 0 || highSeed == 0; ++seed) {
    engine::Random::InitState(seed);
    (engine::Random::RangeInt(1, 9) <= 4 ? lowSeed : highSeed) = seed;
  }
  for (DiceAxisType cur : kAxes) {
    for (DiceAxisType want : kAxes) {
      Quaternion turns[2];
      for (int branch = 0; branch < 2; ++branch) {
        // Seeding right before the call makes the first draw inside it fall in the chosen half, so
        // both outcomes are covered without relying on luck.
        engine::Random::InitState(branch == 0 ? lowSeed : highSeed);
        controller_->FlipDiceToNum(die, cur, want);
        turns[branch] = die.diceBody->localRotation();
        // The turn must carry the wanted axis to where the current top axis points. With PositiveY
        // on top and PositiveX wanted, turning the X axis has to give the Y axis.
        const Vector3 moved = turns[branch] * AxisVector(want);
        EXPECT_LT((moved - AxisVector(cur)).magnitude(), 1e-5f)
            << "top " << static_cast<int>(cur) << ", wanted " << static_cast<int>(want) << ", branch "
            << branch;
      }
      // Opposite axes cancel to zero when added. For them the turn axis is not determined, so the
      // two draws must give different rotations; for other pairs both draws must agree.
      const bool opposite = cur != want && (AxisVector(cur) + AxisVector(want)).magnitude() < 1e-6f;
      if (cur == want) EXPECT_EQ(turns[0], Quaternion::identity());
      // A half turn about one of two axes; the other turns need no draw.
      EXPECT_EQ(!Quaternion::Approximately(turns[0], turns[1], 1e-4f), opposite)
          << static_cast<int>(cur) << " " << static_cast<int>(want);
    }
  }
}

TEST_F(DiceReplay, EachTickShowsTheFrameTheCurveAndSpeedPick) {
  // The number of ticks is frames times speed, and the step shown is the curve's value times the
  // 12 frames. At speed 0.5 there are 6 ticks showing steps 0, 2, 4, 6, 8 and 10; step 10 has no
  // pose, so 8 stays, and the touch in step 3 is passed over.
  struct Case {
    const char* name;
    float aniSpeed;
    bool stepCurve;
    std::vector<int> shown;  // die 0's pose after each tick
    std::vector<int> touchTicks;
  };
  // Recording: poses 0..9, a touch in step 3, so 12 frames in all.
  const Case cases[] = {
      {"speed 1", 1, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}, {3}},
      {"speed 0.5 skips indexes", 0.5f, false, {0, 2, 4, 6, 8, 8}, {}},
      {"step curve jumps to the middle", 1, true, {0, 0, 0, 0, 0, 0, 6, 6, 6, 6, 6, 6}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The controller is shared by the cases, so recordings and touches from the previous one are
    // removed first.
    controller_->_dicePhysicAnims.clear();
    touches_.clear();
    Record(0, 10, {3});
    controller_->aniSpeed = c.aniSpeed;
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite tangents hold a key's value until the next key. The curve is 0 for the first half
    // and 0.5 from then on, so ticks 0 to 5 show step 0 and ticks 6 to 11 show step 6, half of 12.
    controller_->aniCurve =
        c.stepCurve ? engine::AnimationCurve({{0, 0, 0, inf}, {0.5f, 0.5f, inf, inf}, {1, 0.5f, inf, 0}})
                    : engine::AnimationCurve::Linear(0, 0, 1, 1);
    // A negative time leaves the die at its last pose, so the list does not end with a jump back
    // to the spawn point.
    controller_->_disappearTime = -1;
    EXPECT_EQ(Replay(), c.shown);
    EXPECT_EQ(controller_->_curSimAnimIndex, static_cast<int>(c.shown.size())) << "ticks";
    std::vector<Touch> expected;
    for (int t : c.touchTicks) expected.push_back({t, "Dice_0"});
    EXPECT_EQ(touches_, expected);
  }
}

TEST_F(DiceReplay, AtDoubleSpeedEveryPoseShowsForAboutTwoTicks) {
  Record(0, 10, {3});
  controller_->aniSpeed = 2;
  controller_->_disappearTime = -1;
  const std::vector<int> shown = Replay();
  // 12 frames at speed 2 make 24 ticks, so the step advances by half a step per tick and poses
  // repeat.
  ASSERT_EQ(shown.size(), 24u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  for (int pose = 0; pose < 10; ++pose) {
    const auto n = std::count(shown.begin(), shown.end(), pose);
    EXPECT_GE(n, 1) << pose;
    if (pose < 9) EXPECT_LE(n, 3) << pose;  // the last pose also stays for the touch frames' ticks
  }
  ASSERT_EQ(touches_.size(), 1u) << "a pose shown twice runs its touch once";
  // The list is indexed by tick, so this checks that the touch came while its own pose, step 3,
  // was on show.
  EXPECT_EQ(shown[touches_[0].tick], 3);
}

TEST_F(DiceReplay, DustComesOnceAndTheLuaCollisionCallbackFirst) {
  ASSERT_EQ(Run("dusts = 0; luaTouches = 0; ended = 0\n"
                "controller:SetCollisionCallback(function(die) luaTouches = luaTouches + 1; lastDie = "
                "die.name end)"),
            "");
  std::vector<double> luaSeenByHost;
  // Each host call notes how many Lua calls have been made by then. If the host were called first,
  // the list would read 0, 1, 2, 3.
  controller_->_collisionCallback = [&](DiceController*) { luaSeenByHost.push_back(Number("luaTouches")); };
  // Both dice touch in step 2, and again in steps 5 and 6. That makes four touches in all, but the
  // dust callback may come just once for the whole replay.
  Record(0, 10, {2, 5});
  Record(1, 8, {2, 6});
  controller_->_dustCallback = Function("function() dusts = dusts + 1 end");
  controller_->_normalCallback = Function("function() ended = ended + 1 end");
  Replay();
  EXPECT_EQ(Number("dusts"), 1);
  EXPECT_EQ(Number("ended"), 1);
  EXPECT_EQ(luaSeenByHost, (std::vector<double>{1, 2, 3, 4})) << "the Lua callback ran before each host call";
  // The number in brackets is the recorded step, and each new smoke object is put in front of the
  // older ones, so the one from step 6 is child 0.
  EXPECT_EQ(controller_->transform()->GetChild(0)->gameObject()->name(), "Dice_1_Smoke[6]")
      << "the latest smoke comes first";
  EXPECT_NE(controller_->transform()->Find("Dice_0_Smoke[2]"), nullptr);

  // Without touches the dust callback never comes.
  controller_->_dicePhysicAnims.clear();
  Record(0, 10, {});
  Run("dusts = 0");
  controller_->_dustCallback = Function("function() dusts = dusts + 1 end");
  Replay();
  EXPECT_EQ(Number("dusts"), 0);
  EXPECT_TRUE(controller_->_dustCallback) << "held for the next touch";
}

TEST_F(DiceReplay, TheDisappearWaitThenCollidersOffThenTheEndCallback) {
  // Covers no wait, a wait of 0.3 s, and the negative value that skips putting the dice back.
  for (float disappear : {0.0f, 0.3f, -1.0f}) {
    SCOPED_TRACE(disappear);
    controller_->_dicePhysicAnims.clear();
    Record(0, 10, {});
    // The colliders are on beforehand, so finding them off in the end callback proves that the
    // replay switched them.
    Die(0)->SetColliderEnable(true);
    controller_->_disappearTime = disappear;
    // Clears what the previous round left, so that a callback that did not run cannot pass on old
    // values.
    Run("endColliderOn = nil; endX = nil");
    controller_->_normalCallback = Function(
        "function() local die = Engine.GameObject.Find('Dice_0')\n"
        "endColliderOn = die:GetComponentInChildren('MeshCollider').enabled; endX = "
        "die.transform.position.x; "
        "endTime = Engine.Time.time end");
    Replay();
    // Read directly from the stack because the value is a boolean; a nil here would mean that the
    // callback never set it.
    state_.PushGlobal("endColliderOn");
    ASSERT_TRUE(lua_isboolean(state_.L(), -1)) << "the end callback ran";
    EXPECT_FALSE(lua_toboolean(state_.L(), -1)) << "the colliders were off before it";
    lua_pop(state_.L(), 1);
    const float spawnX = controller_->_spawnPoints[0]->transform()->position().x;
    // The position is read inside the callback, so the dice must already be back at their spawn
    // points when it is called, except after a negative time.
    EXPECT_EQ(Number("endX"), disappear < 0 ? 9 : spawnX) << "a negative time leaves the die where it landed";
    if (disappear > 0) {
      // Measured on the virtual clock: one more fixed step, then the wait.
      EXPECT_GE(Number("endTime") - lastTickTime_, disappear);
      // The margin allows two frames of 0.02 s beyond the wait, plus a little for rounding.
      EXPECT_LE(Number("endTime") - lastTickTime_, disappear + 0.041);
    }
    // A wait is used up by the replay and set to 0, while a negative value stays in force.
    EXPECT_EQ(controller_->_disappearTime, disappear < 0 ? disappear : 0);
  }
}

TEST_F(DiceReplay, ANewRollReplacesTheHeldCallbacksWithoutCallingThem) {
  Run("first = 0; second = 0");
  controller_->RollDice({1, 2}, false, Function("function() first = first + 1 end"), nullptr, false, false,
                        0);
  // Started without a tick after the first roll, so that roll is still pending and its end
  // callback is dropped.
  controller_->RollDice({3, 4}, false, Function("function() second = second + 1 end"), nullptr, false, false,
                        0);
  ASSERT_TRUE(TickUntil([&] { return Number("second") > 0; }));
  // Runs on for another second, so that a late call of the first callback or a repeated call of
  // the second would be counted.
  TickFor(1);
  EXPECT_EQ(Number("first"), 0);
  EXPECT_EQ(Number("second"), 1);
}

TEST_F(DiceReplay, ALuaErrorInACallbackEndsTheReplayThere) {
  Record(0, 10, {3});
  controller_->_disappearTime = -1;
  Run("ended = 0");
  controller_->_normalCallback = Function("function() ended = ended + 1 end");
  ASSERT_EQ(Run("controller:SetCollisionCallback(function() error('bad touch') end)"), "");
  // Switched on so that the check below can tell that the normal ending, which turns the colliders
  // off, was not reached.
  Die(0)->SetColliderEnable(true);
  controller_->PlaySimAnim();
  TickFor(1);
  // The pose of step 3 is applied before its touch frames run, so the die stands at x = 3. Had the
  // replay gone on, it would be at 9.
  EXPECT_EQ(Die(0)->transform()->position().x, 3) << "no pose after the failing touch";
  EXPECT_EQ(Number("ended"), 0);
  EXPECT_TRUE(Die(0)->_collider->enabled());
  EXPECT_TRUE(console_.Contains("bad touch")) << "the engine logs the error";
}

TEST_F(DiceReplay, AReplayStartedAgainShowsTheWholeRoll) {
  Record(0, 10, {4});
  controller_->_disappearTime = -1;
  Replay();
  touches_.clear();
  // Playing does not use up the recording, and the counter starts from 0 again, so the second run
  // also takes 12 ticks.
  const std::vector<int> again = Replay();
  EXPECT_EQ(again.front(), 0);
  EXPECT_EQ(again.size(), 12u);
  EXPECT_EQ(touches_.size(), 1u) << "the touch runs again";
}

TEST_F(DiceReplay, AZeroFrameTotalStillEndsTheRoll) {
  Record(0, 10, {});
  // Ten frames times a speed of 0 gives a replay of no ticks. The ending must still run in full,
  // or a script waiting for its callback would wait forever.
  controller_->aniSpeed = 0;
  Die(0)->SetColliderEnable(true);
  Run("ended = 0");
  controller_->_normalCallback = Function("function() ended = ended + 1 end");
  controller_->PlaySimAnim();
  TickFor(0.1);
  EXPECT_EQ(Number("ended"), 1);
  EXPECT_FALSE(Die(0)->_collider->enabled());
}

TEST_F(DiceReplay, HideStopsPutsBackAndEndsLeavingTheColliders) {
  Record(0, 10, {});
  Die(0)->SetColliderEnable(true);
  Run("ended = 0");
  controller_->_normalCallback = Function("function() ended = ended + 1 end");
  controller_->PlaySimAnim();
  // The replay lasts 10 ticks, or 0.2 s, so after 0.1 s it is still under way when the script
  // hides the dice.
  TickFor(0.1);
  ASSERT_EQ(Run("controller:PlayDiceHideAnim()"), "");
  // The end callback comes from within the hide call itself, as no tick has run since.
  EXPECT_EQ(Number("ended"), 1);
  EXPECT_FALSE(controller_->_diceAnimCoroutine);
  EXPECT_EQ(Die(0)->transform()->position(), controller_->_spawnPoints[0]->transform()->position());
  // Unlike a replay that runs to its end, hiding does not switch the colliders off.
  EXPECT_TRUE(Die(0)->_collider->enabled());
  TickFor(1);
  EXPECT_EQ(Number("ended"), 1) << "released after its one call";
}

TEST_F(DiceReplay, ScriptsPlayFaceAnimationsAndReadTheSceneFields) {
  // Three animation names are given for a scene with two spawn points, and the surplus one must
  // not raise an error. The curve is read, changed and assigned back, so the result does not
  // depend on whether reading it gives a copy.
  ASSERT_EQ(Run("controller:DicePlayAnimation({'Dice_Anim_3', 'Dice_Anim_5', 'Dice_Anim_1'})\n"
                "controller.aniSpeed = 1.5\n"
                "controller.MinRandRotation = Vector3(-1, -2, -3)\n"
                "controller.specMesh = controller.baseMesh\n"
                "local curve = controller.aniCurve; curve:AddKey(0.5, 0.25); controller.aniCurve = curve\n"
                "sound = controller.collisionSoundPath\n"
                "points = controller.spawnPointsTrans.childCount\n"
                "templates = #controller.dicePrefabs"),
            "");
  EXPECT_TRUE(Die(0)->animator->GetCurrentAnimatorStateInfo(0).IsName("Dice_Anim_3"));
  EXPECT_TRUE(Die(1)->animator->GetCurrentAnimatorStateInfo(0).IsName("Dice_Anim_5"));
  EXPECT_EQ(controller_->aniSpeed, 1.5f);
  EXPECT_EQ(controller_->MinRandRotation, (Vector3{-1, -2, -3}));
  EXPECT_EQ(controller_->specMesh, controller_->baseMesh);
  // The straight curve set up by the fixture has two keys, and the script's key at 0.5 makes
  // three.
  EXPECT_EQ(controller_->aniCurve.keys().size(), 3u);
  EXPECT_EQ(Number("points"), 2);
  EXPECT_EQ(Number("templates"), 1);
  ASSERT_EQ(Run("controller:DicePlayAnimation({'Idle'})"), "");
  EXPECT_TRUE(Die(0)->animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_TRUE(Die(1)->animator->GetCurrentAnimatorStateInfo(0).IsName("Dice_Anim_5"))
      << "one name: die 0 only";
}

}  // namespace
}  // namespace dice_test
