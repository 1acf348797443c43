#include "engine/quaternion.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// An angle in degrees wrapped into [0, 360), also after rounding to float.
float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0) wrapped += 360.0;
  if (wrapped == 0) wrapped = 0;  // no -0
  float f = static_cast<float>(wrapped);
  return f >= 360.0f ? 0.0f : f;
}

// The rotation whose matrix has the three (orthonormal) columns given.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  float m00 = right.x, m01 = up.x, m02 = forward.x;
  float m10 = right.y, m11 = up.y, m12 = forward.y;
  float m20 = right.z, m21 = up.z, m22 = forward.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  double hx = x * kDeg2Rad / 2, hy = y * kDeg2Rad / 2, hz = z * kDeg2Rad / 2;
  double sx = std::sin(hx), cx = std::cos(hx);
  double sy = std::sin(hy), cy = std::cos(hy);
  double sz = std::sin(hz), cz = std::cos(hz);
  // qY * qX * qZ, expanded.
  return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
          static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = Normalize(*this);
  double x = q.x, y = q.y, z = q.z, w = q.w;
  // Elements of the rotation matrix R = Ry * Rx * Rz that the angles come from.
  double m12 = 2 * (y * z - w * x);  // -sin(ax)
  double m02 = 2 * (x * z + w * y);
  double m22 = 1 - 2 * (x * x + y * y);
  double m10 = 2 * (x * y + w * z);
  double m11 = 1 - 2 * (x * x + z * z);
  double m00 = 1 - 2 * (y * y + z * z);
  double m20 = 2 * (x * z - w * y);
  // atan2 rather than asin: exact near straight up and down.
  double ax = std::atan2(-m12, std::sqrt(m02 * m02 + m22 * m22));
  double ay = 0, az = 0;
  if (std::fabs(m12) < 0.9999995) {  // cos(x) above 0.001
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: Y and Z turn about the same axis; Z takes 0.
    ay = std::atan2(-m20, m00);
  }
  return {WrapDegrees(ax * kRad2Deg), WrapDegrees(ay * kRad2Deg), WrapDegrees(az * kRad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  Vector3 n = Vector3::Normalize(axis);
  if (n == Vector3::zero()) return identity();
  double half = angle * kDeg2Rad / 2;
  float s = static_cast<float>(std::sin(half));
  return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  Vector3 f = Vector3::Normalize(forward);
  if (f == Vector3::zero()) return identity();
  Vector3 right = Vector3::Normalize(Vector3::Cross(upwards, f));
  if (right == Vector3::zero()) return FromToRotation(Vector3::forward(), f);
  Vector3 up = Vector3::Cross(f, right);
  return FromBasis(right, up, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = Vector3::Normalize(from), b = Vector3::Normalize(to);
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  float d = Vector3::Dot(a, b);
  if (d < -0.999999f) {
    // Opposite: half a turn about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  double d = Dot(a, b);
  if (d < 0) {  // the shorter arc
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  double wa, wb;
  if (d > 0.9995) {
    wa = 1 - t;
    wb = t;
  } else {
    double theta = std::acos(std::min(d, 1.0));
    double s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Normalize({static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                    static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
  return Normalize({a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
                    a.w + (sign * b.w - a.w) * t});
}

Quaternion Quaternion::Inverse(Quaternion q) {
  float n = Dot(q, q);
  if (n <= 0) return identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
  float n = std::sqrt(Dot(q, q));
  if (!(n > Mathf::kEpsilonNormal)) return identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::min(std::fabs(Dot(Normalize(a), Normalize(b))), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : static_cast<float>(std::acos(d) * 2.0 * kRad2Deg);
}

bool Quaternion::isFinite() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

bool Quaternion::Approximately(Quaternion a, Quaternion b, float toleranceDegrees) {
  return Angle(a, b) <= toleranceDegrees;
}

}  // namespace engine
