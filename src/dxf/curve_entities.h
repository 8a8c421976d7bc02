// Curves of the later DXF versions: ellipses and splines. Both are given
// in world coordinates, their plane set by the extrusion.
#pragma once

#include "dxf/entity.h"
#include "dxf/spline_curve.h"

namespace orvanta::dxf {

// centre + major cos t + minor sin t, t from the start parameter turning by
// the sweep; the minor half axis lies at a right angle to the major one,
// counter-clockwise about the extrusion, `ratio` times as long.
class Ellipse_ : public DXF_Entity {
 public:
  // Parameters in radians (groups 41, 42); a span of a whole turn or more
  // is the whole ellipse. The major half axis must be finite and not zero.
  Ellipse_(int32_t colour_number, const Coord3& centre, const Coord3& major, const Coord3& extrusion,
           double ratio, double start, double end);
  const char* class_name() const override { return "Ellipse_"; }
  std::string type_word() const override { return "ELLIPSE"; }
  Coord3 extrusion() const override { return extrusion_; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  // The box of the whole ellipse.
  void grow_extents(Coord3& max, Coord3& min) const override;

  const Coord3& centre() const { return centre_; }
  const Coord3& major() const { return major_; }
  const Coord3& minor() const { return minor_; }
  double start() const { return start_; }
  double sweep() const { return sweep_; }
  Coord3 point_at(double t) const;

 protected:
  bool own_bounds(Coord3& min, Coord3& max) const override;

 private:
  Coord3 centre_;
  Coord3 major_;
  Coord3 minor_;
  Coord3 extrusion_;
  double start_;
  double sweep_;
};

class Spline_ : public DXF_Entity {
 public:
  Spline_(int32_t colour_number, SplineCurve curve);
  const char* class_name() const override { return "Spline_"; }
  std::string type_word() const override { return "SPLINE"; }
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3& max, Coord3& min) const override;
  int64_t paint_weight() const override { return 1 + static_cast<int64_t>(curve_.control_points().size()); }
  const SplineCurve& curve() const { return curve_; }

 protected:
  bool own_bounds(Coord3& min, Coord3& max) const override;

 private:
  SplineCurve curve_;
};

}  // namespace orvanta::dxf
