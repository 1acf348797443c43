// Scalar helpers of the engine's math, in single precision: clamping,
// interpolation, wrapping and angle constants.
//
//   float t = engine::Mathf::InverseLerp(10, 20, 15);        // 0.5
//   float a = engine::Mathf::Repeat(370, 360);               // 10
//   float p = engine::Mathf::PingPong(3, 2);                 // 1
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  // The threshold under which a length counts as zero (normalising, angles).
  static constexpr float kEpsilonNormal = 1e-5f;

  static float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  static int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
  static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  // t is clamped to [0, 1]; the Unclamped form extrapolates.
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Where value lies between a and b, clamped to [0, 1]; 0 when a equals b.
  static float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }

  // t wrapped into [0, length): 370 in 360 is 10, -10 is 350.
  static float Repeat(float t, float length) {
    if (!(length > 0)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  // t moving back and forth between 0 and length: 0 .. length .. 0 ...
  static float PingPong(float t, float length) {
    if (!(length > 0)) return 0.0f;
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }

  // Moves current towards target by at most maxDelta.
  static float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
  }
  // The shortest signed difference between two angles in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
  }
  // Equal within a small relative tolerance (for values that went through float arithmetic).
  static bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
  }
};

}  // namespace engine
