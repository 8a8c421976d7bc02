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
  if (!std::isfinite(radius)) return;
  map_ellipse(ctx, m, centre, Coord3{radius, 0, 0}, Coord3{0, radius, 0}, start, sweep, out);
}

void map_ellipse(const PaintContext& ctx, const Matrix44* m, const Coord3& centre, const Coord3& major,
                 const Coord3& minor, double start, double sweep, std::vector<ScreenPoint>& out) {
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  const ScreenPoint c = ctx.map(centre, m);
  // The images of the two half axes span the ellipse on screen; together
  // they are at least its larger half axis, and a chord stepping the
  // parameter strays no further than it would on that circle.
  const ScreenPoint rx = ctx.map(coord_add(centre, major), m);
  const ScreenPoint ry = ctx.map(coord_add(centre, minor), m);
  const int n = chords_for(std::hypot(distance(c, rx), distance(c, ry)), sweep);
  if (n == 0) {
    out.push_back(c);
    return;
  }
  for (int i = 0; i <= n; ++i) {
    const double a = start + sweep * i / n;
    const double cs = std::cos(a), sn = std::sin(a);
    out.push_back(ctx.map(Coord3{centre.x + major.x * cs + minor.x * sn, centre.y + major.y * cs + minor.y * sn,
                                 centre.z + major.z * cs + minor.z * sn},
                          m));
  }
}

bool shows_as_arc(ScreenPoint a, ScreenPoint b, double bulge) {
  // Up to a half circle the arc lies within |bulge| times half its chord
  // of the chord; beyond, it reaches past the chord's ends.
  return std::fabs(bulge) > 1 || std::fabs(bulge) * distance(a, b) / 2 > 0.5;
}

int bulge_chords(ScreenPoint a, ScreenPoint b, double bulge) {
  const double turn = 4.0 * std::atan(bulge);
  const double chord = distance(a, b);
  return std::max(1, chords_for(chord / (2.0 * std::fabs(std::sin(turn / 2))), turn));
}

void add_bulge(std::vector<Coord3>& out, const Coord3& a, const Coord3& b, double bulge, int chords) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double off = (1.0 - bulge * bulge) / (4.0 * bulge);  // centre beside the chord's middle
  const double cx = (a.x + b.x) / 2 - dy * off, cy = (a.y + b.y) / 2 + dx * off;
  const double r = std::hypot(a.x - cx, a.y - cy);
  const double a0 = std::atan2(a.y - cy, a.x - cx);
  const double turn = 4.0 * std::atan(bulge);
  for (int k = 1; k < chords; ++k) {
    const double t = static_cast<double>(k) / chords;
    out.push_back(Coord3{cx + r * std::cos(a0 + turn * t), cy + r * std::sin(a0 + turn * t), a.z + (b.z - a.z) * t});
  }
}

std::vector<ScreenPoint>& curve_points() {
  static thread_local std::vector<ScreenPoint> points;
  return points;
}

}  // namespace orvanta::dxf
