/*
 * Turns a normalised time into an eased fraction. EaseValue is the way in: it hands a custom ease
 * to its curve, swaps ids it can't use for the default, pins both ends, and passes the rest to
 * Penner, which picks the formula. The flash eases feed a quad result into a triangle wave.
 * Nothing here keeps state between calls, apart from the constant name table.
 */
#include "tween/ease.h"

#include <cmath>
#include <numbers>

#include "engine/animation_curve.h"

namespace tween {

namespace {

constexpr double kPi = std::numbers::pi;
// Penner's overshoot of the back eases (about 10 % past the end).
constexpr double kBackOvershoot = 1.70158;
// Elastic: amplitude 1, period 0.3 of the run (0.45 for InOut).
constexpr double kElasticPeriod = 0.3;
constexpr double kElasticInOutPeriod = 0.45;
// Flash: the value swings between start and end this many times (odd, so
// that it ends at the end).
constexpr double kFlashes = 3;

double Pow2(double x) {
  return std::exp2(x);
}

double OutBounce(double t) {
  // Four parabolas of the same steepness, each shifted to its own low point. As n is d squared,
  // neighbouring arcs meet at exactly 1, so changing one constant alone opens a jump. For t = 0.5
  // the second arc applies: t becomes -0.04545, and the result is 0.015625 + 0.75 = 0.765625.
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

double InElastic(double t, double period) {
  // The quarter-period shift puts the sine at -1 when t is 1, so the negated product ends at 1. At
  // t = 0 about -0.0005 is left over, which EaseValue's pinned end hides.
  const double s = period / 4;  // amplitude 1: the quarter period
  return -(Pow2(10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / period));
}

double OutElastic(double t, double period) {
  const double s = period / 4;
  return Pow2(-10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

double InOutElastic(double t) {
  const double p = kElasticInOutPeriod, s = p / 4;
  // u runs from -1 to 1, and both branches give 0.5 at u = 0, so the halves join without a step.
  const double u = 2 * t - 1;
  if (u < 0) return -0.5 * Pow2(10 * u) * std::sin((u - s) * 2 * kPi / p);
  return 0.5 * Pow2(-10 * u) * std::sin((u - s) * 2 * kPi / p) + 1;
}

double InBack(double t) {
  // Negative while the bracket is: t = 0.5 gives about -0.088, so the value first moves away from
  // the end.
  return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}

double OutBack(double t) {
  // The mirror of InBack, 1 - InBack(1 - t): t = 0.5 gives about 1.088.
  const double u = t - 1;
  return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
}

double InOutBack(double t) {
  // Each half is squeezed into half the range, so the overshoot is enlarged to compensate; t =
  // 0.25 gives about -0.1.
  const double s = kBackOvershoot * 1.525;
  if (t < 0.5) return (2 * t) * (2 * t) * ((s + 1) * 2 * t - s) / 2;
  const double u = 2 * t - 2;
  return (u * u * ((s + 1) * u + s) + 2) / 2;
}

// A triangle wave over x: 0 at even numbers, 1 at odd ones.
double Triangle(double x) {
  // floor keeps m in 0..2 for negative x too. x = 2.5 gives m = 0.5; x = 1.5 folds back to 0.5.
  const double m = x - 2 * std::floor(x / 2);
  return m <= 1 ? m : 2 - m;
}

double InOutPower(double t, int n) {
  // The factor makes both halves meet at 0.5. With n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and
  // t = 0.75 gives 0.9375.
  if (t < 0.5) return std::pow(2, n - 1) * std::pow(t, n);
  return 1 - std::pow(-2 * t + 2, n) / 2;
}

double Quad(Ease e, double t) {
  switch (e) {
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    default:
      return InOutPower(t, 2);
  }
}

double Penner(Ease e, double t) {
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
    case Ease::OutQuad:
    case Ease::InOutQuad:
      return Quad(e, t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3);
    case Ease::InOutCubic:
      return InOutPower(t, 3);
    case Ease::InQuart:
      return std::pow(t, 4);
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4);
    case Ease::InOutQuart:
      return InOutPower(t, 4);
    case Ease::InQuint:
      return std::pow(t, 5);
    case Ease::OutQuint:
      return 1 - std::pow(1 - t, 5);
    case Ease::InOutQuint:
      return InOutPower(t, 5);
    case Ease::InExpo:
      return Pow2(10 * t - 10);
    case Ease::OutExpo:
      return 1 - Pow2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5 ? Pow2(20 * t - 10) / 2 : (2 - Pow2(-20 * t + 10)) / 2;
    case Ease::InCirc:
      // Times outside 0..1 can make the root's argument negative; the max turns what would be NaN
      // into 0, so InCirc stays at 1 for t = 1.1.
      return 1 - std::sqrt(std::max(0.0, 1 - t * t));
    case Ease::OutCirc:
      return std::sqrt(std::max(0.0, 1 - (t - 1) * (t - 1)));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t))) / 2
                     : (std::sqrt(std::max(0.0, 1 - (2 - 2 * t) * (2 - 2 * t))) + 1) / 2;
    case Ease::InElastic:
      return InElastic(t, kElasticPeriod);
    case Ease::OutElastic:
      return OutElastic(t, kElasticPeriod);
    case Ease::InOutElastic:
      return InOutElastic(t);
    case Ease::InBack:
      return InBack(t);
    case Ease::OutBack:
      return OutBack(t);
    case Ease::InOutBack:
      return InOutBack(t);
    case Ease::InBounce:
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    // The flash family swings the value kFlashes times along the quad of
    // the same direction: In swings faster towards the end, Out at the start.
    case Ease::Flash:
      return Triangle(kFlashes * t);
    case Ease::InFlash:
      return Triangle(kFlashes * Quad(Ease::InQuad, t));
    case Ease::OutFlash:
      return Triangle(kFlashes * Quad(Ease::OutQuad, t));
    case Ease::InOutFlash:
      return Triangle(kFlashes * Quad(Ease::InOutQuad, t));
    case Ease::INTERNAL_Zero:
      return t > 0 ? 1 : 0;
    default:
      return Quad(Ease::OutQuad, t);
  }
}

}  // namespace

const std::array<std::string_view, kEaseCount>& EaseNames() {
  // The index is the ease id, so the order must follow the enum. A forgotten entry still compiles
  // and leaves an empty name at the end.
  static const std::array<std::string_view, kEaseCount> names = {
      "Unset",         "Linear",         "InSine",  "OutSine",  "InOutSine",  "InQuad",
      "OutQuad",       "InOutQuad",      "InCubic", "OutCubic", "InOutCubic", "InQuart",
      "OutQuart",      "InOutQuart",     "InQuint", "OutQuint", "InOutQuint", "InExpo",
      "OutExpo",       "InOutExpo",      "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
      "OutElastic",    "InOutElastic",   "InBack",  "OutBack",  "InOutBack",  "InBounce",
      "OutBounce",     "InOutBounce",    "Flash",   "InFlash",  "OutFlash",   "InOutFlash",
      "INTERNAL_Zero", "INTERNAL_Custom"};
  return names;
}

double EaseValue(Ease ease, double t, const engine::AnimationCurve* curve) {
  const auto id = static_cast<std::uint32_t>(ease);
  // Comes before the pinned ends, so a curve keeps its own values at 0 and 1.
  if (ease == Ease::INTERNAL_Custom && curve != nullptr) return curve->Evaluate(static_cast<float>(t));
  if (id == 0 || id >= kEaseCount || ease == Ease::INTERNAL_Custom) ease = kDefaultEase;
  // Exact ends: the formulas of the expo, sine and back families miss them
  // by a rounding step.
  if (t == 0) return 0;
  // InExpo, for one, would give 2^-10, about 0.001, at time 0.
  if (t == 1) return 1;
  return Penner(ease, t);
}

}  // namespace tween
