// Rotations as unit quaternions, with Euler angles in the engine's
// convention: degrees, applied about Z, then X, then Y (q = qY * qX * qZ).
// Positive angles turn +Y towards +Z about X, +Z towards +X about Y and +X
// towards +Y about Z; Euler angles read back each lie in [0, 360).
//
//   engine::Quaternion q = engine::Quaternion::Euler(0, 90, 0);
//   engine::Vector3 v = q * engine::Vector3::forward();          // (1, 0, 0)
//   engine::Vector3 e = q.eulerAngles();                          // (0, 90, 0)
//   auto half = engine::Quaternion::Slerp(a, b, 0.5f);
#pragma once

#include "engine/vector.h"

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // Degrees about Z, then X, then Y.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 angles) { return Euler(angles.x, angles.y, angles.z); }
  // A rotation of angle degrees about axis (normalised here; identity for a zero axis).
  static Quaternion AngleAxis(float angle, Vector3 axis);
  // The rotation whose forward (+Z) is `forward` and whose up lies in the plane
  // of forward and `upwards`. Identity for a zero forward; when upwards is
  // parallel to forward, the shortest turn from +Z to forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
  // The shortest rotation that turns `from` into `to`.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Spherical interpolation along the shorter arc; t clamped to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear interpolation along the shorter arc; t clamped.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion Inverse(Quaternion q);
  static Quaternion Normalize(Quaternion q);
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // The angle in degrees between two rotations, 0 .. 180.
  static float Angle(Quaternion a, Quaternion b);

  // The Euler angles of this rotation in the convention above, each in [0, 360).
  Vector3 eulerAngles() const;
  Quaternion normalized() const { return Normalize(*this); }
  bool isFinite() const;
  // Same rotation within a tolerance on the angle between them (degrees).
  static bool Approximately(Quaternion a, Quaternion b, float toleranceDegrees = 1e-3f);

  friend bool operator==(const Quaternion&, const Quaternion&) = default;
  // a * b rotates by b first, then by a.
  friend Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // The vector rotated by q.
  friend Vector3 operator*(Quaternion q, Vector3 v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
  }
};

}  // namespace engine
