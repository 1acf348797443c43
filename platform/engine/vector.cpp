/*
 * Holds the longer vector operations: limited steps towards a target, angles, projection and
 * component-wise comparison. Both Angle methods pass their dot product and squared lengths to one
 * helper.
 */
#include "engine/vector.h"

#include <algorithm>

namespace engine {

namespace {

// acos of the normalised dot product, in degrees; 0 for (nearly) zero vectors.
float AngleFromDot(float dot, float sqrLengths) {
  float denominator = std::sqrt(sqrLengths);
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the quotient of parallel vectors just past 1, where acos would give NaN.
  return std::acos(std::clamp(dot / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

}  // namespace

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistance) {
  Vector2 delta = target - current;
  float distance = delta.magnitude();
  // The zero test matters for a negative maxDistance, which fails the first test and would divide
  // by zero; otherwise a negative value steps away from the target.
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  return AngleFromDot(Dot(from, to), from.sqrMagnitude() * to.sqrMagnitude());
}

Vector3 Vector3::Min(Vector3 a, Vector3 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3 Vector3::Max(Vector3 a, Vector3 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
  Vector3 delta = target - current;
  float distance = delta.magnitude();
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  float sqr = onNormal.sqrMagnitude();
  if (sqr < Mathf::kEpsilonNormal * Mathf::kEpsilonNormal) return zero();
  // Dividing by the squared length lets onNormal have any length: (3, 4, 0) on (2, 0, 0) gives 6 /
  // 4 = 1.5, so (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sqr);
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  return AngleFromDot(Dot(from, to), from.sqrMagnitude() * to.sqrMagnitude());
}

bool Vector3::Approximately(Vector3 a, Vector3 b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

}  // namespace engine
