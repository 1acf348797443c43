// Rolls on real Bullet through the scripts' table form and the real binding:
// the wanted faces end on top, floor touches are recorded, the returned time
// counts the simulated steps; the 10-second cut-off, empty and short value
// lists, the swap and the special mesh, a delayed throw, refused values, and
// bit-identical recordings from the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collider.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/rigidbody.h"
#include "scene/dice_scene_content.h"
#include "scene/tests/dice_roll_fixture.h"

namespace dice_test {
namespace {

using engine::Vector3;
using ZuFramework::DicePhysicAnim;
using ZuFramework::DicePhysicAnimFrameSmoke;
using ZuFramework::DicePhysicAnimFrameTransform;

// Counts the frames that hold a pose. A recording keeps poses and floor touches in one list, so
// the size of frames would count more than the simulated steps; the cast picks out the one pose
// recorded per step.
int Poses(const DicePhysicAnim& anim) {
  int n = 0;
  for (const auto& frame : anim.frames)
    n += dynamic_cast<DicePhysicAnimFrameTransform*>(frame.get()) != nullptr;
  return n;
}
// The counterpart of Poses for the same mixed list: a die that touched the floor three times gives
// 3, however many steps were simulated.
int Touches(const DicePhysicAnim& anim) {
  int n = 0;
  for (const auto& frame : anim.frames) n += dynamic_cast<DicePhysicAnimFrameSmoke*>(frame.get()) != nullptr;
  return n;
}
// The world y of the visual body's half-axis of that face.
float FaceUp(const DiceSceneController& c, const DiceController& die, int face) {
  // The face's axis is a unit vector, so its y after rotation is the cosine of its angle to world
  // up: 1 is exactly on top, 0 is sideways, -1 is underneath. The tests' limit of 0.99 allows a
  // tilt of about 8 degrees.
  return (die.diceBody->rotation() * AxisVector(c.ConvertNumToAxis(face))).y;
}

// The fixture keeps its counters in Lua globals, which outlive a single roll. A test that rolls
// more than once has to set ended back to 0 before it waits for the next replay.
class DiceRoll : public DiceSceneTest {
 protected:
  // Scene() already runs the frame that makes the dice, so the list can be checked here. The
  // callbacks must exist as globals before the first roll, because the roll chunks name them.
  void SetUp() override {
    controller_ = Scene();
    ASSERT_EQ(controller_->_diceControllerList.size(), 2u);
    SetGlobal("controller", controller_);
    ASSERT_EQ(Run("ended = 0; dusts = 0\n"
                  "function onEnd() ended = ended + 1 end\n"
                  "function onDust() dusts = dusts + 1 end"),
              "");
  }
  // Rolls from the script; the dice stay where they land.
  float RollFromLua(const std::string& values, const std::string& rand = "true") {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
    // float. After a Lua error the global seconds is not assigned, so the number read below is not
    // this roll's.
    EXPECT_EQ(Run("seconds = controller:LuaRollDiceNew(" + values + ", " + rand +
                  ", onEnd, onDust, false, false, -1)"),
              "");
    // A float widened to Lua's double and narrowed again is unchanged, which is why callers can
    // compare the time with EXPECT_EQ.
    return static_cast<float>(Number("seconds"));
  }
  bool ReplayEnded() {
    // 1500 steps of 0.02 s are 30 s, three times the longest recording of 500 steps at an aniSpeed
    // of 1. If ended is still above 0 from an earlier roll, this returns true without a tick.
    return TickUntil([&] { return Number("ended") > 0; }, 1500);
  }
  DiceController* Die(int i) { return controller_->_diceControllerList[i].Get(); }

  DiceSceneController* controller_ = nullptr;
};

TEST_F(DiceRoll, TheWantedFacesEndOnTopAfterTheReplay) {
  const std::pair<int, int> pairs[] = {{1, 6}, {2, 5}, {3, 4}, {6, 6}};
  const float dt = 0.02f;
  for (auto [first, second] : pairs) {
    SCOPED_TRACE(testing::Message() << first << ", " << second);
    // Without this, the second pair would find the first pair's count, and the faces would be
    // checked before its replay had run.
    Run("ended = 0");
    const float seconds = RollFromLua("{" + std::to_string(first) + ", " + std::to_string(second) + "}");
    ASSERT_EQ(controller_->_dicePhysicAnims.size(), 2u);
    const int steps = Poses(controller_->_dicePhysicAnims[0]);
    EXPECT_LT(steps, 500) << "the dice came to rest";
    // Exact equality holds only if the product is formed in the same order, since float
    // multiplication rounds at each step. With 150 steps and an aniSpeed of 1 it is 0.02 * 150 = 3
    // s.
    EXPECT_EQ(seconds, dt * static_cast<float>(steps) * controller_->aniSpeed);
    for (const auto& anim : controller_->_dicePhysicAnims)
      EXPECT_GE(Touches(anim), 1) << "each die met the floor";
    ASSERT_TRUE(ReplayEnded());
    EXPECT_EQ(Number("ended"), 1);
    EXPECT_GT(FaceUp(*controller_, *Die(0), first), 0.99f);
    EXPECT_GT(FaceUp(*controller_, *Die(1), second), 0.99f);
    EXPECT_FALSE(Die(0)->_collider->enabled()) << "colliders are off at the end";
  }
  // Unlike ended, dusts is not reset in the loop, so it adds up over the four pairs.
  EXPECT_EQ(Number("dusts"), 4) << "one dust callback per roll";
  EXPECT_FALSE(engine::Physics::autoSimulation());
}

TEST_F(DiceRoll, AtTheCutOffTheLastShownPoseDecidesTheFace) {
  // The second die waits longer than the simulation runs: the roll ends after
  // 500 steps with it resting unthrown, face up as wanted.
  controller_->_spawnPoints[1]->delay = 20;
  const float seconds = RollFromLua("{2, 3}");
  // The first die's recording also runs to the cut-off: the simulation goes on for all dice until
  // the last one is done, and here the second is still waiting for its 20 s delay.
  EXPECT_EQ(Poses(controller_->_dicePhysicAnims[0]), 500);
  EXPECT_EQ(seconds, 0.02f * 500.0f * 1.0f);
  ASSERT_TRUE(ReplayEnded());
  EXPECT_GT(FaceUp(*controller_, *Die(0), 2), 0.99f);
  EXPECT_GT(FaceUp(*controller_, *Die(1), 3), 0.99f);
}

TEST_F(DiceRoll, ADieStillTumblingAtTheCutOffShowsTheWantedFaceHighest) {
  // Without gravity a spinning die never rests; it turns a large angle per
  // step, so the pose after the last step is not the one the replay ends on.
  controller_->gravityY = 0;
  for (int i = 0; i < 2; ++i) {
    // The limit has to be above the spin wanted here. At 200 radians per second a die may turn up
    // to 4 radians in one step of 0.02 s, so two neighbouring poses can show quite different
    // faces.
    Die(i)->rig->SetMaxAngularVelocity(200);
    controller_->_spawnPoints[i]->throwForce = 10;
    controller_->_spawnPoints[i]->angular = {1, 0, 0};  // Y and Z take turns on top
    controller_->_spawnPoints[i]->angularForce = 150;
  }
  RollFromLua("{1, 4}", "false");
  ASSERT_EQ(Poses(controller_->_dicePhysicAnims[0]), 500);
  ASSERT_TRUE(ReplayEnded());
  for (auto [die, face] : {std::pair{Die(0), 1}, std::pair{Die(1), 4}}) {
    // A die stopped in mid-spin may stand on an edge, so no fixed limit such as 0.99 applies. The
    // wanted face only has to be at least as high as each of the six; the 1e-5 absorbs rounding
    // when two faces are level.
    const float wanted = FaceUp(*controller_, *die, face);
    for (int other = 1; other <= 6; ++other)
      EXPECT_GE(wanted, FaceUp(*controller_, *die, other) - 1e-5f) << "face " << face << " against " << other;
  }
}

TEST_F(DiceRoll, AnEmptyListSimulatesOneStepAndEndsAtTheReplayStart) {
  const float seconds = RollFromLua("{}");
  EXPECT_EQ(seconds, 0.02f * controller_->aniSpeed);
  EXPECT_TRUE(controller_->_dicePhysicAnims.empty());
  // Together with the next ticks this brackets the callback: not yet after 0.1 s, but there after
  // six more steps of 0.02 s, that is 0.22 s after the roll.
  engine_->Tick(0.1);
  EXPECT_EQ(Number("ended"), 0);
  TickFor(0.12);
  EXPECT_EQ(Number("ended"), 1);
  EXPECT_TRUE(Die(0)->_collider->enabled()) << "the end came before the colliders were switched off";
}

TEST_F(DiceRoll, ExtraValuesAreIgnoredAndMissingOnesLeaveTheirDiceOut) {
  RollFromLua("{1, 2, 3}");
  EXPECT_EQ(controller_->_dicePhysicAnims.size(), 2u);
  ASSERT_TRUE(ReplayEnded());

  // The second roll needs its own count, as the first replay has left ended at 1.
  Run("ended = 0");
  RollFromLua("{5}");
  // The list has one recording per value used, not per die, so an index into it is a die's index
  // only because values are handed out from the first die on.
  ASSERT_EQ(controller_->_dicePhysicAnims.size(), 1u);
  EXPECT_TRUE(Die(1)->_collider->enabled()) << "unfrozen during the roll";
  // The die without a value is in the simulation with its collider on, yet must not have moved
  // from its spawn point, neither now nor after the replay.
  EXPECT_EQ(Die(1)->transform()->position(), controller_->_spawnPoints[1]->transform()->position());
  ASSERT_TRUE(ReplayEnded());
  EXPECT_FALSE(Die(1)->_collider->enabled()) << "frozen again at the end";
  EXPECT_EQ(Die(1)->transform()->position(), controller_->_spawnPoints[1]->transform()->position());
  EXPECT_GT(FaceUp(*controller_, *Die(0), 5), 0.99f);
}

TEST_F(DiceRoll, TheSwapMovesTheSpecialMeshAndStays) {
  // The rows depend on each other, as the controller keeps the swap from one roll to the next. Row
  // three brings the special mesh to die 0 and row four swaps back, but shows no special mesh;
  // only row five proves that the points have returned. Reordering the rows changes the expected
  // names.
  struct Case {
    bool isSpec, exchange;
    const char* die0Mesh;
    const char* die1Mesh;
  };
  // Each exchange swaps the points again, so the flag alternates between them.
  const Case cases[] = {{false, false, "DiceBase", "DiceBase"},
                        {true, false, "DiceBase", "DiceSpecial"},
                        {true, true, "DiceSpecial", "DiceBase"},
                        {false, true, "DiceBase", "DiceBase"},
                        {true, false, "DiceBase", "DiceSpecial"}};
  // Reads the mesh from the collider on the rigid body, so the test covers the shape that is
  // simulated.
  auto meshOf = [&](int i) {
    return Die(i)->rig->gameObject()->GetComponent<engine::MeshCollider>()->sharedMesh()->name();
  };
  // Copied before the first roll, since the swaps move the points themselves.
  const Vector3 point0 = controller_->_spawnPoints[0]->transform()->position();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "isSpec " << c.isSpec << ", exchange " << c.exchange);
    ASSERT_EQ(Run(std::string("controller:LuaRollDiceNew({1, 2}, false, nil, nil, ") +
                  (c.isSpec ? "true" : "false") + ", " + (c.exchange ? "true" : "false") + ", 0)"),
              "");
    EXPECT_EQ(meshOf(0), c.die0Mesh);
    EXPECT_EQ(meshOf(1), c.die1Mesh);
  }
  // Two exchanges: the points are back, each keeping its own x.
  EXPECT_EQ(controller_->_spawnPoints[0]->transform()->position().x, point0.x);
  EXPECT_TRUE(controller_->_spawnPoints[1]->canChangeMesh);
}

TEST_F(DiceRoll, ADelayedDieFallsFirstAndIsThrownLater) {
  // 0.5 s are 25 steps of 0.02 s. Step 20 (0.4 s) is therefore still before the throw and step 60
  // (1.2 s) well after it.
  controller_->_spawnPoints[0]->delay = 0.5f;
  RollFromLua("{1, 2}", "false");
  const auto& frames = controller_->_dicePhysicAnims[0].frames;
  // Both the index and the type must match, because a floor touch can carry the same index as a
  // pose. The reference points into the recording, so it is good only until the next roll replaces
  // that.
  auto pose = [&](int step) -> const DicePhysicAnimFrameTransform& {
    for (const auto& f : frames)
      if (f->index == step)
        if (auto* p = dynamic_cast<DicePhysicAnimFrameTransform*>(f.get())) return *p;
    // Ends the test with a message when the step was not recorded, where there is no pose to refer
    // to.
    throw std::logic_error("no pose");
  };
  EXPECT_LT(pose(20).position.y, pose(0).position.y) << "falls under gravity before the throw";
  EXPECT_FLOAT_EQ(pose(20).position.z, pose(0).position.z) << "not thrown yet";
  EXPECT_GT(pose(60).position.z, pose(20).position.z + 0.5f) << "thrown along the point's forward axis";
}

TEST_F(DiceRoll, ValuesThatAreNotWholeNumbersAreRefused) {
  // {1, '2.5'} has a good first value, so it shows that the whole list is checked before anything
  // is recorded.
  const char* refused[] = {"{2.5}", "{'x'}", "{1, '2.5'}", "{true}", "{'7a'}", "{''}"};
  for (const char* values : refused) {
    const std::string error =
        Run(std::string("controller:LuaRollDiceNew(") + values + ", true, onEnd, nil, false, false, 0)");
    EXPECT_NE(error.find("is not a whole number"), std::string::npos) << values << ": " << error;
    EXPECT_TRUE(controller_->_dicePhysicAnims.empty()) << values;
    EXPECT_FALSE(controller_->IsInvoking("PlaySimAnim")) << values << ": nothing was rolled";
  }
  // A whole number reads "3", as text or as 3.0; blanks and a sign are allowed.
  ASSERT_EQ(Run("controller:LuaRollDice({'3', 4.0}, onEnd, nil, false, false)"), "");
  EXPECT_EQ(controller_->_dicePhysicAnims[0].wantToBeAxisType, DiceAxisType::NegativeX);
  EXPECT_EQ(controller_->_dicePhysicAnims[1].wantToBeAxisType, DiceAxisType::PositiveX);
  // ParseFaceValue checks the form, not the range: -1 passes although no die has that face. Two
  // signs are refused, and a number too large for an int gives invalid_argument as well, not
  // out_of_range.
  EXPECT_EQ(DiceSceneController::ParseFaceValue(" +6 "), 6);
  EXPECT_EQ(DiceSceneController::ParseFaceValue("-1"), -1);
  EXPECT_THROW(DiceSceneController::ParseFaceValue("+-1"), std::invalid_argument);
  EXPECT_THROW(DiceSceneController::ParseFaceValue("99999999999"), std::invalid_argument);
}

// A recording as plain numbers, to compare runs bit for bit.
std::vector<float> RecordedRoll(std::uint64_t seed) {
  // Deriving locally makes it possible to build the fixture by hand, twice in one test. The using
  // line opens the protected Scene(), and TestBody must be defined because it is pure virtual in
  // testing::Test.
  struct Run : DiceSceneTest {
    using DiceSceneTest::Scene;
    void TestBody() override {}
  } run;
  DiceSceneController* controller = run.Scene();
  // Seeded after Scene(), which replaces the fixture's own seed, so the roll starts from this seed
  // whatever was drawn while the scene was built.
  engine::Random::InitState(seed);
  controller->RollDice({3, 5}, true, nullptr, nullptr, false, false, 0);
  std::vector<float> out;
  for (const auto& anim : controller->_dicePhysicAnims) {
    for (const auto& frame : anim.frames) {
      // The index goes in for touches too, so two runs that differ only in the step of a floor
      // contact compare as different.
      out.push_back(static_cast<float>(frame->index));
      if (auto* p = dynamic_cast<DicePhysicAnimFrameTransform*>(frame.get()))
        out.insert(out.end(), {p->position.x, p->position.y, p->position.z, p->rotation.x, p->rotation.y,
                               p->rotation.z, p->rotation.w});
    }
    out.push_back(static_cast<float>(anim.lastAxisType));
  }
  return out;
}

TEST(DiceRollRepeat, TheSameSeedGivesBitIdenticalRecordings) {
  const std::vector<float> first = RecordedRoll(7);
  // Each call builds and destroys its own engine and scene, so equal results cannot come from
  // state left by the first run.
  EXPECT_EQ(RecordedRoll(7), first);
  EXPECT_NE(RecordedRoll(8), first) << "another seed tilts the throws differently";
}

}  // namespace
}  // namespace dice_test
