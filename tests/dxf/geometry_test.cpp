/*
 * Pins down the conventions of the vector and matrix helpers that entity painting builds on.
 * Points are row vectors, so in a product the left matrix acts first, and a positive angle turns
 * clockwise. The tests also fix rounding, null handling and failure on vectors without a usable
 * length.
 */
#include "dxf/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvanta::dxf {
namespace {

// A mismatch does not end the test, and it is reported at a line of this helper, not of its
// caller.
void expect_coord(const Coord3& got, double x, double y, double z) {
  EXPECT_NEAR(got.x, x, 1e-12);
  EXPECT_NEAR(got.y, y, 1e-12);
  EXPECT_NEAR(got.z, z, 1e-12);
}

TEST(Geometry, SameCoordHasNoTolerance) {
  EXPECT_TRUE(same_coord(make_coord(0, 0, 1), make_coord(0, 0, 1)));
  EXPECT_FALSE(same_coord(make_coord(0, 0, 1), make_coord(0, 0, 1.0000001)));
}

TEST(Geometry, SnapRoundsHalvesToEven) {
  const Coord3 s = snap_coord(make_coord(2.5, -2.5, 3.5), 1.0);
  expect_coord(s, 2, -2, 4);
  // The second argument is steps per unit. With 4, 0.375 becomes 1.5, rounds to the even 2 and
  // gives 0.5, while 1.26 becomes 5.04 and gives 1.25.
  expect_coord(snap_coord(make_coord(0.125, 0.375, 1.26), 4.0), 0.0, 0.5, 1.25);
}

TEST(Geometry, StretchFromOriginKeepsOrigin) {
  // Starting from the origin keeps it inside the box: all points are positive, yet the minimum
  // stays 0.
  Coord3 mx = world_origin;
  Coord3 mn = world_origin;
  for (const Coord3& p : {make_coord(5, 6, 7), make_coord(9, 1, 2)}) {
    stretch_max(mx, p);
    stretch_min(mn, p);
  }
  expect_coord(mx, 9, 6, 7);
  expect_coord(mn, 0, 0, 0);
}

TEST(Geometry, RotationTurnsClockwise) {
  const double t = std::numbers::pi / 2;
  expect_coord(apply_transform(rotation_z(std::cos(t), std::sin(t)), make_coord(1, 0, 0)), 0, -1, 0);
}

TEST(Geometry, ProductAppliesLeftFirst) {
  const Matrix44 s = scaling_matrix(make_coord(2, 3, 4));
  const Matrix44 t = translation_matrix(make_coord(10, 20, 30));
  // Scaling first gives 1 * 2 + 10 = 12; moving first gives (1 + 10) * 2 = 22.
  expect_coord(apply_transform(matrix_product(s, t), make_coord(1, 1, 1)), 12, 23, 34);
  expect_coord(apply_transform(matrix_product(t, s), make_coord(1, 1, 1)), 22, 63, 124);
  Matrix44 in_place = s;
  matrix_product(in_place, t, in_place);  // aliasing the output is allowed
  expect_coord(apply_transform(in_place, make_coord(1, 1, 1)), 12, 23, 34);
}

TEST(Geometry, ChainUsesOneSharedBuffer) {
  const Matrix44 a = translation_matrix(make_coord(1, 0, 0));
  const Matrix44 b = translation_matrix(make_coord(0, 2, 0));
  const Matrix44 c = scaling_matrix(make_coord(3, 3, 3));
  EXPECT_EQ(chain_transforms(nullptr, nullptr), nullptr);
  EXPECT_EQ(chain_transforms(&a, nullptr), &a);
  EXPECT_EQ(chain_transforms(nullptr, &b), &b);
  // Only a chain of two real matrices uses the shared buffer; with one null the other pointer
  // comes back as it is. The next such call overwrites the result, so first then holds c followed
  // by a: 1 * 3 + 1 = 4.
  const Matrix44* first = chain_transforms(&a, &b);
  expect_coord(apply_transform(*first, world_origin), 1, 2, 0);
  const Matrix44* second = chain_transforms(&c, &a);
  EXPECT_EQ(first, second);
  expect_coord(apply_transform(*first, make_coord(1, 1, 1)), 4, 3, 3);
}

TEST(Geometry, UnitVectorOfZeroFails) {
  expect_coord(unit_vector(make_coord(0, 3, 4)), 0, 0.6, 0.8);
  EXPECT_THROW(unit_vector(world_origin), FloatingPointError);
  EXPECT_THROW(unit_vector(make_coord(NAN, 0, 1)), FloatingPointError);
}

TEST(Geometry, CrossAndAxes) {
  expect_coord(cross_product(make_coord(1, 0, 0), make_coord(0, 1, 0)), 0, 0, 1);
  // The axes are the rows of the matrix: 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 1) = (-2, 1,
  // 3).
  const Matrix44 m = axes_matrix(make_coord(0, 1, 0), make_coord(-1, 0, 0), world_z_axis);
  expect_coord(apply_transform(m, make_coord(1, 2, 3)), -2, 1, 3);
}

TEST(Geometry, Texts) {
  EXPECT_EQ(bool_text(true), "TRUE");
  EXPECT_EQ(bool_text(false), "FALSE");
}

}  // namespace
}  // namespace orvanta::dxf
