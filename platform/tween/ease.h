// Ease ids and their curves: a normalised time 0..1 in, the eased fraction
// out. Ids 2 to 31 are Penner's equations (sine to bounce), 32 to 35 the
// flash eases, 37 an animation curve; 0, and any id past the table, take
// the default ease.
//
//   double f = tween::EaseValue(tween::Ease::OutQuad, 0.5);   // 0.75
//   std::string_view name = tween::EaseNames()[6];             // "OutQuad"
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {
class AnimationCurve;
}

namespace tween {

enum class Ease : std::uint32_t {
  Unset = 0,
  Linear = 1,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
  INTERNAL_Zero,    // the end at once: 1 for every time above 0
  INTERNAL_Custom,  // an animation curve over 0..1 (SetCurve)
};

inline constexpr std::uint32_t kEaseCount = 38;
static_assert(static_cast<std::uint32_t>(Ease::INTERNAL_Custom) == kEaseCount - 1);
// What value tweens use for Unset and for ids past the table; sequences run
// their time line Linear instead.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The names of ids 0 .. 37, as the scripts see them.
const std::array<std::string_view, kEaseCount>& EaseNames();

// The eased fraction of t (0..1; outside it the formulas run on). Unset and
// ids past the table evaluate as kDefaultEase; INTERNAL_Custom evaluates
// the curve, or kDefaultEase without one. Every id of the table but the curve
// gives exactly 0 at 0 and 1 at 1.
double EaseValue(Ease ease, double t, const engine::AnimationCurve* curve = nullptr);

}  // namespace tween
