/*
 * Builds entities from runs of points and draws them on a canvas. The constructors copy the
 * caller's arrays into arrays the entity owns, so nothing points back at the input. A paint call
 * first asks whether the entity is culled, then maps the stored points to screen through the
 * entity's own matrix chained with the parent's, and hands them to the canvas. Polylines end in
 * paint_run, directly or by way of paint_shaped, while solids and meshes call the canvas
 * themselves. The mapped points lie in one work array per thread, and a path that sets a solid
 * brush puts it back to clear.
 */
#include "dxf/polyline_entities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dxf/screen_curves.h"

namespace orvanta::dxf {

namespace {

// A raw byte copy, so Coord3 has to stay trivially copyable. A zero or negative count gives an
// empty array and leaves the source pointer unread.
ArenaArray<Coord3> copy_points(const Coord3* points, int32_t count) {
  if (count <= 0) return {};
  ArenaArray<Coord3> copy(static_cast<size_t>(count));
  std::memcpy(copy.get(), points, sizeof(Coord3) * static_cast<size_t>(count));
  return copy;
}

// Screen points of one polyline or mesh; grows past the reader's 32768 only
// for entities built elsewhere.
std::vector<ScreenPoint>& work_points(size_t n) {
  // One array per thread, which only grows. Entries past the current entity's count are leftovers
  // of earlier ones, so readers must go by count_ and not by the vector's size.
  static thread_local std::vector<ScreenPoint> work(32768);
  if (work.size() < n) work.resize(n);
  return work;
}

}  // namespace

// ---- Polyline_ ----

Polyline_::Polyline_(const Coord3& extrusion, bool closed, int32_t colour_number,
                     const Coord3* points, int32_t count, const SegmentShape* shapes) {
  build_ocs(extrusion);
  // Clamped before the closing test, which reads points[count - 1].
  count = std::max(count, 0);
  closed_ = closed;
  if (!closed && count >= 1 && same_coord(points[0], points[count - 1])) {
    closed_ = true;
    // Only the count shrinks, and the last shape goes with the last point. For P0 P1 P2 P0, shape
    // 2 still describes the run from P2 back to P0, and the dropped shape 3 had no segment after
    // it.
    --count;
  }
  count_ = count;
  points_ = copy_points(points, count);
  bool shaped = false;
  for (int32_t i = 0; shapes != nullptr && i < count && !shaped; ++i) {
    shaped = arc_bulge(shapes[i].bulge) || shapes[i].start_width > 0 || shapes[i].end_width > 0;
  }
  // shapes_ stays null for a plain polyline, which is how paint picks the short path. When it is
  // set, count_ is at least 1, and the shaped helpers rely on that to read point 0 unchecked.
  if (shaped) {
    shapes_ = ArenaArray<SegmentShape>(static_cast<size_t>(count));
    std::copy(shapes, shapes + count, shapes_.get());
    for (int32_t i = 0; i < count; ++i) {
      wide_ = wide_ || shapes[i].start_width > 0 || shapes[i].end_width > 0;
      if (arc_bulge(shapes[i].bulge)) largest_bulge_ = std::max(largest_bulge_, std::fabs(shapes[i].bulge));
    }
  }
  assign_colour_number(colour_number);
}

// Leaves closed_ false and shapes_ null. A mesh whose first and last vertices coincide must keep
// both, since its rows or faces address points by index.
Polyline_::Polyline_(KeepAll, int32_t colour_number, const Coord3* points, int32_t count) {
  count_ = std::max(count, 0);
  points_ = copy_points(points, count_);
  assign_colour_number(colour_number);
}

// The result is valid until the next call on the same thread, which overwrites the array and may
// move it. Finish drawing one entity before mapping another.
const ScreenPoint* Polyline_::map_points(const PaintContext& ctx, const Matrix44* m) const {
  std::vector<ScreenPoint>& work = work_points(static_cast<size_t>(count_));
  for (int32_t i = 0; i < count_; ++i) work[static_cast<size_t>(i)] = ctx.map(points_[i], m);
  return work.data();
}

void Polyline_::paint_run(const PaintContext& ctx, const ScreenPoint* pts, int n,
                          bool closed) const {
  Canvas& c = *ctx.canvas;
  if (!closed) {
    if (n > 0) c.polyline(pts, n);
    return;
  }
  // An open run never touches the brush. A closed one always leaves it clear, and when filled it
  // also changes the pen, so a caller that draws on must set its pen again.
  if (ctx.fill_closed) {
    c.set_brush_colour(ink(ctx));
    c.set_brush_style(Canvas::BrushStyle::solid);
    // One step off the fill colour, as the drawings were always shown.
    use_pen(c, ink(ctx) + 1);
  } else {
    c.set_brush_style(Canvas::BrushStyle::clear);
  }
  if (n > 0) c.polygon(pts, n);
  c.set_brush_style(Canvas::BrushStyle::clear);
}

// The two functions take min and max in opposite order, hence the swap. False means there are no
// points to give a box.
bool Polyline_::own_bounds(Coord3& min, Coord3& max) const {
  Polyline_::grow_extents(max, min);
  return count_ > 0;
}

void Polyline_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) {
    if (closed_) ctx.canvas->set_brush_style(Canvas::BrushStyle::clear);  // as drawing leaves it
    return;
  }
  use_pen(*ctx.canvas, ink(ctx));
  ScreenPoint dot;
  if (count_ >= 3 && on_one_pixel(ctx, parent, dot)) {
    // The canvas draws no line nor shape that stays on one pixel.
    if (closed_) ctx.canvas->set_brush_style(Canvas::BrushStyle::clear);  // as drawing leaves it
    return;
  }
  if (shapes_.get() != nullptr) {
    Matrix44 own;
    paint_shaped(ctx, chain_into(ocs_.get(), parent, own));
    return;
  }
  const ScreenPoint* pts = map_points(ctx, chain_transforms(ocs_.get(), parent));
  paint_run(ctx, pts, count_, closed_);
}

// Builds a refined outline, with arc points put between the vertices, and draws it as an ordinary
// run, then lays the bands over it. When neither widths nor arcs would show, the plain vertices
// are drawn instead.
void Polyline_::paint_shaped(const PaintContext& ctx, const Matrix44* m) const {
  // Own points and widths of the pieces, only when widths show as bands;
  // one lookup of the thread's storage for all of them.
  struct Scratch {
    std::vector<Coord3> fine, arc;
    std::vector<double> widths;
    std::vector<ScreenPoint> screen;
  };
  static thread_local Scratch scratch;
  auto& [fine, arc, widths, screen] = scratch;
  const bool bands = wide_on_screen(ctx, m);
  const ScreenPoint* pts = map_points(ctx, m);
  if (!bands && !arc_can_show(pts)) {
    paint_run(ctx, pts, count_, closed_);
    return;
  }
  // The buffers keep the last entity's contents as well as their capacity, so they must be emptied
  // here.
  fine.clear();
  widths.clear();
  screen.clear();
  // Four points make four segments when closed and three when open. The modulo below matters only
  // for the closing segment, which runs back to point 0.
  const int32_t segments = closed_ ? count_ : count_ - 1;
  for (int32_t i = 0; i < segments; ++i) {
    const int32_t j = (i + 1) % count_;
    const SegmentShape& shape = shapes_[i];
    const size_t first = fine.size();
    screen.push_back(pts[i]);
    if (bands) fine.push_back(points_[i]);
    if (arc_bulge(shape.bulge) && shows_as_arc(pts[i], pts[j], shape.bulge)) {
      arc.clear();
      add_bulge(arc, points_[i], points_[j], shape.bulge, bulge_chords(pts[i], pts[j], shape.bulge));
      for (const Coord3& q : arc) screen.push_back(ctx.map(q, m));
      if (bands) fine.insert(fine.end(), arc.begin(), arc.end());
    }
    if (!bands) continue;
    // n counts the segment's first vertex and the arc points added after it. Widths going from 0
    // to 4 over four pieces are stored as 0, 1, 2, 3, one for each entry added to fine, so both
    // arrays keep the same length when bands are drawn.
    const size_t n = fine.size() - first;
    for (size_t k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / static_cast<double>(n);
      widths.push_back(shape.start_width + (shape.end_width - shape.start_width) * t);
    }
  }
  screen.push_back(pts[closed_ ? 0 : count_ - 1]);
  fine.push_back(points_[closed_ ? 0 : count_ - 1]);
  widths.push_back(segments > 0 ? shapes_[segments - 1].end_width : 0.0);
  // The closing point repeats the first: a closed run is a polygon again.
  const int n = static_cast<int>(screen.size()) - (closed_ ? 1 : 0);
  paint_run(ctx, screen.data(), n, closed_);
  if (!bands) return;
  // Each piece a filled band from its start width to its end width.
  Canvas& c = *ctx.canvas;
  // paint_run may have left the pen one step off the ink and the brush clear, so both are set
  // again.
  c.set_brush_colour(ink(ctx));
  c.set_brush_style(Canvas::BrushStyle::solid);
  use_pen(c, ink(ctx));
  for (size_t k = 0; k + 1 < fine.size(); ++k) {
    const Coord3& p = fine[k];
    const Coord3& q = fine[k + 1];
    const double w0 = widths[k] / 2;
    const double w1 = (k + 2 == fine.size() || widths[k + 1] == 0 ? widths[k] : widths[k + 1]) / 2;
    const double length = std::hypot(q.x - p.x, q.y - p.y);
    // Coincident points have no direction and would divide by zero below. The negated test also
    // drops a length that is not a number.
    if (!(length > 0) || (w0 <= 0 && w1 <= 0)) continue;
    // The unit normal, a quarter turn from the direction of the piece. From (0,0) to (10,0) it is
    // (0,1), so half widths of 1 give the corners (0,1), (10,1), (10,-1), (0,-1), in order round
    // the band so that its sides do not cross.
    const double nx = -(q.y - p.y) / length, ny = (q.x - p.x) / length;
    const ScreenPoint band[4] = {ctx.map(Coord3{p.x + nx * w0, p.y + ny * w0, p.z}, m),
                                 ctx.map(Coord3{q.x + nx * w1, q.y + ny * w1, q.z}, m),
                                 ctx.map(Coord3{q.x - nx * w1, q.y - ny * w1, q.z}, m),
                                 ctx.map(Coord3{p.x - nx * w0, p.y - ny * w0, p.z}, m)};
    c.polygon(band, 4);
  }
  c.set_brush_style(Canvas::BrushStyle::clear);
}

bool Polyline_::arc_can_show(const ScreenPoint* pts) const {
  // No chord is longer than the width and height of the points' box
  // together, and an arc strays at most |bulge| times half its chord.
  const double bulge = largest_bulge_;
  // With a bulge of 0.5, a box one pixel wide and flat gives 0.25 and no arc, while a reach of 2
  // gives 0.5 and passes. A bulge over 1 passes whatever the box, because a chord that rounds to
  // nothing on screen can still carry a visible arc.
  if (bulge == 0) return false;
  int32_t x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (int32_t i = 1; i < count_; ++i) {
    x0 = std::min(x0, pts[i].x);
    x1 = std::max(x1, pts[i].x);
    y0 = std::min(y0, pts[i].y);
    y1 = std::max(y1, pts[i].y);
  }
  const double reach = static_cast<double>(x1) - x0 + (static_cast<double>(y1) - y0);
  // Well clear of the half pixel, whatever the rounding.
  return bulge > 1 || bulge * reach / 2 >= 0.45;
}

bool Polyline_::wide_on_screen(const PaintContext& ctx, const Matrix44* m) const {
  if (!wide_) return false;
  double widest = 0;
  for (int32_t i = 0; i < count_; ++i) widest = std::max({widest, double{shapes_[i].start_width}, double{shapes_[i].end_width}});
  if (!(widest > 0)) return false;
  // Lays the widest width along x from the first point and measures it after mapping, so the scale
  // of the block and of the view both count.
  const Coord3& p = points_[0];
  const ScreenPoint a = ctx.map(p, m);
  const ScreenPoint b = ctx.map(Coord3{p.x + widest, p.y, p.z}, m);
  // A band thinner than two pixels shows no more than its middle line.
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) >= 2.0;
}

// Only widens what the caller passes in; with no points both corners stay unchanged.
void Polyline_::grow_extents(Coord3& max, Coord3& min) const {
  for (int32_t i = 0; i < count_; ++i) {
    stretch_max(max, points_[i]);
    stretch_min(min, points_[i]);
  }
}

// ---- Face3D_ / Solid_ ----

Face3D_::Face3D_(int32_t count, int32_t colour_number, const Coord3* points)
    : Polyline_(world_z_axis, true, colour_number, points, count) {}

namespace {

// The third and fourth corners swap places; three corners stay as they are.
std::array<Coord3, 4> solid_corners(const Coord3* points, int32_t count) {
  // A unit square given as (0,0), (1,0), (0,1), (1,1) becomes (0,0), (1,0), (1,1), (0,1).
  // Unswapped, its outline would cross itself like a bow tie.
  if (count == 4) return {points[0], points[1], points[3], points[2]};
  std::array<Coord3, 4> corners{};
  std::copy(points, points + std::clamp(count, 0, 4), corners.begin());
  return corners;
}

}  // namespace

Solid_::Solid_(const Coord3& extrusion, double thickness, int32_t colour_number,
               const Coord3* points, int32_t count)
    : Face3D_(count, colour_number, solid_corners(points, count).data()), thickness_(thickness) {
  // The corner array is a temporary that lasts just long enough for the base to copy it. The base
  // was built with the world z axis, so the real extrusion is applied here.
  build_ocs(extrusion);
}

void Solid_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) {
    ctx.canvas->set_brush_style(Canvas::BrushStyle::clear);  // as drawing leaves it
    return;
  }
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  // Pen and brush share one colour, unlike the filled run of a closed polyline, whose outline is a
  // step off.
  c.set_brush_colour(ink(ctx));
  c.set_brush_style(Canvas::BrushStyle::solid);
  const ScreenPoint* pts = map_points(ctx, chain_transforms(ocs_.get(), parent));
  if (count_ > 0) c.polygon(pts, count_);
  c.set_brush_style(Canvas::BrushStyle::clear);
}

// ---- Polygon_mesh_ ----

Polygon_mesh_::Polygon_mesh_(int32_t count, int32_t colour_number, int32_t flags,
                             const Coord3* points, int32_t n, int32_t m)
    : Polyline_(KeepAll{}, colour_number, points, count),
      m_(m),
      n_(n),
      closed_m_((flags & 1) != 0),
      closed_n_((flags & 32) != 0) {}

void Polygon_mesh_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  // Sizes that do not match the points would index past them.
  if (m_ <= 0 || n_ <= 0 || int64_t{m_} * n_ != count_) return;
  const ScreenPoint* pts = map_points(ctx, chain_transforms(ocs_.get(), parent));
  // Rows and columns are lines, never filled: gathered apart, with the
  // first point again to close a closed one.
  std::vector<ScreenPoint> row_points(static_cast<size_t>(n_) + 1);
  // With three rows of four points, row 2 starts at index 8 and column 1 is made of indices 1, 5
  // and 9. The closing point is always written but only counted when the rows are closed.
  for (int32_t row = 0; row < m_; ++row) {
    const ScreenPoint* first = pts + static_cast<ptrdiff_t>(row) * n_;
    std::copy(first, first + n_, row_points.begin());
    row_points[static_cast<size_t>(n_)] = first[0];
    c.polyline(row_points.data(), n_ + (closed_n_ ? 1 : 0));
  }
  std::vector<ScreenPoint> column(static_cast<size_t>(m_) + 1);
  for (int32_t j = 0; j < n_; ++j) {
    int k = 0;
    for (int32_t row = 0; row < m_; ++row) column[static_cast<size_t>(k++)] = pts[row * n_ + j];
    if (closed_m_) column[static_cast<size_t>(k++)] = pts[j];
    c.polyline(column.data(), k);
  }
}

// ---- Polyface_mesh_ ----

Polyface_mesh_::Polyface_mesh_(int32_t vertex_count, int32_t colour_number,
                               const PolyfaceFace* faces, const Coord3* points,
                               int32_t face_count)
    : Polyline_(KeepAll{}, colour_number, points, vertex_count),
      face_count_(std::max(face_count, 0)) {
  if (face_count_ > 0) {
    faces_ = ArenaArray<PolyfaceFace>(static_cast<size_t>(face_count_));
    std::copy(faces, faces + face_count_, faces_.get());
  }
}

void Polyface_mesh_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  const Matrix44* m = chain_transforms(ocs_.get(), parent);
  for (int32_t f = 0; f < face_count_; ++f) {
    int n = 0;
    bool valid = true;
    // Room for four corners and the first one again.
    ScreenPoint outline[5];
    for (int32_t index : faces_[f]) {
      // A negative index ends the face, so {0, 1, 2, -1} is drawn as 0, 1, 2, 0. A face that
      // starts with one has no corners and is skipped.
      if (index < 0) break;
      if (index >= count_) {
        valid = false;
        break;
      }
      outline[n++] = ctx.map(points_[index], m);
    }
    if (!valid || n == 0) continue;
    outline[n] = outline[0];
    c.polyline(outline, n + 1);
  }
}

}  // namespace orvanta::dxf
