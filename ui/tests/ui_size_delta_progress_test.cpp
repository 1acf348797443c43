// SizeDeltaProgress on the virtual clock with real Lua: the value, size,
// duration and axis rules as one table, the callback called once at the
// tween's end and released uncalled when a new value kills the tween, its
// errors passed on, and the equal default sizes giving a finite value.
#include "ui/size_delta_progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/console.h"
#include "kit_fixture.h"

namespace ZuFramework::UIKit {
namespace {

using engine::GameObject;
using engine::Vector2;
using Axis = SizeDeltaProgress::Axis;

class SizeDeltaProgressTest : public testing::KitTest {
 protected:
  // A bar of 40 x 20 with sizes 10 (smallest positive value) to 110 (1).
  SizeDeltaProgress* NewBar(Axis axis, float minSize = 10, float maxSize = 110) {
    bar = ui::RectTransform::Of(scene->Element("bar", {0, 0, 40, 20}));
    GameObject* holder = GameObject::Create("progress");
    holder->SetActive(false);  // fields are set before it wakes, as a scene sets them
    auto* progress = holder->AddComponent<SizeDeltaProgress>();
    progress->_axis = axis;
    progress->_target = bar;
    progress->_minSize = minSize;
    progress->_maxSize = maxSize;
    holder->SetActive(true);
    Expose("bar", progress);
    return progress;
  }
  void Run60(double seconds) {
    scene->engine.RunFrames(static_cast<int>(std::ceil(seconds * 60)) + 2, 1.0 / 60);
  }

  ui::RectTransform* bar = nullptr;
};

TEST_F(SizeDeltaProgressTest, ValueSizeDurationAndAxisRules) {
  struct Case {
    const char* name;
    Axis axis;
    float start;  // set at once first
    float value;
    bool playAnim;
    float duration;  // returned
    float dest;      // GetDestValue
    float size;      // on the axis once settled
  };
  const Case cases[] = {
      {"zero is size 0, not the minimum", Axis::Horizontal, 0.5f, 0, false, 0, 0, 0},
      {"below zero", Axis::Horizontal, 0.5f, -3, false, 0, 0, 0},
      {"two stores one, the maximum", Axis::Horizontal, 0.5f, 2, false, 0, 1, 110},
      {"a change under two units at once", Axis::Horizontal, 0.5f, 0.51f, true, 0, 0.51f, 61},
      {"half the range animated", Axis::Horizontal, 0.2f, 0.7f, true, 0.1f + 0.5f * 0.9f, 0.7f, 80},
      {"the whole range animated", Axis::Horizontal, 0, 1, true, 1, 1, 110},
      {"the vertical axis", Axis::Vertical, 0.9f, 0.4f, true, 0.1f + 0.5f * 0.9f, 0.4f, 50},
  };
  for (const Case& c : cases) {
    SizeDeltaProgress* progress = NewBar(c.axis);
    const Vector2 other = bar->sizeDelta();
    EXPECT_FLOAT_EQ(c.axis == Axis::Horizontal ? other.x : other.y, 0) << c.name << ": size 0 at wake";
    progress->SetValue(c.start, false);
    EXPECT_FLOAT_EQ(progress->SetValue(c.value, c.playAnim), c.duration) << c.name;
    EXPECT_FLOAT_EQ(progress->GetDestValue(), c.dest) << c.name;
    Run60(c.duration);
    const Vector2 size = bar->sizeDelta();
    EXPECT_FLOAT_EQ(c.axis == Axis::Horizontal ? size.x : size.y, c.size) << c.name;
    EXPECT_FLOAT_EQ(c.axis == Axis::Horizontal ? size.y : size.x,
                    c.axis == Axis::Horizontal ? other.y : other.x)
        << c.name << ": the other axis keeps its size";
    const float shown = c.size == 0 ? 0 : c.dest;
    EXPECT_NEAR(progress->GetValue(), shown, 1e-5) << c.name;
    engine::DestroyImmediate(progress->gameObject());
    engine::DestroyImmediate(bar->gameObject());
  }
}

TEST_F(SizeDeltaProgressTest, TheCallbackRunsOnceAtTheEndAndAKilledTweensIsReleasedUncalled) {
  NewBar(Axis::Horizontal);
  ASSERT_EQ(Run(R"(
    ended = 0
    duration = bar:SetValue(1, true, function() ended = ended + 1 end)
  )"),
            "");
  EXPECT_EQ(Eval("duration"), "1");
  scene->engine.RunFrames(30, 1.0 / 60);
  EXPECT_EQ(Eval("ended"), "0");
  Run60(0.5);
  EXPECT_EQ(Eval("ended"), "1");
  Run60(1);
  EXPECT_EQ(Eval("ended"), "1");

  // A new value kills the running tween: its callback is released, never called.
  ASSERT_EQ(Run("function first() ended = ended + 10 end"), "");
  lua::LuaFunctionPtr first = state->GetFunction("first");
  auto* progress = scene->engine.Find("progress")->GetComponent<SizeDeltaProgress>();
  EXPECT_GT(progress->SetValue(0, true, first), 0);
  EXPECT_FALSE(first->IsReleased());
  ASSERT_EQ(Run("bar:SetValue(0.5, true)"), "");
  EXPECT_TRUE(first->IsReleased());
  Run60(2);
  EXPECT_EQ(Eval("ended"), "1");
  EXPECT_FLOAT_EQ(bar->sizeDelta().x, 60);
}

TEST_F(SizeDeltaProgressTest, CallbackErrorsPassOnAndTheCallbackIsReleasedAnyway) {
  NewBar(Axis::Horizontal);
  ASSERT_EQ(Run("function failing() error('bar broke') end"), "");
  lua::LuaFunctionPtr failing = state->GetFunction("failing");
  auto* progress = scene->engine.Find("progress")->GetComponent<SizeDeltaProgress>();
  // At once: the error reaches the caller (here the script).
  EXPECT_NE(Run("bar:SetValue(0.5, false, failing)").find("bar broke"), std::string::npos);
  EXPECT_FLOAT_EQ(bar->sizeDelta().x, 60);
  // At the tween's end: the tween library's dispatch catches and logs it; the bar still arrives.
  engine::ConsoleCapture console(false);
  EXPECT_GT(progress->SetValue(1, true, failing), 0);
  Run60(1);
  EXPECT_TRUE(console.Contains("bar broke"));
  EXPECT_TRUE(failing->IsReleased());
  EXPECT_FLOAT_EQ(bar->sizeDelta().x, 110);
  EXPECT_EQ(Run("bar:SetValue(0.2)"), "");
}

TEST_F(SizeDeltaProgressTest, EqualDefaultSizesGiveTheLastValueNotNaN) {
  NewBar(Axis::Horizontal, 0, 0);
  EXPECT_EQ(Eval("bar:GetValue()"), "0");
  EXPECT_EQ(Eval("bar:SetValue(0.25)"), "0");
  EXPECT_EQ(Eval("bar:GetValue()"), "0.25");
  EXPECT_EQ(Eval("bar:GetDestValue()"), "0.25");
  EXPECT_EQ(Eval("bar.maxSize"), "0");
  ASSERT_EQ(Run("bar.maxSize = 100"), "");
  EXPECT_EQ(Eval("bar.target == nil"), "false");
  EXPECT_EQ(Eval("math.abs(bar:SetValue(0.5) - 0.55) < 1e-6"), "true");  // a range now: from size 0 to 50
  // Without a target nothing happens.
  auto* lone = GameObject::Create("lone")->AddComponent<SizeDeltaProgress>();
  EXPECT_EQ(lone->SetValue(0.5f), 0);
  EXPECT_EQ(lone->GetValue(), 0);
}

}  // namespace
}  // namespace ZuFramework::UIKit
