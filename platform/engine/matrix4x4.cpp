/*
 * Builds pose matrices, applies them to points and directions, and inverts them. Elements are
 * reached through operator()(row, column), which hides the column-major storage. A default matrix
 * is all zeros, so builders write only the elements that differ. The inverse and the determinant
 * share one elimination routine, Invert.
 */
#include "engine/matrix4x4.h"

#include <cmath>
#include <utility>

namespace engine {

Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 r;
  r(0, 0) = r(1, 1) = r(2, 2) = r(3, 3) = 1;
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) {
  Matrix4x4 r = identity();
  r(0, 3) = v.x;
  r(1, 3) = v.y;
  r(2, 3) = v.z;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  return TRS(Vector3::zero(), q, Vector3::one());
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  r(0, 0) = s.x;
  r(1, 1) = s.y;
  r(2, 2) = s.z;
  r(3, 3) = 1;
  return r;
}

// Writes the product out directly instead of multiplying three matrices. q must have unit length,
// as it is not normalised here. A quarter turn about z, q = (0, 0, 0.7071, 0.7071), gives r(0, 0)
// = 0 and r(1, 0) = 1, so the x axis turns into y.
Matrix4x4 Matrix4x4::TRS(Vector3 p, Quaternion q, Vector3 s) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix4x4 r;
  // Rotation columns, each scaled by its axis' scale.
  r(0, 0) = (1 - 2 * (y * y + z * z)) * s.x;
  r(1, 0) = 2 * (x * y + w * z) * s.x;
  r(2, 0) = 2 * (x * z - w * y) * s.x;
  r(0, 1) = 2 * (x * y - w * z) * s.y;
  r(1, 1) = (1 - 2 * (x * x + z * z)) * s.y;
  r(2, 1) = 2 * (y * z + w * x) * s.y;
  r(0, 2) = 2 * (x * z + w * y) * s.z;
  r(1, 2) = 2 * (y * z - w * x) * s.z;
  r(2, 2) = (1 - 2 * (x * x + y * y)) * s.z;
  r(0, 3) = p.x;
  r(1, 3) = p.y;
  r(2, 3) = p.z;
  r(3, 3) = 1;
  return r;
}

Vector4 Matrix4x4::GetColumn(int c) const {
  return {(*this)(0, c), (*this)(1, c), (*this)(2, c), (*this)(3, c)};
}

Vector4 Matrix4x4::GetRow(int r) const {
  return {(*this)(r, 0), (*this)(r, 1), (*this)(r, 2), (*this)(r, 3)};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 v = *this * Vector4{p.x, p.y, p.z, 1};
  // A w of 0 has no finite point, so the result is the origin instead of infinities; a w of 2
  // halves the coordinates.
  float w = v.w != 0 ? 1.0f / v.w : 0.0f;
  return {v.x * w, v.y * w, v.z * w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
          a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
          a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Scale still applies, so a unit direction may come back with another length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

// In a * b, b acts first on a column vector: parent * local takes local points to the parent's
// space.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      r(row, c) = a(row, 0) * b(0, c) + a(row, 1) * b(1, c) + a(row, 2) * b(2, c) + a(row, 3) * b(3, c);
    }
  }
  return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
          a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int c = 0; c < 4; ++c) r(c, row) = (*this)(row, c);
  }
  return r;
}

namespace {

// Gauss-Jordan elimination with partial pivoting, in double precision.
// Returns false for a singular matrix.
bool Invert(const Matrix4x4& in, Matrix4x4& out, double* det) {
  // The left half starts as the input and the right half as the identity. Row steps that turn the
  // left into the identity turn the right into the inverse.
  double a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = in(r, c);
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  // Gathers the determinant as the product of the pivots: Scale({2, 3, 4}) gives 2 * 3 * 4 * 1 =
  // 24.
  double d = 1.0;
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    // Even the largest candidate is practically zero, so dividing by it is impossible. out is left
    // unwritten.
    if (std::fabs(a[pivot][col]) < 1e-30) {
      *det = 0.0;
      return false;
    }
    if (pivot != col) {
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
      // Swapping two rows flips the determinant's sign.
      d = -d;
    }
    // Copied first, because the division below overwrites a[col][col] with 1.
    double p = a[col][col];
    d *= p;
    for (int c = 0; c < 8; ++c) a[col][c] /= p;
    for (int r = 0; r < 4; ++r) {
      // Rows above the pivot are cleared as well as those below, so no back substitution is
      // needed.
      if (r == col || a[r][col] == 0.0) continue;
      // Saved because the loop changes a[r][col] itself when c reaches col.
      double k = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= k * a[col][c];
    }
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out(r, c) = static_cast<float>(a[r][c + 4]);
  }
  *det = d;
  return true;
}

}  // namespace

// Costs a full inversion; the inverse is thrown away.
float Matrix4x4::determinant() const {
  Matrix4x4 unused;
  double det = 0;
  Invert(*this, unused, &det);
  return static_cast<float>(det);
}

Matrix4x4 Matrix4x4::inverse() const {
  Matrix4x4 r;
  double det = 0;
  return Invert(*this, r, &det) ? r : zero();
}

}  // namespace engine
