// Points, 4x4 transforms and the small pure helpers the DXF reader, the
// entities and the view code share. Points are row vectors multiplied on the
// left, so a product A*B applies A first, then B.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "dxf/entity_arena.h"

namespace orvanta::dxf {

struct Coord3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// Row-major: element [r][c] at index 4*r + c; the translation lives in row 3.
struct Matrix44 {
  std::array<double, 16> e;
  // An entity's own transform lives beside it, in the drawing's memory.
  static void* operator new(size_t size) { return EntityArena::allocate(size); }
  static void operator delete(void* p, size_t size) noexcept { EntityArena::release(p, size); }
  double& at(int r, int c) { return e[static_cast<size_t>(4 * r + c)]; }
  double at(int r, int c) const { return e[static_cast<size_t>(4 * r + c)]; }
};

// An entity's own transform; null means the identity.
using MatrixPtr = std::unique_ptr<Matrix44>;

// Raised where the arithmetic itself fails (a zero vector made a unit vector),
// as the platform's floating-point error would be.
class FloatingPointError : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

inline constexpr Coord3 world_origin{0.0, 0.0, 0.0};
inline constexpr Coord3 world_y_axis{0.0, 1.0, 0.0};
inline constexpr Coord3 world_z_axis{0.0, 0.0, 1.0};
extern const Matrix44 identity_matrix;

inline Coord3 make_coord(double x, double y, double z) { return Coord3{x, y, z}; }
// Exact comparison: no tolerance anywhere in these helpers.
inline bool same_coord(const Coord3& a, const Coord3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline Coord3 coord_sub(const Coord3& a, const Coord3& b) {
  return Coord3{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Coord3 coord_add(const Coord3& a, const Coord3& b) {
  return Coord3{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Coord3 cross_product(const Coord3& a, const Coord3& b) {
  return Coord3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Throws FloatingPointError for a zero (or non-finite) length.
Coord3 unit_vector(const Coord3& v);
// Each component rounded to a multiple of 1/f, halves to even.
Coord3 snap_coord(const Coord3& p, double f);

inline void stretch_max(Coord3& acc, const Coord3& p) {
  if (p.x > acc.x) acc.x = p.x;
  if (p.y > acc.y) acc.y = p.y;
  if (p.z > acc.z) acc.z = p.z;
}
inline void stretch_min(Coord3& acc, const Coord3& p) {
  if (p.x < acc.x) acc.x = p.x;
  if (p.y < acc.y) acc.y = p.y;
  if (p.z < acc.z) acc.z = p.z;
}

// With c = cos t, s = sin t this turns a row-vector point clockwise by t.
Matrix44 rotation_z(double c, double s);
Matrix44 scaling_matrix(const Coord3& v);
Matrix44 translation_matrix(const Coord3& v);
Matrix44 axes_matrix(const Coord3& ax, const Coord3& ay, const Coord3& az);
// r may be the same object as a or b.
void matrix_product(const Matrix44& a, const Matrix44& b, Matrix44& r);
Matrix44 matrix_product(const Matrix44& a, const Matrix44& b);

// a*b, or whichever one exists, or null. The product lands in one shared
// buffer (per thread) that the next call overwrites: use it at once, never
// keep it.
const Matrix44* chain_transforms(const Matrix44* a, const Matrix44* b);
// The same product kept in the caller's storage, for a painter that maps
// many points while the mapper may chain transforms of its own.
inline const Matrix44* chain_into(const Matrix44* a, const Matrix44* b, Matrix44& own) {
  const Matrix44* chained = chain_transforms(a, b);
  if (chained == nullptr) return nullptr;
  own = *chained;
  return &own;
}

inline Coord3 apply_transform(const Matrix44& m, const Coord3& p) {
  const auto& e = m.e;
  return Coord3{p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12],
                p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
                p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14]};
}

inline MatrixPtr alloc_matrix() { return std::make_unique<Matrix44>(); }
inline void free_matrix(MatrixPtr& m) { m.reset(); }

// Texts for entity descriptions: fixed point with 7 significant digits.
std::string real_text(double v);       // 3 decimals
std::string coord_text(const Coord3& p);  // "(x, y, z)", 2 decimals each
inline std::string bool_text(bool b) { return b ? "TRUE" : "FALSE"; }

}  // namespace orvanta::dxf
