// The engine's math against known values: Euler angles in the engine's
// convention (degrees, Z then X then Y) and back, the three rotation senses,
// look rotations, spherical interpolation, the inverse of a pose matrix,
// vectors, colours and the scalar helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/color.h"
#include "engine/mathf.h"
#include "engine/matrix4x4.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector.h"

namespace {

using engine::Color;
using engine::Mathf;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same rotation (q and -q are one rotation).
void ExpectSameRotation(Quaternion actual, Quaternion expected, float tolerance = 1e-4f) {
  // Flips the actual value when it lies on the opposite side. An Euler that first wrapped 370
  // degrees to 10 would return every sign reversed from the expected table, and this lets both
  // results pass.
  float sign = Quaternion::Dot(actual, expected) < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(actual.x * sign, expected.x, tolerance);
  EXPECT_NEAR(actual.y * sign, expected.y, tolerance);
  EXPECT_NEAR(actual.z * sign, expected.z, tolerance);
  EXPECT_NEAR(actual.w * sign, expected.w, tolerance);
}

TEST(Math, EulerAnglesMakeTheExpectedQuaternions) {
  // Expected values composed independently as AngleAxis(y) * AngleAxis(x) * AngleAxis(z).
  struct Case {
    // Angles are in degrees and the quaternion is written x, y, z, w. A quarter turn shows
    // 0.707107 twice because both the sine and the cosine of the half angle, 45 degrees, have that
    // value.
    Vector3 euler;
    Quaternion expected;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0, 1}},
      {{90, 0, 0}, {0.707107f, 0, 0, 0.707107f}},
      {{0, 90, 0}, {0, 0.707107f, 0, 0.707107f}},
      {{0, 0, 90}, {0, 0, 0.707107f, 0.707107f}},
      {{30, 45, 60}, {0.391904f, 0.200562f, 0.360423f, 0.822363f}},
      {{10, 370, -10}, {-0.078926f, -0.094061f, 0.094061f, -0.987965f}},
      {{-45, 120, 200}, {0.821174f, 0.049498f, 0.397373f, -0.406594f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
    ExpectSameRotation(Quaternion::Euler(c.euler), c.expected);
  }
  // The order: Z first, then X, then Y.
  Quaternion composed = Quaternion::AngleAxis(45, Vector3::up()) *
                        Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(60, Vector3::forward());
  ExpectSameRotation(Quaternion::Euler(30, 45, 60), composed);
  // Traced by hand: Z by 60 gives (0.5, 0.866, 0), X by 30 gives (0.5, 0.75, 0.433), and Y by 45
  // gives (0.660, 0.75, -0.047). Another order of the turns would end elsewhere.
  ExpectNear(Quaternion::Euler(30, 45, 60) * Vector3::right(), {0.65974f, 0.75f, -0.047367f});
  // Z leaves forward alone, X by 30 tips it to (0, -0.5, 0.866), and Y by 45 splits the 0.866
  // evenly between X and Z.
  ExpectNear(Quaternion::Euler(30, 45, 60) * Vector3::forward(), {0.612372f, -0.5f, 0.612372f});
}

TEST(Math, PositiveAnglesTurnInTheEngineSenses) {
  // +Y towards +Z about X, +Z towards +X about Y, +X towards +Y about Z.
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::up(), Vector3::forward());
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
  // AngleAxis must turn the same way as Euler, since the expected values above are composed from
  // it.
  ExpectNear(Quaternion::AngleAxis(90, Vector3::right()) * Vector3::up(), Vector3::forward());
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{-90, 0, 0}, {270, 0, 0}},
      {{0, -30, 0}, {0, 330, 0}},
      {{0, 0, 735}, {0, 0, 15}},
      {{10, 370, -10}, {10, 10, 350}},
      {{30, 45, 60}, {30, 45, 60}},
      {{0, 180, 0}, {0, 180, 0}},
      // Straight up: Y and Z turn about one axis; Z reads 0 and Y takes the difference.
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
      // An X beyond 90 reads back as the equivalent angles.
      {{120, 0, 0}, {60, 180, 180}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
    Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    for (float angle : {e.x, e.y, e.z}) {
      // The range is half open: 0 is allowed and 360 is not, so each angle has one way to be
      // written.
      EXPECT_GE(angle, 0.0f);
      EXPECT_LT(angle, 360.0f);
    }
    // Measured in degrees, with a tolerance twenty times the default of ExpectNear.
    ExpectNear(e, c.out, 2e-3f);
    // Several cases read back as different numbers, so the rotation itself is compared too. With X
    // at 90, Y becomes 30 - 20 = 10; with X at -90 the two turns add up, 30 + 20 = 50.
    ExpectSameRotation(Quaternion::Euler(e), Quaternion::Euler(c.in));
  }
  // A rotation a hair below a full turn never reads back as 360.
  Vector3 almost = Quaternion::Euler(0, -1e-6f, 0).eulerAngles();
  // Simply adding 360 to such a small negative angle would round to exactly 360, because floats
  // just below 360 are about 0.00003 apart.
  EXPECT_LT(almost.y, 360.0f);
}

TEST(Math, LookRotationFacesForwardWithUpInPlace) {
  struct Case {
    // Neither vector has to be of unit length or at right angles to the other: the cases include a
    // forward of length 5 and one tilted 45 degrees against up.
    Vector3 forward, up;
    Vector3 euler;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}, {0, 0, 0}},    {{1, 0, 0}, {0, 1, 0}, {0, 90, 0}},
      {{0, 0, -1}, {0, 1, 0}, {0, 180, 0}}, {{0, -1, 1}, {0, 1, 0}, {45, 0, 0}},
      {{0, 0, 5}, {1, 0, 0}, {0, 0, 270}},  // up turned onto +X: -90 about Z
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forward.x << ", " << c.forward.y << ", " << c.forward.z);
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    ExpectSameRotation(q, Quaternion::Euler(c.euler));
    // This checks the direction only; the comparison above it also catches a wrong roll about that
    // direction.
    ExpectNear(q * Vector3::forward(), c.forward.normalized());
  }
  // A zero vector gives no direction to face, and the result is the identity instead of NaN.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  // Up parallel to forward: the shortest turn from +Z.
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(Math, SlerpHalfwayAndAtTheEnds) {
  Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
  ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  ExpectSameRotation(Quaternion::Slerp(a, b, 0), a);
  ExpectSameRotation(Quaternion::Slerp(a, b, 2), b);  // clamped
  // Without the clamp, t = 2 carries the 90 degree turn on to 180.
  ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0));
  // The other sign of the same end rotation takes the same (shorter) path.
  Quaternion negated{-b.x, -b.y, -b.z, -b.w};
  ExpectSameRotation(Quaternion::Slerp(a, negated, 0.5f), Quaternion::Euler(0, 45, 0));
  // From 10 to 350 the short way is 20 degrees through zero, so halfway is no turn at all.
  // Averaging the angles would give 180.
  ExpectSameRotation(Quaternion::Slerp(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f),
                     Quaternion::identity());
  EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
  // Halfway, a normalised straight blend meets the spherical one by symmetry. A blend left
  // unnormalised would have length 0.92 and fail.
  ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f);
  ExpectSameRotation(Quaternion::Inverse(b) * b, Quaternion::identity());
  ExpectNear(Quaternion::FromToRotation(Vector3::right(), Vector3::up()) * Vector3::right(), Vector3::up());
  // Opposite vectors have a zero cross product, so it yields no axis to turn about. Many half
  // turns are correct, which is why only the landing point is checked.
  ExpectNear(Quaternion::FromToRotation(Vector3::right(), Vector3::left()) * Vector3::right(),
             Vector3::left());
}

TEST(Math, InverseOfAPoseUndoesIt) {
  // The scale differs on each axis, so an inverse that merely transposed the rotation part would
  // not pass.
  Matrix4x4 pose = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(30, 45, 60), {2, 0.5f, 4});
  Matrix4x4 inverse = pose.inverse();
  Matrix4x4 product = pose * inverse;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
  }
  Vector3 p{-3, 7, 0.25f};
  ExpectNear(inverse.MultiplyPoint3x4(pose.MultiplyPoint3x4(p)), p);
  ExpectNear(pose.MultiplyPoint3x4(Vector3::zero()), {1, 2, 3});
  // A vector ignores the translation: zero stays zero here, while the same zero taken as a point
  // lands on (1, 2, 3).
  ExpectNear(pose.MultiplyVector(Vector3::zero()), Vector3::zero());
  // Rotation and translation leave the determinant unchanged, so it is the product of the three
  // scales, 4.
  EXPECT_NEAR(pose.determinant(), 2 * 0.5f * 4, 1e-4f);
  EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());  // singular
  ExpectNear(Matrix4x4::Translate({1, 0, 0}).MultiplyPoint({1, 1, 1}), {2, 1, 1});
}

TEST(Math, VectorsNormaliseMeasureAndInterpolate) {
  EXPECT_EQ(Vector3::Normalize({1e-6f, 0, 0}), Vector3::zero());  // at or below 0.00001: zero
  ExpectNear(Vector3::Normalize({0, 3, 4}), {0, 0.6f, 0.8f});
  // The difference is (0, 3, 4), whose length is 5.
  EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
  EXPECT_NEAR(Vector3::Angle(Vector3::up(), Vector3::right()), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(Vector3::up(), Vector3::down()), 180.0f, 1e-4f);
  // A zero vector has no direction; the angle is defined as 0 rather than NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
  // Lerp limits t to 1 and stops at the end value, while LerpUnclamped below runs on to 15.
  EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 1.5f), (Vector3{10, 20, 30}));
  EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5f), (Vector3{15, 0, 0}));
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), (Vector3{3, 0, 0}));
  EXPECT_NEAR(Vector2::Angle({1, 0}, {1, 1}), 45.0f, 1e-4f);
  EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 0.5f), (Vector2{1, 2}));
}

TEST(Math, ColoursBecomeBytesByClampingAndRoundingHalfToEven) {
  struct Case {
    // A channel is scaled by 255: 0.2 gives 51, and 0.5 gives 127.5, which goes to the even
    // neighbour 128. NaN is listed because it fails ordinary comparisons and could slip through a
    // clamp.
    float channel;
    int byte;
  } cases[] = {{0, 0},    {1, 255}, {0.5f, 128},
               {2, 255},  {-1, 0},  {std::numeric_limits<float>::quiet_NaN(), 0},
               {0.2f, 51}};
  for (const auto& c : cases) EXPECT_EQ(engine::ColorChannelToByte(c.channel), c.byte) << c.channel;
  engine::Color32 b = Color{1, 0.5f, 0, 0.25f}.ToColor32();
  // The alpha 0.25 becomes 63.75 and rounds to 64.
  EXPECT_EQ(b, (engine::Color32{255, 128, 0, 64}));
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(Math, HtmlColourTextsInTheirFourLengthsAndRefusals) {
  struct Case {
    // In the short forms each digit is doubled, so "#F0A" means FF, 00, AA, or 255, 0, 170, and a
    // fourth digit 8 gives alpha 136. Without alpha digits the alpha is 255. Refused are a missing
    // "#", five digits, a letter outside the hex digits, no digits and a trailing space.
    const char* text;
    bool ok;
    engine::Color32 bytes;
  } cases[] = {{"#C8F397", true, {200, 243, 151, 255}},
               {"#2b770d", true, {43, 119, 13, 255}},
               {"#C9120C80", true, {201, 18, 12, 128}},
               {"#F0A", true, {255, 0, 170, 255}},
               {"#F0A8", true, {255, 0, 170, 136}},
               {"C8F397", false, {}},
               {"#C8F39", false, {}},
               {"#C8F3G7", false, {}},
               {"#", false, {}},
               {"", false, {}},
               {"#C8F397 ", false, {}}};
  for (const auto& c : cases) {
    // A starting colour that no accepted case produces, so a refused text that still wrote to the
    // output would show.
    Color color{0.25f, 0.25f, 0.25f, 0.25f};
    EXPECT_EQ(engine::TryParseHtmlColor(c.text, &color), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(color.ToColor32(), c.bytes) << c.text;
    } else {
      EXPECT_EQ(color, (Color{0.25f, 0.25f, 0.25f, 0.25f})) << c.text;
    }
  }
}

TEST(Math, ScalarHelpersAndRectangles) {
  EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10);
  // The result stays within the length even for negative input, where a plain remainder would give
  // -10.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-10, 360), 350);
  EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
  // One full swing is twice the length, 4, so 5 is the same as 1; the 3 above is on its way back
  // down from 2.
  EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
  // Equal ends would divide by zero, and 0 is returned instead.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(3, 3, 5), 0);
  // The short way over the 360 mark, +20 and not -340.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  engine::Rect r{0, 0, 10, 20};
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({10, 5}));  // the maximum edge lies outside
  EXPECT_TRUE(r.Overlaps({5, 5, 10, 10}));
  // Sharing only the edge x = 10 is not an overlap, in line with Contains leaving that edge out.
  EXPECT_FALSE(r.Overlaps({10, 0, 5, 5}));
}

}  // namespace
