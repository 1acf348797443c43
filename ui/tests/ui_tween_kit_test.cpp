// The tween shortcuts through real LuaJIT on the virtual clock: what each
// kind of shortcut reads and writes, the material sequence, the value
// drivers, the Bezier paths, the rotation and typing rules, a missing
// component as a Lua error, and destroyed or unsuitable objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fixtures/lua_chunk.h"
#include "kit_fixture.h"
#include "tween/tween.h"
#include "ui/tween.h"
#include "ui/zu_tween_kit.h"

namespace ZuFramework::UIKit {
namespace {

using engine::Vector3;

// Calls each tween shortcut from a Lua chunk, steps the engine's virtual clock in quarter-second
// frames, then compares the object's state or Lua globals with the expected end. Run returns the
// error text, empty on success, so the tests use it for both good and failing calls. SetUp has to
// start the Lua state before the first chunk, because the chunks build Vector3 values and use the
// K and L globals set there. TearDown clears the tween library while the engine and the Lua state
// still exist.
class TweenKit : public testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    state->Start();  // the binding's scripts: Vector3(...) and the like
    tween::Tween::Init();
    go = engine::GameObject::Create("Target");
    Expose("go", go);
    ASSERT_EQ(Run("K = ZuFramework.ZuTweenKit; L = Tween.Ease.Linear"), "");
  }
  void TearDown() override {
    tween::Tween::ResetForTests();
    KitTest::TearDown();
  }
  // Quarter-second frames; the first update of a tween shows its start.
  void Seconds(double s) {
    // Adding 0.5 before the cast rounds to the nearest frame: 0.75 gives 3.5, cut to 3. As the
    // first update only shows the start, a one-second tween needs five frames, and Seconds(1.5)
    // runs six.
    for (int i = 0; i < static_cast<int>(s * 4 + 0.5); ++i) Tick(0.25);
  }
  ui::RectTransform* Rect() { return ui::RectTransform::GetOrAdd(go); }

  fixtures::BindingScripts scripts;
  engine::ConsoleCapture console{false};
  engine::GameObject* go = nullptr;
};

TEST_F(TweenKit, SizeDeltaXKeepsTheHeightReadAtTheCall) {
  Rect()->SetSizeDelta({100, 50});
  ASSERT_EQ(Run("K.DOSizeDeltaX(go, 200, 1):SetEase(L)"), "");
  Seconds(0.75);
  // Changes the height while the tween runs and hands the width back as it stands. The next update
  // overwrites 80 with the 50 captured at the call, so the final size is (200, 50).
  Rect()->SetSizeDelta({Rect()->sizeDelta().x, 80});
  Seconds(1);
  EXPECT_EQ(Rect()->sizeDelta(), (engine::Vector2{200, 50}));
}

TEST_F(TweenKit, CanvasGroupFadeAddsOneGroupAndReusesIt) {
  ASSERT_EQ(Run("K.DOCanvasGroupFade(go, 0.5, 0.5)"), "");
  Seconds(1);
  ASSERT_EQ(go->GetComponents<ui::CanvasGroup>().size(), 1u);
  EXPECT_FLOAT_EQ(go->GetComponent<ui::CanvasGroup>()->alpha(), 0.5f);
  ASSERT_EQ(Run("K.DOCanvasGroupFade(go, 0, 0.5)"), "");
  Seconds(1);
  EXPECT_EQ(go->GetComponents<ui::CanvasGroup>().size(), 1u);
  EXPECT_FLOAT_EQ(go->GetComponent<ui::CanvasGroup>()->alpha(), 0);
}

TEST_F(TweenKit, MaterialFadeRunsOneTweenPerSharedMaterialTogether) {
  std::vector<engine::MaterialPtr> materials;
  for (const char* name : {"A", "B", "C"})
    materials.push_back(engine::Material::Create(name, {"_TintColor"}));
  go->AddComponent<engine::MeshRenderer>()->SetMaterials(materials);
  // Shares material B with a second renderer. Its alpha must fade as well, which shows that the
  // tween writes the shared material and not a copy made for one renderer.
  auto* other = engine::GameObject::Create("Other")->AddComponent<engine::MeshRenderer>();
  other->SetMaterials({materials[1]});
  ASSERT_EQ(Run("seq = K.DOMaterialFade(go, '_TintColor', 0.25, 1)"), "");
  state->PushGlobal("seq");
  // Reads the sequence from the top of the Lua stack while it is still there; the pop that follows
  // leaves the stack balanced.
  auto seq = lua::Get<std::shared_ptr<Sequence>>(state->L(), -1);
  lua_pop(state->L(), 1);
  ASSERT_TRUE(seq && seq->sequence());
  EXPECT_EQ(seq->sequence()->size(), 3u);
  EXPECT_EQ(Eval("seq:Duration(true)"), "1");  // all at 0: not one after the other
  Seconds(1.5);
  for (const auto& m : materials) EXPECT_FLOAT_EQ(m->GetColor("_TintColor").a, 0.25f) << m->name();
  EXPECT_FLOAT_EQ(other->material()->GetColor("_TintColor").a, 0.25f);
}

TEST_F(TweenKit, ValueDriversAndEasedValue) {
  ASSERT_EQ(Run(R"(
    seen = {}
    K.ValueTo(function(v) table.insert(seen, v) end, 0, 10, 1):SetEase(L)
    quiet = K.ValueTo(nil, 0, 10, 1)
    timer = 0
    K.NoneTo(0.5):OnComplete(function() timer = timer + 1 end)
  )"),
            "");
  // Six frames: the linear setter receives 0, 2.5, 5, 7.5 and 10 in the first five, and nothing in
  // the sixth, hence the count of 5 below.
  Seconds(1.5);
  EXPECT_EQ(Eval("seen[1]"), "0");
  EXPECT_EQ(Eval("seen[#seen]"), "10");
  EXPECT_EQ(Eval("#seen"), "5");
  // A finished tween may already have been killed, and a killed one no longer reports itself
  // complete, so either answer is accepted.
  EXPECT_EQ(Eval("quiet:IsComplete() or not quiet:IsPlaying()"), "true");
  EXPECT_EQ(Eval("timer"), "1");
  EXPECT_EQ(Eval("K.EasedValue(0, 10, 0.25, 1)"), "2.5");
}

TEST_F(TweenKit, AValueToSetterErrorIsLoggedAndKillsItsTween) {
  ASSERT_EQ(Run("calls = 0; bad = K.ValueTo(function(v) calls = calls + 1; error('boom') end, 0, 10, 1)"),
            "");
  // The setter fails on the first update, with the start value. Were the tween not killed, the
  // later frames would call it again and raise the count above 1.
  Seconds(1.5);
  EXPECT_EQ(Eval("calls"), "1");
  EXPECT_TRUE(console.Contains("boom"));
  EXPECT_EQ(Eval("bad:IsPlaying()"), "false");
}

TEST_F(TweenKit, BezierShortcutsFollowTheCurveOrSitAtTheOrigin) {
  go->transform()->SetPosition({7, 7, 7});
  ASSERT_EQ(Run("K.DOBezier(go, {Vector3(0,0,0), Vector3(1,2,0), Vector3(2,0,0)}, 1)"), "");
  Seconds(1.5);
  EXPECT_EQ(go->transform()->position(), (Vector3{2, 0, 0}));

  go->transform()->SetPosition({7, 7, 7});
  // Two points are too few for this curve. The object goes to the origin from the first update on,
  // and reaches neither of the points nor stays at (7, 7, 7).
  ASSERT_EQ(Run("K.DOBezier(go, {Vector3(1,1,1), Vector3(2,2,2)}, 1)"), "");
  for (int i = 0; i < 5; ++i) {
    Tick(0.25);
    EXPECT_EQ(go->transform()->position(), (Vector3{0, 0, 0})) << i;
  }
}

TEST_F(TweenKit, AHostCallersPointsAreSharedWithTheTween) {
  auto points = std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}});
  auto t = ZuTweenKit::DOLocalBezier(go, points, 1);
  Seconds(0.5);
  (*points)[2] = {8, 0, 0};  // the path changes under the running tween
  points.reset();            // the tween keeps the array alive
  // With the two frames above this makes six, enough to finish. Ending at x = 8 and not 2 shows
  // that the points are read while the tween runs, not copied at the call.
  Seconds(1);
  EXPECT_EQ(go->transform()->localPosition(), (Vector3{8, 0, 0}));
}

TEST_F(TweenKit, AnchorBezierOnAPlainTransformFailsAtItsFirstUpdate) {
  // Creating the tween succeeds, so Run returns an empty string; the type of the transform is
  // examined at the update.
  ASSERT_EQ(Run("t = K.DOAnchorBezier(go, {Vector3(0,0,0), Vector3(1,2,0), Vector3(2,0,0)}, 1)"), "");
  Tick(0.25);
  EXPECT_TRUE(console.Contains("DOAnchorBezier: the transform is not a RectTransform"));
  EXPECT_EQ(Eval("t:IsPlaying()"), "false");
}

TEST_F(TweenKit, RotatePathAndTextFollowTheLibrarysRules) {
  go->transform()->SetLocalEulerAngles({0, 0, 350});
  ASSERT_EQ(Run("K.DORotate(go, Vector3(0, 0, 10), 1):SetEase(L)"), "");
  Seconds(0.75);  // half way
  // The short way from 350 to 10 is 20 degrees through 360, so the middle is 360, which fmod folds
  // to 0. The long way round would be at 180 here.
  EXPECT_NEAR(std::fmod(go->transform()->localEulerAngles().z + 360, 360), 0, 1e-3);
  Seconds(0.5);
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 10, 1e-3);

  auto* path = engine::GameObject::Create("Walker");
  Expose("walker", path);
  ASSERT_EQ(Run("K.DOPath(walker, {Vector3(1, 0, 0), Vector3(1, 1, 0)}, 1)"), "");
  Seconds(1.5);
  EXPECT_EQ(path->transform()->position(), (Vector3{1, 1, 0}));

  auto* label = engine::GameObject::Create("Label")->AddComponent<ui::Text>();
  Expose("label", label->gameObject());
  // Five visible syllables of three UTF-8 bytes each. The tags do not count towards the length,
  // and half of five is cut down to two.
  const std::string korean = "<b>안녕</b>하세요";
  ASSERT_EQ(Run("K.DOText(label, '" + korean + "', 1):SetEase(L)"), "");
  Seconds(0.75);                            // half way
  EXPECT_EQ(label->text(), "<b>안녕</b>");  // 2 of 5 code points, the closing tag whole
  Seconds(1);
  EXPECT_EQ(label->text(), korean);
}

TEST_F(TweenKit, AMissingComponentIsALuaErrorAndStartsNothing) {
  const int before = tween::Tween::ActiveCount();
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"K.DOFade(go, 0, 1)", "DOFade: no Graphic"},
      {"K.DOAnchorPos(go, Vector2(1, 1), 1)", "DOAnchorPos: no RectTransform"},
      {"K.DOText(go, 'x', 1)", "DOText: no Text"},
      {"K.DOFillAmount(go, 1, 1)", "DOFillAmount: no Image"},
      {"K.DOPreferredSize(go, Vector2(1, 1), 1, false)", "DOPreferredSize: no LayoutElement"},
      {"K.DONormalizedPos(go, Vector2(1, 1), 1, false)", "DONormalizedPos: no ScrollRect"},
      {"K.DOMaterialFade(go, '_Color', 0, 1)", "DOMaterialFade: no Renderer"},
  };
  for (const auto& c : cases) {
    // A call that succeeds gives an empty string, in which the message is not found. The Run in
    // the streamed text is evaluated on failure alone, so a passing case makes its call once.
    EXPECT_NE(Run(c.call).find(c.message), std::string::npos) << c.call << ": " << Run(c.call);
  }
  EXPECT_EQ(tween::Tween::ActiveCount(), before);
}

TEST_F(TweenKit, AnObjectDestroyedMidTweenIsLeftUnwritten) {
  auto* image = go->AddComponent<ui::Image>();
  ASSERT_EQ(Run("t = K.DOFillAmount(go, 0, 1); m = K.DOMove(go, Vector3(5, 5, 5), 1)"), "");
  // Two frames leave both tweens part way, one writing to a component and the other to the
  // transform, before their object goes.
  Seconds(0.5);
  engine::Destroy(go);
  Seconds(1);
  EXPECT_EQ(Eval("t:IsPlaying()"), "false");
  EXPECT_EQ(Eval("m:IsPlaying()"), "false");
  EXPECT_FALSE(console.Contains("Exception"));
  (void)image;
}

}  // namespace
}  // namespace ZuFramework::UIKit
