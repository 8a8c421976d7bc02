#include "dxf/polyline_entities.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvanta::dxf {

namespace {

ArenaArray<Coord3> copy_points(const Coord3* points, int32_t count) {
  if (count <= 0) return {};
  ArenaArray<Coord3> copy(static_cast<size_t>(count));
  std::memcpy(copy.get(), points, sizeof(Coord3) * static_cast<size_t>(count));
  return copy;
}

// Screen points of one polyline or mesh; grows past the reader's 32768 only
// for entities built elsewhere.
std::vector<ScreenPoint>& work_points(size_t n) {
  static thread_local std::vector<ScreenPoint> work(32768);
  if (work.size() < n) work.resize(n);
  return work;
}

}  // namespace

// ---- Polyline_ ----

Polyline_::Polyline_(const Coord3& extrusion, bool closed, int32_t colour_number,
                     const Coord3* points, int32_t count) {
  build_ocs(extrusion);
  count = std::max(count, 0);
  closed_ = closed;
  if (!closed && count >= 1 && same_coord(points[0], points[count - 1])) {
    closed_ = true;
    --count;
  }
  count_ = count;
  points_ = copy_points(points, count);
  assign_colour_number(colour_number);
}

Polyline_::Polyline_(KeepAll, int32_t colour_number, const Coord3* points, int32_t count) {
  count_ = std::max(count, 0);
  points_ = copy_points(points, count_);
  assign_colour_number(colour_number);
}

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
  const ScreenPoint* pts = map_points(ctx, chain_transforms(ocs_.get(), parent));
  paint_run(ctx, pts, count_, closed_);
}

void Polyline_::grow_extents(Coord3& max, Coord3& min) const {
  for (int32_t i = 0; i < count_; ++i) {
    stretch_max(max, points_[i]);
    stretch_min(min, points_[i]);
  }
}

// ---- Face3D_ / Solid_ ----

Face3D_::Face3D_(int32_t count, int32_t colour_number, const Coord3* points)
    : Polyline_(world_z_axis, true, colour_number, points, count) {}

Solid_::Solid_(const Coord3& extrusion, double thickness, int32_t colour_number,
               const Coord3* points, int32_t count)
    : Face3D_(count, colour_number, points), thickness_(thickness) {
  build_ocs(extrusion);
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
  for (int32_t row = 0; row < m_; ++row) {
    const ScreenPoint* first = pts + static_cast<ptrdiff_t>(row) * n_;
    if (closed_n_) {
      c.polygon(first, n_);
    } else {
      c.polyline(first, n_);
    }
  }
  // Columns are gathered apart: the rows' points are not contiguous there.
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
    ScreenPoint corners[4];
    int n = 0;
    bool valid = true;
    for (int32_t index : faces_[f]) {
      if (index < 0) break;
      if (index >= count_) {
        valid = false;
        break;
      }
      corners[n++] = ctx.map(points_[index], m);
    }
    if (valid && n > 0) c.polygon(corners, n);
  }
}

}  // namespace orvanta::dxf
