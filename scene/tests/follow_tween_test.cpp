// The follow tween on the virtual clock at 60 frames a second, driven from
// Lua: arrival at the moment set by the start whatever the target does, one
// callback with the follower, nothing after arrival, no restart for motion
// under 1e-5, one task for two starts, and a start before SetParam.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "scene/tests/effects_fixture.h"
#include "scene/tween_move_dynamic.h"

namespace ZuFramework {
namespace {

using engine::Vector3;

// Runs a function once, in its next Update: scripts start follows from
// inside a frame.
struct InUpdate : engine::Component {
  std::function<void()> fn;
  void Update() override {
    if (!fn) return;
    auto f = std::move(fn);
    fn = nullptr;
    f();
  }
};

class FollowTween : public testing::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    target = engine::GameObject::Create("Target");
    follower = engine::GameObject::Create("Follower");
    mover = engine::GameObject::Create("Mover")->AddComponent<TweenMoveDynamic>();
    runner = mover->gameObject()->AddComponent<InUpdate>();
    target->transform()->SetPosition({100, 0, 0});
    Expose("target", target->transform());
    Expose("follower", follower->transform());
    Expose("mover", mover);
    ASSERT_EQ(Run(R"(
      calls, arrivedAt, arrivedWith = 0, -1, nil
      function onArrive(t) calls = calls + 1; arrivedAt = Engine.Time.frameCount; arrivedWith = t end
      mover:SetParam(target, follower, 0.5, Vector3(0, 10, 0))
    )"),
              "");
  }
  int Calls() { return std::stoi(Eval("calls")); }
  // Starts the follow inside the next frame; returns that frame's number.
  int StartInFrame() {
    int frame = -1;
    runner->fn = [&] {
      frame = std::stoi(Eval("Engine.Time.frameCount"));
      EXPECT_EQ(Run("calls = 0; mover:StartTweenMove(onArrive)"), "");
    };
    Tick();
    return frame;
  }

  engine::GameObject* target = nullptr;
  engine::GameObject* follower = nullptr;
  TweenMoveDynamic* mover = nullptr;
  InUpdate* runner = nullptr;
};

TEST_F(FollowTween, AStillTargetGivesOneTweenAndOneCallbackWithTheFollower) {
  ASSERT_EQ(Run("mover:StartTweenMove(onArrive)"), "");
  tween::TweenPtr first = mover->currentMoveTween;
  ASSERT_NE(first, nullptr);
  Frames(20);
  EXPECT_EQ(mover->currentMoveTween, first);  // never restarted
  Frames(20);
  EXPECT_EQ(Calls(), 1);
  EXPECT_EQ(Eval("arrivedWith == follower"), "true");
  EXPECT_EQ(follower->transform()->position(), (Vector3{100, 10, 0}));
  EXPECT_EQ(mover->currentMoveTween, nullptr);
  EXPECT_FALSE(mover->moveCor.IsRunning());
}

TEST_F(FollowTween, AMovingTargetIsReachedAtTheMomentSetByTheStart) {
  // The same start with a still target sets the arrival frame: the duration in frames.
  const int stillStart = StartInFrame();
  Frames(40);
  ASSERT_EQ(Calls(), 1);
  EXPECT_EQ(std::stoi(Eval("arrivedAt")) - stillStart, 30);

  follower->transform()->SetPosition({0, 0, 0});
  const int startFrame = StartInFrame();
  tween::TweenPtr previous = mover->currentMoveTween;
  int restarts = 0;
  for (int i = 0; i < 14; ++i) {  // with the start's frame, a quarter second: half the duration
    target->transform()->SetPosition(target->transform()->position() + Vector3{4, -2, 0});
    Tick();
    if (mover->currentMoveTween != previous) ++restarts;
    previous = mover->currentMoveTween;
  }
  EXPECT_EQ(restarts, 14);  // a new move every frame the target moved
  Frames(25);
  ASSERT_EQ(Calls(), 1);
  // Both runs take as many frames from their start to the arrival.
  EXPECT_EQ(std::stoi(Eval("arrivedAt")) - startFrame, 30);
  EXPECT_EQ(follower->transform()->position(), target->transform()->position() + Vector3(0, 10, 0));

  // After the arrival the follow has ended: moving the target changes nothing.
  const Vector3 arrived = follower->transform()->position();
  target->transform()->SetPosition({-50, 0, 0});
  Frames(30);
  EXPECT_EQ(follower->transform()->position(), arrived);
  EXPECT_EQ(Calls(), 1);
}

TEST_F(FollowTween, MotionUnderTheThresholdRestartsNothing) {
  ASSERT_EQ(Run("mover:StartTweenMove(onArrive)"), "");
  tween::TweenPtr first = mover->currentMoveTween;
  target->transform()->SetPosition({100.000005f, 0, 0});  // 5e-6 away
  Frames(3);
  EXPECT_EQ(mover->currentMoveTween, first);
  target->transform()->SetPosition({100.01f, 0, 0});
  Frames(1);
  EXPECT_NE(mover->currentMoveTween, first);
}

TEST_F(FollowTween, TwoStartsRunOneTaskAndCallTheSecondFunction) {
  const int before = RegistryFunctions();
  ASSERT_EQ(Run(R"(
    firstCalls = 0
    mover:StartTweenMove(function() firstCalls = firstCalls + 1 end)
    mover:StartTweenMove(onArrive)
  )"),
            "");
  Frames(40);
  EXPECT_EQ(Eval("firstCalls"), "0");
  EXPECT_EQ(Calls(), 1);
  Run("collectgarbage()");
  EXPECT_EQ(RegistryFunctions(), before + 1);  // the replaced function was released
}

TEST_F(FollowTween, AStartBeforeSetParamIsAnErrorInTheScript) {
  auto* fresh = engine::GameObject::Create("Fresh")->AddComponent<TweenMoveDynamic>();
  Expose("fresh", fresh);
  EXPECT_NE(Run("fresh:StartTweenMove(onArrive)").find("call SetParam first"), std::string::npos);
  EXPECT_FALSE(fresh->moveCor.IsRunning());
  Frames(2);  // the frame goes on
}

}  // namespace
}  // namespace ZuFramework
