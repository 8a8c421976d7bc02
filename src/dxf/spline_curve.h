// A B-spline as a drawing gives it (degree, knots, control points, weights),
// or the curve through its fit points when it has no control points, and
// its drawing on screen as chords of at most about half a pixel.
#pragma once

#include <vector>

#include "dxf/entity.h"

namespace orvanta::dxf {

class SplineCurve {
 public:
  static constexpr int max_degree = 15;

  // What the file gave. Knots that do not fit the control points are
  // replaced by even ones ending on the first and last control points;
  // weights that are not all positive, or not one per point, are left out.
  // With fewer control points than the degree needs, the curve runs
  // through the fit points. False, with the curve empty, when neither
  // gives a curve (or a value is not finite).
  bool build(int degree, std::vector<double> knots, std::vector<Coord3> controls, std::vector<double> weights,
             const std::vector<Coord3>& fit_points);

  bool empty() const { return points_.empty(); }
  int degree() const { return degree_; }
  const std::vector<double>& knots() const { return knots_; }
  const std::vector<Coord3>& control_points() const { return points_; }
  const std::vector<double>& weights() const { return weights_; }
  // The parameter range the curve is drawn over.
  double first() const { return knots_[static_cast<size_t>(degree_)]; }
  double last() const { return knots_[points_.size()]; }
  // The point at parameter u, clamped to the range.
  Coord3 at(double u) const;
  // The box of the control points, which holds the curve.
  void grow_box(Coord3& max, Coord3& min) const;

  // Appends the curve's screen points as matrix m and the view carry it.
  void map(const PaintContext& ctx, const Matrix44* m, std::vector<ScreenPoint>& out) const;

 private:
  void even_knots();
  void through(const std::vector<Coord3>& fit);

  int degree_ = 0;
  std::vector<double> knots_;
  std::vector<Coord3> points_;
  std::vector<double> weights_;  // empty: all 1
};

}  // namespace orvanta::dxf
