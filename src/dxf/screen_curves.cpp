#include "dxf/screen_curves.h"

#include <algorithm>
#include <cmath>

namespace orvanta::dxf {

namespace {

// A circle larger than this many pixels lies mostly far off the picture.
constexpr int max_chords = 8192;

double distance(ScreenPoint a, ScreenPoint b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

}  // namespace

int chords_for(double radius_pixels, double sweep) {
  if (!(radius_pixels >= 1.5) || !std::isfinite(sweep)) return 0;
  // A chord turning by t strays r (1 - cos(t / 2)) from the circle.
  const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.5 / radius_pixels));
  const double needed = std::ceil(std::fabs(sweep) / step);
  const int floor = std::fabs(sweep) >= 6.28 ? 4 : 1;
  return static_cast<int>(std::clamp(needed, static_cast<double>(floor), static_cast<double>(max_chords)));
}

void map_arc(const PaintContext& ctx, const Matrix44* m, const Coord3& centre, double radius, double start,
             double sweep, std::vector<ScreenPoint>& out) {
  if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep)) return;
  const ScreenPoint c = ctx.map(centre, m);
  // The images of two radii at right angles span the ellipse on screen;
  // together they are at least its larger half axis.
  const ScreenPoint rx = ctx.map(coord_add(centre, Coord3{radius, 0, 0}), m);
  const ScreenPoint ry = ctx.map(coord_add(centre, Coord3{0, radius, 0}), m);
  const int n = chords_for(std::hypot(distance(c, rx), distance(c, ry)), sweep);
  if (n == 0) {
    out.push_back(c);
    return;
  }
  for (int i = 0; i <= n; ++i) {
    const double a = start + sweep * i / n;
    out.push_back(ctx.map(Coord3{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z}, m));
  }
}

std::vector<ScreenPoint>& curve_points() {
  static thread_local std::vector<ScreenPoint> points;
  return points;
}

}  // namespace orvanta::dxf
