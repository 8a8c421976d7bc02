// Entities made of a run of points: polylines, 3D faces, solids and the two
// kinds of mesh.
#pragma once

#include <array>
#include <memory>

#include "dxf/entity.h"

namespace orvanta::dxf {

// How a polyline runs from one vertex to the next: the bulge (group 42,
// the tangent of a quarter of the arc's angle; 0 for a straight segment)
// and the widths at its start and end (40, 41). Kept in single precision:
// a street of a large drawing has millions of vertices, and a bulge or a
// width off by a part in ten million draws the same.
struct SegmentShape {
  float bulge = 0;
  float start_width = 0;
  float end_width = 0;

  // Values past the single-precision range become its largest, so a bulge
  // of 1e300 stays a bulge too large to draw as an arc.
  static float narrow(double v) {
    constexpr double largest = 3.0e38;
    return static_cast<float>(v > largest ? largest : v < -largest ? -largest : v);
  }
  static SegmentShape of(double bulge, double start_width, double end_width) {
    return SegmentShape{narrow(bulge), narrow(start_width), narrow(end_width)};
  }
};

class Polyline_ : public DXF_Entity {
 public:
  // An open polyline whose first and last points are equal becomes closed
  // and drops the last point. Shapes, one per point, only when some segment
  // bulges or has a width.
  Polyline_(const Coord3& extrusion, bool closed, int32_t colour_number, const Coord3* points,
            int32_t count, const SegmentShape* shapes = nullptr);
  const char* class_name() const override { return "Polyline_"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3& max, Coord3& min) const override;

  WhenCulled when_culled() const override { return closed_ ? WhenCulled::clear_brush : WhenCulled::nothing; }
  int64_t paint_weight() const override { return 1 + count_; }

  bool closed() const { return closed_; }
  int32_t point_count() const { return count_; }
  const Coord3* points() const { return points_.get(); }
  // Null when every segment is straight and thin.
  const SegmentShape* shapes() const { return shapes_.get(); }

 protected:
  bool own_bounds(Coord3& min, Coord3& max) const override;

  // For the meshes: every point kept, no closing rule, no matrix.
  struct KeepAll {};
  Polyline_(KeepAll, int32_t colour_number, const Coord3* points, int32_t count);

  // Screen points of all points, in a work array reused between entities.
  const ScreenPoint* map_points(const PaintContext& ctx, const Matrix44* m) const;
  // Open: one polyline; closed: one polygon, filled when asked.
  void paint_run(const PaintContext& ctx, const ScreenPoint* pts, int n, bool closed) const;
  // Bulges as arcs and widths as width, as CAD programs draw them.
  void paint_shaped(const PaintContext& ctx, const Matrix44* m) const;
  // Whether some bulge may show as an arc, judged by the screen points'
  // box; false only when none does.
  bool arc_can_show(const ScreenPoint* pts) const;
  // Whether the widest segment is at least two pixels wide on screen.
  bool wide_on_screen(const PaintContext& ctx, const Matrix44* m) const;

  bool closed_ = false;
  // Some segment has a width.
  bool wide_ = false;
  // The largest |bulge| drawn as an arc; 0 for none.
  float largest_bulge_ = 0;
  int32_t count_ = 0;
  ArenaArray<Coord3> points_;
  ArenaArray<SegmentShape> shapes_;
};

// A lightweight polyline (LWPOLYLINE): a polyline of plain vertices, kept
// in a list of its own so a drawing tells one kind from the other.
class LWPolyline_ : public Polyline_ {
 public:
  using Polyline_::Polyline_;
  const char* class_name() const override { return "LWPolyline_"; }
  std::string type_word() const override { return "LWPOLYLINE"; }
};

// A leader's line through its vertices (LEADER), in world coordinates.
class Leader_ : public Polyline_ {
 public:
  Leader_(int32_t colour_number, const Coord3* points, int32_t count)
      : Polyline_(world_z_axis, false, colour_number, points, count) {}
  const char* class_name() const override { return "Leader_"; }
  std::string type_word() const override { return "LEADER"; }
};

// Three or four corners, always closed.
class Face3D_ : public Polyline_ {
 public:
  Face3D_(int32_t count, int32_t colour_number, const Coord3* points);
  const char* class_name() const override { return "Face3D_"; }
  std::string type_word() const override { return "3DFACE"; }
};

// Corners given in the DXF order 1, 2, 3, 4 are kept in drawing order
// 1, 2, 4, 3, so a square written as CAD programs write it is a square.
// Filled, as CAD programs fill them.
class Solid_ : public Face3D_ {
 public:
  Solid_(const Coord3& extrusion, double thickness, int32_t colour_number, const Coord3* points,
         int32_t count);
  const char* class_name() const override { return "Solid_"; }
  std::string type_word() const override { return "SOLID"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  double thickness() const { return thickness_; }

 private:
  double thickness_;
};

// M rows of N points (index = row * N + column).
class Polygon_mesh_ : public Polyline_ {
 public:
  Polygon_mesh_(int32_t count, int32_t colour_number, int32_t flags, const Coord3* points,
                int32_t n, int32_t m);
  const char* class_name() const override { return "Polygon_mesh_"; }
  std::string type_word() const override { return "POLYLINE"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;

  int32_t m() const { return m_; }
  int32_t n() const { return n_; }
  bool closed_m() const { return closed_m_; }
  bool closed_n() const { return closed_n_; }

 private:
  int32_t m_;
  int32_t n_;
  bool closed_m_;
  bool closed_n_;
};

// Four vertex indices per face, -1 for none.
using PolyfaceFace = std::array<int32_t, 4>;

class Polyface_mesh_ : public Polyline_ {
 public:
  Polyface_mesh_(int32_t vertex_count, int32_t colour_number, const PolyfaceFace* faces,
                 const Coord3* points, int32_t face_count);
  const char* class_name() const override { return "Polyface_mesh_"; }
  std::string type_word() const override { return "POLYLINE"; }
  // A face naming a vertex that does not exist is skipped whole: drawing it
  // without that corner would show a shape the drawing never had. Faces
  // are outlines, never filled.
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  int64_t paint_weight() const override { return 1 + count_ + int64_t{4} * face_count_; }

  int32_t face_count() const { return face_count_; }
  const PolyfaceFace* faces() const { return faces_.get(); }

 private:
  int32_t face_count_;
  ArenaArray<PolyfaceFace> faces_;
};

}  // namespace orvanta::dxf
