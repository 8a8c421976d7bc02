/*
 * Turns ellipse and spline data into screen outlines and into boxes for culling and extents. The
 * ellipse constructor reduces ratio and parameters to a minor half axis, a start and a positive
 * sweep, which painting relies on. Both paint methods leave early when culled, set the pen, map
 * the curve into the cleared buffer from curve_points, and draw the result.
 */
#include "dxf/curve_entities.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "dxf/screen_curves.h"

namespace orvanta::dxf {

namespace {

constexpr double full_turn = 2.0 * std::numbers::pi;

// One outline through the points: a pixel when the curve is that small.
void draw_outline(Canvas& c, const std::vector<ScreenPoint>& points, uint32_t colour) {
  // The polyline call takes no colour, so the pen must be set before; the pixel is given its
  // colour directly.
  if (points.size() == 1) {
    c.pixel(points[0].x, points[0].y, colour);
  } else if (!points.empty()) {
    c.polyline(points.data(), static_cast<int>(points.size()));
  }
}

}  // namespace

// ---- Ellipse_ ----

Ellipse_::Ellipse_(int32_t colour_number, const Coord3& centre, const Coord3& major, const Coord3& extrusion,
                   double ratio, double start, double end)
    : centre_(centre), major_(major), extrusion_(extrusion) {
  const double length = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
  // Written as a negation so that a NaN length is refused too.
  if (!(length > 0) || !std::isfinite(length) || !std::isfinite(ratio)) {
    throw std::runtime_error("ELLIPSE without a major axis");
  }
  // Counter-clockwise about the extrusion from the major axis; for an
  // extrusion of (0, 0, -1) that is clockwise as seen from above, as CAD
  // programs draw a mirrored ellipse.
  const Coord3 across = cross_product(extrusion, major);
  const double across_length = std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z);
  // Dividing by across_length cancels the extrusion's own length. Major (4, 0, 0), extrusion (0,
  // 0, 1) and ratio 0.5 give across (0, 4, 0), k = 0.5 and minor (0, 2, 0).
  const double k = across_length > 0 ? std::fabs(ratio) * length / across_length : 0.0;
  minor_ = Coord3{across.x * k, across.y * k, across.z * k};
  if (!std::isfinite(start)) start = 0;
  if (!std::isfinite(end)) end = full_turn;
  double sweep = end - start;
  // Leaves the sweep above 0 and at most a full turn. From 3π/2 to π/2 the difference is -π, which
  // becomes π; equal parameters mean the whole ellipse.
  if (std::fabs(sweep) >= full_turn - 1e-9 || sweep == 0) {
    sweep = full_turn;
  } else {
    sweep = std::fmod(sweep, full_turn);
    if (sweep < 0) sweep += full_turn;
  }
  start_ = std::remainder(start, full_turn);
  sweep_ = sweep;
  assign_colour_number(colour_number);
}

Coord3 Ellipse_::point_at(double t) const {
  const double c = std::cos(t), s = std::sin(t);
  return Coord3{centre_.x + major_.x * c + minor_.x * s, centre_.y + major_.y * c + minor_.y * s,
                centre_.z + major_.z * c + minor_.z * s};
}

bool Ellipse_::own_bounds(Coord3& min, Coord3& max) const {
  // The maximum goes first here, the reverse of own_bounds.
  Ellipse_::grow_extents(max, min);
  return true;
}

void Ellipse_::grow_extents(Coord3& max, Coord3& min) const {
  // a cos t + b sin t peaks at hypot(a, b): half axes with x parts 3 and 4 reach 5 from the
  // centre.
  const Coord3 half{std::hypot(major_.x, minor_.x), std::hypot(major_.y, minor_.y), std::hypot(major_.z, minor_.z)};
  stretch_max(max, coord_add(centre_, half));
  stretch_min(min, coord_sub(centre_, half));
}

void Ellipse_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  std::vector<ScreenPoint>& points = curve_points();
  points.clear();
  map_ellipse(ctx, parent, centre_, major_, minor_, start_, sweep_, points);
  draw_outline(c, points, ink(ctx));
}

// ---- Spline_ ----

Spline_::Spline_(int32_t colour_number, SplineCurve curve) : curve_(std::move(curve)) {
  assign_colour_number(colour_number);
}

bool Spline_::own_bounds(Coord3& min, Coord3& max) const {
  curve_.grow_box(max, min);
  // An empty curve has no box to be judged by.
  return !curve_.empty();
}

void Spline_::grow_extents(Coord3& max, Coord3& min) const { curve_.grow_box(max, min); }

void Spline_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  std::vector<ScreenPoint>& points = curve_points();
  points.clear();
  curve_.map(ctx, parent, points);
  draw_outline(c, points, ink(ctx));
}

}  // namespace orvanta::dxf
