// The property tweens on the engine's virtual clock: rotation modes, the path
// through its nodes, text typing by code point with tags kept whole, the
// error for a missing object, and a destroyed object left unwritten.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "tween/property_tweens.h"
#include "tween/tween.h"

namespace {

using engine::Vector3;
using tween::Ease;
using tween::RotateMode;
using tween::Tween;
namespace props = tween::props;

class PropertyTweenTest : public ::testing::Test {
 protected:
  void SetUp() override { Tween::Init(); }
  void TearDown() override { Tween::ResetForTests(); }
  void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) engine_.Tick(dt);
  }

  engine::ConsoleCapture console_{false};
  engine::Engine engine_{engine::EngineOptions().WithVirtualClock(true)};
  engine::GameObject* go_ = engine::GameObject::Create("Target");
};

TEST_F(PropertyTweenTest, RotateModesTurnAsTheirNamesSay) {
  struct Case {
    RotateMode mode;
    float start, end;
    float half;  // z at half time
    float last;  // z read back at the end, in [0, 360)
  };
  const Case cases[] = {
      {RotateMode::Fast, 350, 10, 0, 10},             // the short way: +20 through 0
      {RotateMode::FastBeyond360, 0, 540, 270, 180},  // the whole turn and a half
      {RotateMode::LocalAxisAdd, 30, 90, 75, 120},    // added to the start
      {RotateMode::WorldAxisAdd, 30, 90, 75, 120},
  };
  for (const auto& c : cases) {
    go_->transform()->SetLocalEulerAngles({0, 0, c.start});
    auto t = props::Rotate(go_->transform(), {0, 0, c.end}, 1.0f, c.mode);
    t->SetEase(Ease::Linear);
    Frames(1);  // starts at 0
    Frames(2);
    EXPECT_NEAR(std::fmod(go_->transform()->localEulerAngles().z - c.half + 720, 360), 0, 1e-3)
        << static_cast<int>(c.mode);
    Frames(2);
    EXPECT_NEAR(go_->transform()->localEulerAngles().z, c.last, 1e-3) << static_cast<int>(c.mode);
  }
}

TEST_F(PropertyTweenTest, PathPassesThroughEveryNodeAtConstantSpeed) {
  go_->transform()->SetPosition({0, 0, 0});
  // Three equal legs: constant speed puts the nodes near a third and two thirds.
  auto t = props::Path(go_->transform(), {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3.0f);
  t->SetEase(Ease::Linear);
  Frames(1);
  std::vector<Vector3> seen;
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    seen.push_back(go_->transform()->position());
  }
  auto near = [&](Vector3 p) {
    for (const auto& s : seen) {
      if (Vector3::Distance(s, p) < 0.08f) return true;
    }
    return false;
  };
  EXPECT_TRUE(near({1, 0, 0}));
  EXPECT_TRUE(near({1, 1, 0}));
  EXPECT_EQ(seen.back(), (Vector3{0, 1, 0}));
}

TEST(TextTyping, CountsCodePointsAndKeepsTagsWhole) {
  const std::string text = "<b>안녕</b>하세요";
  EXPECT_EQ(props::TextLength(text, true), 5u);
  EXPECT_EQ(props::TextPrefix(text, 0, true), "<b>");
  EXPECT_EQ(props::TextPrefix(text, 1, true), "<b>안");
  EXPECT_EQ(props::TextPrefix(text, 2, true), "<b>안녕</b>");
  EXPECT_EQ(props::TextPrefix(text, 5, true), text);
  EXPECT_EQ(props::TextLength(text, false), 12u);  // without rich text the tags are letters
}

TEST_F(PropertyTweenTest, TypeTextEndsOnTheWholeTextNeverSplittingATag) {
  auto* label = go_->AddComponent<ui::Text>();
  const std::string end = "<color=red>안녕</color>하세요";
  auto t = props::TypeText(label, end, 1.0f);
  t->SetEase(Ease::Linear);
  for (int i = 0; i < 12; ++i) {
    Frames(1, 0.1);
    const std::string& shown = label->text();
    // A tag is there whole or not at all: no '<' without its '>'.
    EXPECT_EQ(shown.find('<', shown.rfind('>') == std::string::npos ? 0 : shown.rfind('>')),
              std::string::npos)
        << shown;
  }
  EXPECT_EQ(label->text(), end);
}

TEST_F(PropertyTweenTest, AMissingObjectIsAnErrorAndStartsNothing) {
  const int before = Tween::ActiveCount();
  try {
    props::Fade(static_cast<ui::CanvasGroup*>(nullptr), 0, 1, "DOCanvasGroupFade");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "DOCanvasGroupFade: no CanvasGroup");
  }
  EXPECT_EQ(Tween::ActiveCount(), before);
}

TEST_F(PropertyTweenTest, ADestroyedObjectIsLeftUnwrittenAndItsTweenKilled) {
  auto* group = go_->AddComponent<ui::CanvasGroup>();
  auto t = props::Fade(group, 0, 1);
  bool killed = false;
  t->OnKill([&] { killed = true; });
  Frames(2);
  engine::Destroy(go_);  // at the end of the next frame
  Frames(2);
  EXPECT_TRUE(killed);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(console_.lines().empty());
}

TEST_F(PropertyTweenTest, ADestroyedObjectInASequenceIsSkipped) {
  auto* group = go_->AddComponent<ui::CanvasGroup>();
  auto* other = engine::GameObject::Create("Other")->AddComponent<ui::CanvasGroup>();
  auto sequence = Tween::Sequence();
  sequence->Insert(0, props::Fade(group, 0, 1));
  sequence->Insert(0, props::Fade(other, 0, 1));
  Frames(2);
  engine::Destroy(go_);
  Frames(6);
  EXPECT_FLOAT_EQ(other->alpha(), 0);  // the rest of the sequence runs on
  EXPECT_FALSE(sequence->IsActive());
  EXPECT_TRUE(console_.lines().empty());
}

}  // namespace
