#include "dxf/geometry.h"

#include <cfenv>
#include <cmath>

namespace orvanta::dxf {

const Matrix44 identity_matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

Coord3 unit_vector(const Coord3& v) {
  const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(len > 0.0) || !std::isfinite(len)) {
    throw FloatingPointError("Invalid floating point operation");
  }
  return Coord3{v.x / len, v.y / len, v.z / len};
}

Coord3 snap_coord(const Coord3& p, double f) {
  // nearbyint follows the default rounding mode: nearest, halves to even.
  return Coord3{std::nearbyint(p.x * f) / f, std::nearbyint(p.y * f) / f,
                std::nearbyint(p.z * f) / f};
}

Matrix44 rotation_z(double c, double s) {
  Matrix44 m = identity_matrix;
  m.at(0, 0) = c;
  m.at(0, 1) = -s;
  m.at(1, 0) = s;
  m.at(1, 1) = c;
  return m;
}

Matrix44 scaling_matrix(const Coord3& v) {
  Matrix44 m = identity_matrix;
  m.at(0, 0) = v.x;
  m.at(1, 1) = v.y;
  m.at(2, 2) = v.z;
  return m;
}

Matrix44 translation_matrix(const Coord3& v) {
  Matrix44 m = identity_matrix;
  m.at(3, 0) = v.x;
  m.at(3, 1) = v.y;
  m.at(3, 2) = v.z;
  return m;
}

Matrix44 axes_matrix(const Coord3& ax, const Coord3& ay, const Coord3& az) {
  Matrix44 m = identity_matrix;
  m.at(0, 0) = ax.x; m.at(0, 1) = ax.y; m.at(0, 2) = ax.z;
  m.at(1, 0) = ay.x; m.at(1, 1) = ay.y; m.at(1, 2) = ay.z;
  m.at(2, 0) = az.x; m.at(2, 1) = az.y; m.at(2, 2) = az.z;
  return m;
}

void matrix_product(const Matrix44& a, const Matrix44& b, Matrix44& r) {
  const Matrix44 ca = a;  // r may alias a or b
  const Matrix44 cb = b;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += ca.at(i, k) * cb.at(k, j);
      r.at(i, j) = sum;
    }
  }
}

Matrix44 matrix_product(const Matrix44& a, const Matrix44& b) {
  Matrix44 r;
  matrix_product(a, b, r);
  return r;
}

const Matrix44* chain_transforms(const Matrix44* a, const Matrix44* b) {
  if (b == nullptr) return a;
  if (a == nullptr) return b;
  // Thread-local rather than one global: painting and loading stay on one
  // thread, and a second thread (a renderer tool) cannot trample the first.
  static thread_local Matrix44 product;
  matrix_product(*a, *b, product);
  return &product;
}

}  // namespace orvanta::dxf
