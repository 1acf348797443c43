// The dice-board scene's camera rig: pans from one finger through the touch
// library, its bounds, the over-UI test, the follow at each fixed step and
// the return tween, on the virtual clock.
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "scene/camera_controller.h"
#include "scene/tests/dice_board_fixture.h"

namespace dice_board_test {
namespace {

using Zuvanti::Pgame::CameraController;

class CameraControllerTest : public DiceBoardTest {
 protected:
  void SetUp() override {
    entry_ = Load();
    rig_ = entry_->cameraController.Get();
    start_ = rig_->transform()->position();
  }
  engine::Vector3 Rig() const { return rig_->transform()->position(); }

  GameEntry* entry_ = nullptr;
  CameraController* rig_ = nullptr;
  engine::Vector3 start_;
};

TEST_F(CameraControllerTest, StartTakesTheOffsetAndTheZoom) {
  EXPECT_EQ(rig_->offset, (engine::Vector3{0, -18, 4}));  // the piece at the origin, the rig at (0, 18, -4)
  EXPECT_EQ(rig_->TheCamera->fieldOfView(), rig_->Zoom);
}

TEST_F(CameraControllerTest, ADragMovesTheRigAgainstTheFingerByDeltaTimesFrameTimeTimesMoveSpeed) {
  touch::TouchDriver finger(*engine_);
  finger.Down({300, 1500});
  EXPECT_EQ(Rig(), start_);  // no movement in the frame it went down
  finger.MoveTo({400, 1500});
  EXPECT_FLOAT_EQ(rig_->fMoveDeltaX, -(100 * 0.02f * 0.8f));
  EXPECT_FLOAT_EQ(Rig().x, start_.x - 1.6f);
  EXPECT_FLOAT_EQ(Rig().z, start_.z);
  finger.MoveTo({400, 1550});
  EXPECT_FLOAT_EQ(Rig().x, start_.x - 1.6f);
  EXPECT_FLOAT_EQ(Rig().z, start_.z - 0.8f);
  EXPECT_EQ(Rig().y, start_.y);
  finger.Up();
}

TEST_F(CameraControllerTest, EachAxisStopsAtItsBoundWhileTheOtherStillMoves) {
  struct Case {
    engine::Vector2 to;
    float x, z;
  } cases[] = {
      {{300 + 1000, 1500 + 100}, rig_->MinMoveX, -4 - 1.6f},  // x clamped to its minimum
      {{300 - 100, 1500 - 1000}, 1.6f, rig_->MaxMoveZ},       // z clamped to its maximum
  };
  for (const auto& c : cases) {
    rig_->transform()->SetPosition(start_);
    touch::TouchDriver finger(*engine_);
    finger.Down({300, 1500});
    finger.MoveTo(c.to);
    EXPECT_FLOAT_EQ(Rig().x, c.x);
    EXPECT_FLOAT_EQ(Rig().z, c.z);
    finger.Up();
  }
}

TEST_F(CameraControllerTest, FingersOverTheUserInterfaceDoNotPan) {
  // A panel of the interface at (800, 1600) .. (1000, 1800).
  engine::GameObject* panel = engine::GameObject::Create("Panel");
  panel->transform()->SetParent(engine::GameObject::Find("Canvas")->transform(), false);
  auto* rt = ui::RectTransform::GetOrAdd(panel);
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({200, 200});
  rt->SetAnchoredPosition({800, 1600});
  panel->AddComponent<ui::Image>();

  touch::TouchDriver finger(*engine_);
  touch::TouchDriver second(*engine_, 1);
  finger.Down({300, 1500});
  second.Down({900, 1700});
  finger.MoveTo({400, 1500});
  EXPECT_EQ(Rig(), start_);
  second.Up();
  finger.MoveTo({500, 1500});  // the other finger is gone: the pan goes on
  EXPECT_FLOAT_EQ(Rig().x, start_.x - 1.6f);
  finger.MoveTo({900, 1700});  // now this finger is over the panel
  EXPECT_FLOAT_EQ(Rig().x, start_.x - 1.6f);
  finger.MoveTo({600, 1500});  // and off it again
  EXPECT_FLOAT_EQ(Rig().x, start_.x - 1.6f - 0.02f * 0.8f * -300);
  finger.Up();
}

TEST_F(CameraControllerTest, TheFollowCoversTenPercentPerStepOfTwoHundredthsAndJumpsAtTwoTenths) {
  engine::Transform* piece = rig_->Target.Get();
  piece->SetPosition({0, 0, 10});  // the goal: z = 10 - 4
  engine_->Tick(0.02);
  EXPECT_EQ(Rig(), start_);  // not jumping: no follow
  entry_->isJumping = true;
  engine_->Tick(0.02);
  EXPECT_FLOAT_EQ(Rig().z, -4 + (6 - -4) * 0.1f);
  EXPECT_EQ(Rig().y, start_.y);
  engine_->Tick(0.02);
  EXPECT_FLOAT_EQ(Rig().z, -3 + (6 - -3) * 0.1f);
  piece->SetPosition({3, 0, 20});
  engine_->SetFixedDeltaTime(0.2);
  engine_->Tick(0.2);
  EXPECT_FLOAT_EQ(Rig().x, 3);
  EXPECT_FLOAT_EQ(Rig().z, 16);
  EXPECT_EQ(Rig().y, start_.y);
}

TEST_F(CameraControllerTest, RecoverReturnsAboveThePieceInEightTenthsAndThenCallsBack) {
  struct Case {
    bool withCallback;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    rig_->transform()->SetPosition({5, 18, -9});
    int calls = 0;
    std::function<void()> callBack;
    if (c.withCallback) callBack = [&calls] { ++calls; };
    rig_->Recover(callBack);
    Advance(0.7);
    EXPECT_GT(Rig().x, 0.01f);
    EXPECT_EQ(calls, 0);
    Advance(0.2);
    EXPECT_NEAR(Rig().x, 0, 1e-4);
    EXPECT_FLOAT_EQ(Rig().z, -4);
    EXPECT_FLOAT_EQ(Rig().y, 18);
    EXPECT_EQ(calls, c.withCallback ? 1 : 0);
    EXPECT_EQ(tween::Tween::ActiveCount(), 0);
  }
}

}  // namespace
}  // namespace dice_board_test
