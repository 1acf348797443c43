// The engine's 2-, 3- and 4-component vectors in single precision, with the
// usual arithmetic and the operations scene code calls (length, distance,
// normalising, interpolation, angles, dot and cross products).
//
//   engine::Vector3 d = engine::Vector3::Normalize(target - origin);   // zero when too short
//   float deg = engine::Vector3::Angle(engine::Vector3::up(), d);
//   engine::Vector2 mid = engine::Vector2::Lerp(a, b, 0.5f);
//
// Axes: +X right, +Y up, +Z forward. == compares exactly; use Approximately
// for results of arithmetic. A vector is normalised by dividing it by its
// length when that is above 0.00001, else it becomes the zero vector.
#pragma once

#include <cmath>

#include "engine/mathf.h"

namespace engine {

struct Vector2 {
  float x = 0, y = 0;

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 right() { return {1, 0}; }

  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const { return Normalize(*this); }

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
  static Vector2 Normalize(Vector2 v) {
    float m = v.magnitude();
    return m > Mathf::kEpsilonNormal ? Vector2{v.x / m, v.y / m} : zero();
  }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistance);
  // Unsigned angle in degrees, 0 .. 180; 0 when either vector is (nearly) zero.
  static float Angle(Vector2 from, Vector2 to);

  friend bool operator==(const Vector2&, const Vector2&) = default;
  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend Vector2 operator*(Vector2 a, float k) { return {a.x * k, a.y * k}; }
  friend Vector2 operator*(float k, Vector2 a) { return {a.x * k, a.y * k}; }
  friend Vector2 operator/(Vector2 a, float k) { return {a.x / k, a.y / k}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  Vector2& operator*=(float k) { return *this = *this * k; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const { return Normalize(*this); }
  // True when every component is a finite number (no NaN or infinity).
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude(); }
  static Vector3 Normalize(Vector3 v) {
    float m = v.magnitude();
    return m > Mathf::kEpsilonNormal ? Vector3{v.x / m, v.y / m, v.z / m} : zero();
  }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  // Component by component.
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(Vector3 a, Vector3 b);
  static Vector3 Max(Vector3 a, Vector3 b);
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
  // The part of v along onNormal (zero when onNormal is nearly zero).
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  // Unsigned angle in degrees, 0 .. 180; 0 when either vector is (nearly) zero.
  static float Angle(Vector3 from, Vector3 to);
  // Equal within a small tolerance on each component.
  static bool Approximately(Vector3 a, Vector3 b, float tolerance = 1e-5f);

  friend bool operator==(const Vector3&, const Vector3&) = default;
  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vector3 operator*(Vector3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
  friend Vector3 operator*(float k, Vector3 a) { return {a.x * k, a.y * k, a.z * k}; }
  friend Vector3 operator/(Vector3 a, float k) { return {a.x / k, a.y / k, a.z / k}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float k) { return *this = *this * k; }
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
  float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }

  friend bool operator==(const Vector4&, const Vector4&) = default;
  friend Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  friend Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend Vector4 operator*(Vector4 a, float k) { return {a.x * k, a.y * k, a.z * k, a.w * k}; }
};

}  // namespace engine
