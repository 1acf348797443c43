// 4x4 matrices for poses: translation-rotation-scale, products, points and
// directions through a matrix, and the inverse.
//
//   auto m = engine::Matrix4x4::TRS(position, rotation, scale);   // local to parent
//   engine::Vector3 world = m.MultiplyPoint3x4(local);
//   engine::Matrix4x4 back = m.inverse();                          // zero for a singular matrix
//
// Column vectors: m * v; m(row, column); stored column by column.
#pragma once

#include <array>

#include "engine/quaternion.h"
#include "engine/vector.h"

namespace engine {

struct Matrix4x4 {
  std::array<float, 16> m{};  // column-major: element (row r, column c) at m[c * 4 + r]

  static Matrix4x4 identity();
  static Matrix4x4 zero() { return {}; }
  static Matrix4x4 Translate(Vector3 v);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  // Translate(position) * Rotate(rotation) * Scale(scale).
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);

  float& operator()(int row, int column) { return m[column * 4 + row]; }
  float operator()(int row, int column) const { return m[column * 4 + row]; }
  Vector4 GetColumn(int column) const;
  Vector4 GetRow(int row) const;

  // With the projective divide (for general matrices).
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine: rotation, scale and translation only (what poses need).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // The 3x3 part only: no translation.
  Vector3 MultiplyVector(Vector3 v) const;

  float determinant() const;
  // The inverse; the zero matrix when the matrix is singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;

  friend bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
};

}  // namespace engine
