/*
 * Turns a hatch's boundary loops, built from bulged vertices, ellipse arcs and splines, into rings
 * of screen points and draws them filled or as outlines. Painting first drops what is culled or
 * fits one pixel, then has map_loops flatten the loops into one point array plus a count for each
 * ring, which the canvas calls consume. The scratch vectors are per thread and reused, so their
 * contents last only until that thread paints its next hatch.
 */
#include "dxf/hatch.h"

#include <cmath>

#include "dxf/screen_curves.h"

namespace orvanta::dxf {

Coord3 BoundaryPiece::first_point() const {
  switch (kind) {
    case Kind::ellipse: {
      // The angle runs from major towards minor: a start of 0 gives point + major. A bulged vertex
      // before this piece needs it as the end of its arc.
      const double c = std::cos(start), s = std::sin(start);
      return Coord3{point.x + major.x * c + minor.x * s, point.y + major.y * c + minor.y * s, point.z};
    }
    case Kind::spline:
      return spline->at(spline->first());
    case Kind::vertex:
      break;
  }
  return point;
}

Hatch_::Hatch_(const Coord3& extrusion, int32_t colour_number, bool solid, BoundaryLoops loops)
    : solid_(solid), loops_(std::move(loops)) {
  // own_bounds takes any remaining loop as proof that there is a piece to measure, so empty loops
  // must go here.
  std::erase_if(loops_, [](const BoundaryLoop& loop) { return loop.empty(); });
  build_ocs(extrusion);
  assign_colour_number(colour_number);
}

void Hatch_::grow_extents(Coord3& max, Coord3& min) const {
  for (const BoundaryLoop& loop : loops_) {
    for (const BoundaryPiece& p : loop) {
      switch (p.kind) {
        case BoundaryPiece::Kind::vertex:
          stretch_max(max, p.point);
          stretch_min(min, p.point);
          break;
        case BoundaryPiece::Kind::ellipse: {
          // The half size of the whole ellipse, whatever the sweep, so a partial arc may get a box
          // larger than itself. Major (3, 4) with minor (-4, 3) gives 5 each way.
          const Coord3 half{std::hypot(p.major.x, p.minor.x), std::hypot(p.major.y, p.minor.y), 0.0};
          stretch_max(max, coord_add(p.point, half));
          stretch_min(min, coord_sub(p.point, half));
          break;
        }
        case BoundaryPiece::Kind::spline:
          p.spline->grow_box(max, min);
          break;
      }
    }
  }
}

bool Hatch_::own_bounds(Coord3& min, Coord3& max) const {
  // The corners are only widened, so the caller must seed them; note that the two functions take
  // them in opposite order.
  Hatch_::grow_extents(max, min);
  return !loops_.empty();
}

void Hatch_::map_loops(const PaintContext& ctx, const Matrix44* m, std::vector<ScreenPoint>& points,
                       std::vector<int>& counts) const {
  static thread_local std::vector<Coord3> fine;
  for (const BoundaryLoop& loop : loops_) {
    const size_t first = points.size();
    for (size_t i = 0; i < loop.size(); ++i) {
      const BoundaryPiece& p = loop[i];
      switch (p.kind) {
        case BoundaryPiece::Kind::vertex: {
          const ScreenPoint a = ctx.map(p.point, m);
          points.push_back(a);
          if (!arc_bulge(p.bulge)) break;
          // The last piece wraps to the first: in a loop of 4, i = 3 gives index 0.
          const Coord3 next = loop[(i + 1) % loop.size()].first_point();
          const ScreenPoint b = ctx.map(next, m);
          if (!shows_as_arc(a, b, p.bulge)) break;
          fine.clear();
          add_bulge(fine, p.point, next, p.bulge, bulge_chords(a, b, p.bulge));
          for (const Coord3& q : fine) points.push_back(ctx.map(q, m));
          break;
        }
        case BoundaryPiece::Kind::ellipse:
          map_ellipse(ctx, m, p.point, p.major, p.minor, p.start, p.sweep, points);
          break;
        case BoundaryPiece::Kind::spline:
          p.spline->map(ctx, m, points);
          break;
      }
    }
    const auto n = static_cast<int>(points.size() - first);
    // Fewer than three points enclose nothing. Their points are removed too, because a ring's
    // start is found by summing the counts before it.
    if (n < 3) {
      points.resize(first);
      continue;
    }
    counts.push_back(n);
  }
}

void Hatch_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  ScreenPoint dot;
  if (on_one_pixel(ctx, parent, dot)) {
    // A filled area that small is a dot; an outline that small is nothing.
    if (solid_) ctx.canvas->pixel(dot.x, dot.y, ink(ctx));
    return;
  }
  static thread_local std::vector<ScreenPoint> points;
  static thread_local std::vector<int> counts;
  // map_loops appends, so the previous hatch's rings must be cleared first.
  points.clear();
  counts.clear();
  Matrix44 own;
  map_loops(ctx, chain_into(ocs_.get(), parent, own), points, counts);
  if (counts.empty()) return;
  Canvas& c = *ctx.canvas;
  if (solid_ && counts.size() == 1) {
    // One ring has no islands: a polygon of its colour fills it at less cost.
    use_pen(c, ink(ctx));
    c.set_brush_colour(ink(ctx));
    c.set_brush_style(Canvas::BrushStyle::solid);
    c.polygon(points.data(), counts[0]);
    c.set_brush_style(Canvas::BrushStyle::clear);
    return;
  }
  if (solid_) {
    c.set_brush_colour(ink(ctx));
    c.fill_rings(points.data(), counts.data(), static_cast<int>(counts.size()));
    return;
  }
  // A pattern's lines are not drawn: its boundary shows where it lies.
  use_pen(c, ink(ctx));
  const ScreenPoint* ring = points.data();
  static thread_local std::vector<ScreenPoint> closed;
  for (int n : counts) {
    closed.assign(ring, ring + n);
    // Repeating the first point closes the outline: 4 points become 5, while ring still advances
    // by 4.
    closed.push_back(ring[0]);
    c.polyline(closed.data(), n + 1);
    ring += n;
  }
}

int64_t Hatch_::paint_weight() const {
  int64_t weight = 1;
  for (const BoundaryLoop& loop : loops_) {
    // Three vertices and a spline with 8 control points weigh 1 + 3 + 9 = 13.
    for (const BoundaryPiece& piece : loop) weight += piece.spline ? 1 + piece.spline->control_points().size() : 1;
  }
  return weight;
}

}  // namespace orvanta::dxf
