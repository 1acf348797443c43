// Animation curves (Hermite between keys, the wrap modes outside them, steps)
// and the seedable random source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/random.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;

TEST(Curves, ValuesBetweenAndOutsideTheKeys) {
  AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 1);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Leaves the first key rising with slope 2, arrives flat: 0.125 * 2 + 0.5 * 1 at the middle.
  AnimationCurve shaped({Keyframe{0, 0, 0, 2}, Keyframe{1, 1, 0, 0}});
  AnimationCurve threeKeys(
      {Keyframe{2, 10, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{1, 4, 0, 0}});  // sorted here
  struct Case {
    const AnimationCurve* curve;
    float time, value;
  } cases[] = {
      {&linear, 0.25f, 0.25f}, {&linear, 1, 1},          {&linear, -1, 0},       {&linear, 3, 1},
      {&ease, 0.5f, 0.5f},     {&ease, 0.25f, 0.15625f}, {&shaped, 0.5f, 0.75f}, {&shaped, 1, 1},
      {&threeKeys, 1, 4},      {&threeKeys, 1.5f, 7},    {&threeKeys, 0.5f, 2},  {&threeKeys, 5, 10},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.time), c.value, 1e-5f) << c.time;

  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  EXPECT_EQ(AnimationCurve({Keyframe{3, 7, 0, 0}}).Evaluate(-10), 7);
  EXPECT_EQ(linear.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Curves, WrapModesRepeatOrMirrorTheKeyedSpan) {
  AnimationCurve curve = AnimationCurve::Linear(0, 0, 2, 1);
  curve.SetPreWrapMode(WrapMode::Loop);
  curve.SetPostWrapMode(WrapMode::PingPong);
  struct Case {
    float time, value;
  } cases[] = {{-0.5f, 0.75f}, {-2, 0}, {2.5f, 0.75f}, {4.5f, 0.25f}, {1, 0.5f}};
  for (const auto& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f) << c.time;
  curve.SetPostWrapMode(WrapMode::Loop);
  EXPECT_NEAR(curve.Evaluate(2.5f), 0.25f, 1e-5f);
  curve.SetPostWrapMode(WrapMode::ClampForever);
  EXPECT_NEAR(curve.Evaluate(9), 1, 1e-5f);
}

TEST(Curves, InfiniteTangentsStepAndKeysStaySorted) {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve stepped({Keyframe{0, 1, 0, inf}, Keyframe{1, 5, 0, 0}});
  EXPECT_EQ(stepped.Evaluate(0.99f), 1);
  EXPECT_EQ(stepped.Evaluate(1), 5);

  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(1, 10), 0);
  EXPECT_EQ(curve.AddKey(0, 0), 0);
  EXPECT_EQ(curve.AddKey(0.5f, 5), 1);
  EXPECT_EQ(curve.AddKey(0.5f, 6), -1);  // a key of that time exists
  EXPECT_EQ(curve.length(), 3u);
  EXPECT_EQ(curve.keys()[1].value, 5);
  curve.RemoveKey(1);
  EXPECT_THROW(curve.RemoveKey(2), std::out_of_range);
}

TEST(RandomSource, TheSameSeedGivesTheSameNumbers) {
  engine::RandomSource a(1234), b(1234), other(4321);
  std::vector<float> first, second, third;
  for (int i = 0; i < 20; ++i) {
    first.push_back(a.Range(-5.0f, 5.0f));
    second.push_back(b.Range(-5.0f, 5.0f));
    third.push_back(other.Range(-5.0f, 5.0f));
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);

  engine::Random::InitState(99);
  int x = engine::Random::RangeInt(0, 1000000);
  float y = engine::Random::value();
  engine::Random::InitState(99);
  EXPECT_EQ(engine::Random::RangeInt(0, 1000000), x);
  EXPECT_EQ(engine::Random::value(), y);
}

TEST(RandomSource, RangesIncludeBothEnds) {
  engine::RandomSource r(7);
  std::set<int> faces;
  for (int i = 0; i < 2000; ++i) {
    int face = r.RangeInt(1, 6);
    ASSERT_GE(face, 1);
    ASSERT_LE(face, 6);
    faces.insert(face);
    float f = r.Range(-5.0f, 5.0f);
    ASSERT_GE(f, -5.0f);
    ASSERT_LE(f, 5.0f);
  }
  EXPECT_EQ(faces.size(), 6u);  // 1 and 6 both come up
  EXPECT_EQ(r.RangeInt(3, 3), 3);
  int swapped = r.RangeInt(9, 0);
  EXPECT_GE(swapped, 0);
  EXPECT_LE(swapped, 9);
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
  // The full span of int is reachable without overflow.
  int wide = r.RangeInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  (void)wide;
}

}  // namespace
