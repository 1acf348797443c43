/*
 * Evaluates Bezier curves of degree 2 to 5 directly from their Bernstein weights. The vector
 * overload picks a fixed-size overload by the number of points, and that overload clamps the time
 * and sums the weighted points.
 */
#include "ui/bezier.h"

namespace ZuFramework::UIKit {

namespace {
// A NaN fails both comparisons and is returned unchanged.
float Clamp01(float t) {
  return t < 0 ? 0.0f : t > 1 ? 1.0f : t;
}
}  // namespace

using V = Bezier::V;

V Bezier::GetPoint(const std::vector<V>& p, float time) {
  switch (p.size()) {
    case 3:
      return GetPoint(p[0], p[1], p[2], time);
    case 4:
      return GetPoint(p[0], p[1], p[2], p[3], time);
    case 5:
      return GetPoint(p[0], p[1], p[2], p[3], p[4], time);
    case 6:
      return GetPoint(p[0], p[1], p[2], p[3], p[4], p[5], time);
    // The time is not looked at here, so a wrong count gives zero for any time.
    default:
      return V{0, 0, 0};
  }
}

V Bezier::GetPoint(V p0, V p1, V p2, float t) {
  t = Clamp01(t);
  const float u = 1 - t;
  // The weights add up to 1: at t = 0.25, u is 0.75 and they are 0.5625, 0.375 and 0.0625.
  return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

V Bezier::GetPoint(V p0, V p1, V p2, V p3, float t) {
  t = Clamp01(t);
  const float u = 1 - t;
  // The factors 1, 3, 3, 1 are binomial coefficients; at t = 0.5 the weights are 0.125, 0.375,
  // 0.375 and 0.125.
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

V Bezier::GetPoint(V p0, V p1, V p2, V p3, V p4, float t) {
  t = Clamp01(t);
  const float u = 1 - t;
  return p0 * (u * u * u * u) + p1 * (4 * u * u * u * t) + p2 * (6 * u * u * t * t) +
         p3 * (4 * u * t * t * t) + p4 * (t * t * t * t);
}

V Bezier::GetPoint(V p0, V p1, V p2, V p3, V p4, V p5, float t) {
  t = Clamp01(t);
  const float u = 1 - t;
  return p0 * (u * u * u * u * u) + p1 * (5 * u * u * u * u * t) + p2 * (10 * u * u * u * t * t) +
         p3 * (10 * u * u * t * t * t) + p4 * (5 * u * t * t * t * t) + p5 * (t * t * t * t * t);
}

}  // namespace ZuFramework::UIKit
