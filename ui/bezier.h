// Bezier: the point at a time of a Bezier curve of 3 to 6 control points, in
// single precision (powers as products). The curve starts at the first point
// and ends at the last; any other count gives the zero vector.
//
//   auto p = ZuFramework::UIKit::Bezier::GetPoint({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, 0.5f);  // (1, 1, 0)
//   auto q = ZuFramework::UIKit::Bezier::GetPoint(a, b, c, d, t);
#pragma once

#include <vector>

#include "engine/vector.h"

namespace ZuFramework::UIKit {

class Bezier {
 public:
  Bezier() = delete;
  using V = engine::Vector3;

  // The time is clamped to 0..1; fewer than 3 or more than 6 points give zero.
  static V GetPoint(const std::vector<V>& points, float time);
  static V GetPoint(V p0, V p1, V p2, float t);
  static V GetPoint(V p0, V p1, V p2, V p3, float t);
  static V GetPoint(V p0, V p1, V p2, V p3, V p4, float t);
  static V GetPoint(V p0, V p1, V p2, V p3, V p4, V p5, float t);
};

}  // namespace ZuFramework::UIKit
