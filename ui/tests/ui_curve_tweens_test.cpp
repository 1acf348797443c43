// The curve tweens: the Bezier point tables, BezierTweener and
// NormalizedTweener driven from real LuaJIT on the virtual clock (invalid
// points, one completion per motion, By, overshooting curves, a missing
// curve), and the authoring helpers (the controller's scrub and play, the
// editor's copy to its template).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "fixtures/lua_chunk.h"
#include "kit_fixture.h"
#include "tween/tween.h"
#include "ui/bezier.h"
#include "ui/bezier_tweener.h"
#include "ui/normalized_tweener.h"

namespace ZuFramework::UIKit {
namespace {

using engine::Vector3;

// ---- Bezier points

std::vector<Vector3> Distinct(std::size_t count) {
  // Three points give x 1, 2, 3, y 0, 1, 4 and z 0, -1, -2. No two points are equal and x is never
  // 0, so an end point cannot be mistaken for another one or for the zero result of a refused
  // count.
  std::vector<Vector3> points;
  for (std::size_t i = 0; i < count; ++i) points.push_back({float(i + 1), float(i * i), -float(i)});
  return points;
}

TEST(BezierPoint, EndsClampAndWeights) {
  for (std::size_t n = 3; n <= 6; ++n) {
    const auto p = Distinct(n);
    for (float t : {-1.0f, 0.0f}) EXPECT_EQ(Bezier::GetPoint(p, t), p.front()) << n << " at " << t;
    for (float t : {1.0f, 2.0f}) EXPECT_EQ(Bezier::GetPoint(p, t), p.back()) << n << " at " << t;
  }
  // The weights at 0.5 are 1/4, 1/2 and 1/4: x = 0.5 * 1 + 0.25 * 2 = 1 and y = 0.5 * 2 = 1.
  EXPECT_EQ(Bezier::GetPoint({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, 0.5f), (Vector3{1, 1, 0}));

  // Six points at 0.5: each point's weight read through a unit x on it alone.
  const float weights[] = {1, 5, 10, 10, 5, 1};
  // At 0.5 each term is a binomial coefficient of 5 times 1/32, so the third point weighs 10/32 =
  // 0.3125. The six weights add up to 32/32.
  for (int k = 0; k < 6; ++k) {
    std::vector<Vector3> p(6, Vector3{0, 0, 0});
    p[k] = {1, 0, 0};
    EXPECT_FLOAT_EQ(Bezier::GetPoint(p, 0.5f).x, weights[k] / 32) << k;
  }

  // Counts outside 3 to 6 give zero for every progress, the ends included, instead of the first or
  // last point.
  for (std::size_t n : {0u, 2u, 7u}) {
    for (float t : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(Bezier::GetPoint(Distinct(n), t), (Vector3{0, 0, 0})) << n;
  }
}

// ---- Components from Lua

class CurveTweens : public testing::KitTest {
 protected:
  // The script state is started so that chunks can build Vector3 values, and the tween library is
  // set up once the scene's engine exists.
  void SetUp() override {
    KitTest::SetUp();
    state->Start();  // the binding's scripts: Vector3(...) and the like
    tween::Tween::Init();
    go = engine::GameObject::Create("Mover");
    Expose("go", go);
    ASSERT_EQ(Run("calls = 0; function count() calls = calls + 1 end"), "");
  }
  void TearDown() override {
    // Running tweens are dropped while the scene and the Lua functions they may refer to still
    // exist.
    tween::Tween::ResetForTests();
    KitTest::TearDown();
  }
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest whole number of quarter-second ticks: 0.75 s gives 3.5, cut
    // to 3.
    for (int i = 0; i < static_cast<int>(s * 4 + 0.5); ++i) Tick(0.25);
  }
  Vector3 Position() const { return go->transform()->position(); }

  fixtures::BindingScripts scripts;
  engine::ConsoleCapture console{false};
  engine::GameObject* go = nullptr;
};

// Assigning points is not checked, only starting a motion is. A refused To returns nil and logs,
// but leaves the motion already running, which reads the points anew on each update.
TEST_F(CurveTweens, BezierTweenerRefusesBadPointsAndLetsTheRunningMotionGoOn) {
  auto* bt = go->AddComponent<BezierTweener>();
  bt->_tweenType = BezierTweener::TweenType::Postion;
  Expose("bt", bt);
  ASSERT_EQ(Run("first = bt:To({Vector3(0,0,0), Vector3(1,2,0), Vector3(2,0,0)}, 1, 0)"), "");
  ASSERT_EQ(Run("bt:SetPoints({Vector3(0,0,0), Vector3(1,2,0), Vector3(2,0,0)})"), "");
  ASSERT_EQ(Run("first = bt:To(1, 0)"), "");
  EXPECT_EQ(Eval("first ~= nil"), "true");
  EXPECT_EQ(Eval("bt.tweenType"), "3");
  EXPECT_EQ(Eval("#bt.points"), "3");
  EXPECT_EQ(Eval("ZuFramework.Bezier.GetPoint(bt.points, 0.5).y"), "1");
  EXPECT_EQ(Eval("ZuFramework.Bezier.GetPoint(Vector3(0,0,0), Vector3(1,2,0), Vector3(2,0,0), 0.5).x"), "1");
  Seconds(0.5);
  const Vector3 half = Position();
  // Seven points are one more than the allowed six.
  std::string points7 = "{";
  for (int i = 0; i < 7; ++i) points7 += "Vector3(9,9,9),";
  points7 += "}";
  ASSERT_EQ(Run("bt.points = " + points7 + "; bad = bt:To(1, 0)"), "");
  EXPECT_EQ(Eval("bad"), "nil");
  bool logged = false;
  for (const auto& line : capture->texts()) {
    logged |=
        line.find("[BezierTweener] Points can't be null, and it's length must be in the range [3, 6]") !=
        std::string::npos;
  }
  EXPECT_TRUE(logged);
  EXPECT_EQ(Position(), half);  // nothing moved by the refused call
  // The running motion still reads the points: seven of them give zero now.
  Seconds(0.75);
  EXPECT_EQ(Position(), (Vector3{0, 0, 0}));
}

TEST_F(CurveTweens, TwoToCallsCompleteOnceAndReleaseTheFunction) {
  auto* bt = go->AddComponent<BezierTweener>();
  bt->_tweenType = BezierTweener::TweenType::LocalPostion;
  Expose("bt", bt);
  ASSERT_EQ(Run(R"(
    bt:OnComplete(count)
    local pts = {Vector3(0,0,0), Vector3(1,2,0), Vector3(4,0,0)}
    bt:To(pts, 1, 0)
    bt:To(pts, 1, 0.5)
  )"),
            "");
  // A second reference, kept to see that the function was released after the component has let go
  // of it.
  const lua::LuaFunctionPtr held = bt->_onComplete;
  ASSERT_TRUE(held);
  // Longer than the 0.5 s delay and the 1 s motion of the second call together. The first motion,
  // replaced by the second, must not add a completion of its own.
  Seconds(3);
  EXPECT_EQ(Eval("calls"), "1");
  EXPECT_TRUE(held->IsReleased());
  EXPECT_EQ(bt->_onComplete, nullptr);
  EXPECT_EQ(bt->_tween, nullptr);
  EXPECT_EQ(go->transform()->localPosition(), (Vector3{4, 0, 0}));
}

// By takes its argument as the start and the position it finds as the end, so x goes from 0 to 5
// and z from 0 to 10.
TEST_F(CurveTweens, NormalizedTweenerByAndOvershoot) {
  auto* nt = go->AddComponent<NormalizedTweener>();
  nt->_tweenType = NormalizedTweener::TweenType::LocalPostion;
  nt->_curveX = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0, 1, 1));
  nt->_curveY = nt->_curveX;
  // 1.2 at half time: the axis goes 20 % beyond its end.
  nt->_curveZ = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0, 0.5f, 1.2f));
  go->transform()->SetLocalPosition({5, 0, 10});
  Expose("nt", nt);
  int hostEnds = 0;
  nt->OnCompleteCS([&] { ++hostEnds; });
  ASSERT_EQ(Run("nt:OnComplete(count); tw = nt:By(Vector3(0, 0, 0), 1, 0)"), "");
  EXPECT_EQ(Eval("tw ~= nil"), "true");
  Tick(0.25);  // the tween's first update: progress 0
  EXPECT_EQ(go->transform()->localPosition(), (Vector3{0, 0, 0}));
  Seconds(0.5);
  EXPECT_NEAR(go->transform()->localPosition().x, 2.5f, 1e-5);
  // The curve value is not clamped to 1: 0 + 10 * 1.2 = 12.
  EXPECT_NEAR(go->transform()->localPosition().z, 12.0f, 1e-4);
  Seconds(0.5);
  EXPECT_NEAR(go->transform()->localPosition().x, 5.0f, 1e-5);
  EXPECT_EQ(hostEnds, 1);
  EXPECT_EQ(Eval("calls"), "1");
}

TEST_F(CurveTweens, EachKindDrivesItsValueAndAnchoredNeedsARectTransform) {
  using T = NormalizedTweener::TweenType;
  // A kind, whether it needs a rect transform, and how to read back the value it drives.
  struct Case {
    T type;
    bool rect;
    Vector3 (*read)(engine::GameObject&);
  };
  const Case cases[] = {
      {T::LocalPostion, false, [](engine::GameObject& g) { return g.transform()->localPosition(); }},
      {T::Postion, false, [](engine::GameObject& g) { return g.transform()->position(); }},
      {T::Rotation, false, [](engine::GameObject& g) { return g.transform()->localEulerAngles(); }},
      {T::AnchoredPos, true,
       [](engine::GameObject& g) {
         const auto p = ui::RectTransform::GetOrAdd(&g)->anchoredPosition();
         return Vector3{p.x, p.y, 0};
       }},
      {static_cast<T>(9), true,  // any other number: anchored
       [](engine::GameObject& g) {
         const auto p = ui::RectTransform::GetOrAdd(&g)->anchoredPosition();
         return Vector3{p.x, p.y, 0};
       }},
  };
  auto linear = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0, 1, 1));
  for (const auto& c : cases) {
    auto* object = engine::GameObject::Create("Kind");
    object->transform()->SetParent(go->transform());
    // The parent is moved off the origin so that local and world positions differ; a kind that
    // wrote the wrong one of the two would miss its expected value.
    go->transform()->SetPosition({1, 1, 1});
    if (c.rect) ui::RectTransform::GetOrAdd(object);
    auto* nt = object->AddComponent<NormalizedTweener>();
    nt->_tweenType = c.type;
    nt->_curveX = nt->_curveY = nt->_curveZ = linear;
    nt->To({10, 20, 30}, 1, 0);
    // Longer than the 1 s motion, because the tween's first update is still at progress 0 and uses
    // up one tick.
    Seconds(1.5);
    // An anchored position has only x and y, so its z reads 0.
    EXPECT_EQ(c.read(*object), (Vector3{10, 20, c.rect ? 0.0f : 30})) << static_cast<int>(c.type);
  }
  // The anchored kind without a rectangle transform reads zero and writes nothing.
  auto* plain = engine::GameObject::Create("Plain");
  plain->transform()->SetLocalPosition({4, 4, 4});
  auto* nt = plain->AddComponent<NormalizedTweener>();
  nt->_curveX = nt->_curveY = nt->_curveZ = linear;
  nt->By({10, 20, 30}, 1, 0);
  // By stores the value it finds as the end, and without a rect transform that is zero.
  EXPECT_EQ(nt->_endValue, (Vector3{0, 0, 0}));
  Seconds(1.5);
  EXPECT_EQ(plain->transform()->localPosition(), (Vector3{4, 4, 4}));
}

// The X curve is set, so the gap is met only at Y. The tween then stops, and neither the host's
// nor the scripts' end function runs.
TEST_F(CurveTweens, AMissingCurveIsLoggedAndNothingCompletes) {
  auto* nt = go->AddComponent<NormalizedTweener>();
  nt->_tweenType = NormalizedTweener::TweenType::Postion;
  nt->_curveX = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0, 1, 1));
  Expose("nt", nt);
  int hostEnds = 0;
  nt->OnCompleteCS([&] { ++hostEnds; });
  ASSERT_EQ(Run("nt:OnComplete(count); nt:To(Vector3(3, 3, 3), 1, 0)"), "");
  Seconds(2);
  EXPECT_TRUE(console.Contains("_curveY is not set"));
  EXPECT_EQ(hostEnds, 0);
  EXPECT_EQ(Eval("calls"), "0");
  // The tweener still refers to its tween here, but that tween no longer runs.
  EXPECT_FALSE(nt->_tween->IsActive());
}

TEST_F(CurveTweens, ControllerScrubsAndPlaysEveryEditorInactiveOnesToo) {
  auto linear = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0, 1, 1));
  auto* child = engine::GameObject::Create("Child");
  child->transform()->SetParent(go->transform());
  child->SetActive(false);
  auto* editor = child->AddComponent<NormalizedTweenerEditor>();
  editor->tweenType = NormalizedTweenerEditor::TweenType::LocalPostion;
  editor->curveX = editor->curveY = linear;
  editor->startValue = {0, 0};
  editor->endValue = {10, 20};
  auto* controller = go->AddComponent<NormalizedTweenerController>();
  // The controller found the editor although its object is inactive.
  ASSERT_EQ(controller->_editors.size(), 1u);

  controller->time = 0.5f;
  Tick(0.25);
  // Half way on a linear curve: half of 10 and half of 20, with z left at 0.
  EXPECT_EQ(child->transform()->localPosition(), (Vector3{5, 10, 0}));

  controller->timeScale = 2;
  Tick(0.25);
  EXPECT_EQ(scene->engine.timeScale(), 2);

  // Play reaches the editor's switch; the editor plays once it is active.
  controller->play = true;
  Tick(0.25);
  // The controller passes its switch on and clears its own. The editor's stays set, because an
  // inactive object gets no updates that could act on it.
  EXPECT_TRUE(editor->play);
  EXPECT_FALSE(controller->play);
  child->SetActive(true);
  Seconds(1);  // at time scale 2: the 0.5 s motion is over
  EXPECT_FALSE(editor->play);
  EXPECT_EQ(child->transform()->localPosition(), (Vector3{10, 20, 0}));
  EXPECT_EQ(editor->_tween, nullptr);
}

// The unlinked editor is destroyed last, so if it wrongly copied its values, its duration of 7
// would replace the linked one's 2 in the template.
TEST_F(CurveTweens, OnlyALinkedEditorCopiesItsValuesOnDestruction) {
  auto* templ = engine::GameObject::Create("Template")->AddComponent<NormalizedTweenerEditor>();
  auto* linked = engine::GameObject::Create("Linked")->AddComponent<NormalizedTweenerEditor>();
  auto* unlinked = engine::GameObject::Create("Unlinked")->AddComponent<NormalizedTweenerEditor>();
  linked->_prefabScript = templ;
  linked->duration = 2;
  linked->endValue = {3, 4};
  unlinked->duration = 7;
  // Destroyed within the call, so the copy can be checked without running a frame.
  engine::DestroyImmediate(linked->gameObject());
  engine::DestroyImmediate(unlinked->gameObject());
  EXPECT_EQ(templ->duration, 2);
  EXPECT_EQ(templ->endValue, (engine::Vector2{3, 4}));
}

}  // namespace
}  // namespace ZuFramework::UIKit
