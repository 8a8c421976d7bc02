/*
 * Builds a B-spline from control points or fit points, evaluates it at a parameter and cuts it
 * into screen chords by repeated halving. Both ways of building leave exactly points + degree + 1
 * knots, which the evaluation and the range limits index without a check, so they need a build()
 * that returned true; map() returns at once on an empty curve. Fit points are turned into cubic
 * pieces of the same form, so evaluation and drawing deal with one kind of curve.
 */
#include "dxf/spline_curve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvanta::dxf {

namespace {

// A curve's halving stops here: 1024 chords per knot span at the most.
constexpr int max_halvings = 10;
// Every knot span is cut at least into this many halvings, so an S-shaped
// span whose middle falls on its chord is still followed.
constexpr int min_halvings = 2;
// A soft limit: past it pieces are no longer halved but still add their end points, so the curve
// reaches its last point.
constexpr size_t max_screen_points = size_t{1} << 16;

bool finite(const Coord3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

Coord3 scaled(const Coord3& v, double k) { return Coord3{v.x * k, v.y * k, v.z * k}; }

double length(const Coord3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A zero vector stays zero, so a fit point whose two neighbours coincide gets no tangent instead
// of a division by zero.
Coord3 direction(const Coord3& v) {
  const double l = length(v);
  return l > 0 ? scaled(v, 1.0 / l) : Coord3{};
}

// How far p lies from the segment a b, in pixels.
double off_chord(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
  const double l2 = dx * dx + dy * dy;
  // The foot of the perpendicular is held between the ends. With a (0,0), b (10,0) and p (13,4), t
  // drops from 1.3 to 1 and the distance is 5, not 4.
  const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * dx, py - t * dy);
}

}  // namespace

bool SplineCurve::build(int degree, std::vector<double> knots, std::vector<Coord3> controls,
                        std::vector<double> weights, const std::vector<Coord3>& fit_points) {
  // Cleared first, so that each return of false leaves the curve empty.
  degree_ = 0;
  knots_.clear();
  points_.clear();
  weights_.clear();
  if (!std::all_of(controls.begin(), controls.end(), finite)) return false;
  if (degree >= 1 && degree <= max_degree && controls.size() >= static_cast<size_t>(degree) + 1) {
    degree_ = degree;
    points_ = std::move(controls);
    knots_ = std::move(knots);
    const size_t wanted = points_.size() + static_cast<size_t>(degree_) + 1;
    bool fits = knots_.size() == wanted && std::all_of(knots_.begin(), knots_.end(), [](double k) { return std::isfinite(k); }) &&
                std::is_sorted(knots_.begin(), knots_.end());
    // Sorted knots can still leave nothing to draw: degree 1 with two points and knots 0 1 1 2
    // would run from 1 to 1.
    if (fits) fits = knots_[static_cast<size_t>(degree_)] < knots_[points_.size()];
    if (!fits) even_knots();
    // Positive weights keep the divisor at the end of at() above zero.
    const bool weighted = weights.size() == points_.size() &&
                          std::all_of(weights.begin(), weights.end(), [](double w) { return w > 0 && std::isfinite(w); });
    if (weighted) weights_ = std::move(weights);
    return true;
  }
  std::vector<Coord3> fit;
  for (const Coord3& p : fit_points) {
    if (!finite(p)) return false;
    // A repeated point would add a piece without length, so equal neighbours count once.
    if (fit.empty() || !same_coord(fit.back(), p)) fit.push_back(p);
  }
  if (fit.size() < 2) return false;
  through(fit);
  return true;
}

// Five points of degree 3 get 0 0 0 0 1 2 2 2 2. The degree + 1 equal knots at each end make the
// curve start and end on its outer control points.
void SplineCurve::even_knots() {
  const size_t n = points_.size();
  const auto p = static_cast<size_t>(degree_);
  knots_.assign(n + p + 1, 0.0);
  for (size_t i = p + 1; i < n; ++i) knots_[i] = static_cast<double>(i - p);
  for (size_t i = n; i < knots_.size(); ++i) knots_[i] = static_cast<double>(n - p);
}

// Cubic pieces through the fit points, each leaving a point along the line
// from its neighbour before to its neighbour after, by a third of the piece.
void SplineCurve::through(const std::vector<Coord3>& fit) {
  const size_t k = fit.size() - 1;
  std::vector<Coord3> tangent(fit.size());
  for (size_t i = 0; i <= k; ++i) {
    // An end point stands in for the neighbour it lacks, so its tangent follows its only piece.
    const Coord3& before = fit[i == 0 ? 0 : i - 1];
    const Coord3& after = fit[i == k ? k : i + 1];
    tangent[i] = direction(coord_sub(after, before));
  }
  degree_ = 3;
  points_.clear();
  points_.push_back(fit[0]);
  for (size_t i = 0; i < k; ++i) {
    const double third = length(coord_sub(fit[i + 1], fit[i])) / 3.0;
    // With tangent (1,0) at both ends, the piece from (0,0) to (9,0) gets the inner points (3,0)
    // and (6,0).
    points_.push_back(coord_add(fit[i], scaled(tangent[i], third)));
    points_.push_back(coord_sub(fit[i + 1], scaled(tangent[i + 1], third)));
    points_.push_back(fit[i + 1]);
  }
  // Three pieces give 0 0 0 0 1 1 1 2 2 2 3 3 3 3. The triple inner knots make each piece a Bezier
  // curve of its own four points, which therefore passes through its fit points.
  knots_.assign(4, 0.0);
  for (size_t i = 1; i < k; ++i) knots_.insert(knots_.end(), 3, static_cast<double>(i));
  knots_.insert(knots_.end(), 4, static_cast<double>(k));
}

Coord3 SplineCurve::at(double u) const {
  const auto p = static_cast<size_t>(degree_);
  const size_t n = points_.size();
  u = std::clamp(u, first(), last());
  // The span holding u: knots[s] <= u < knots[s + 1], s in p .. n - 1.
  size_t s = static_cast<size_t>(std::upper_bound(knots_.begin() + static_cast<ptrdiff_t>(p),
                                                  knots_.begin() + static_cast<ptrdiff_t>(n), u) -
                                 knots_.begin());
  // The search gives the first knot above u, and the span starts one before it. At u = last() it
  // ends at n, so the last span is used and the index stays in range.
  s = std::clamp(s, p + 1, n) - 1;
  // De Boor in homogeneous coordinates.
  std::array<double, 4 * (max_degree + 1)> d;
  // Only the points s - p to s act on this span. Each is multiplied by its weight, which runs
  // along as the fourth value until the final division.
  for (size_t j = 0; j <= p; ++j) {
    const Coord3& c = points_[s - p + j];
    const double w = weights_.empty() ? 1.0 : weights_[s - p + j];
    d[4 * j] = c.x * w;
    d[4 * j + 1] = c.y * w;
    d[4 * j + 2] = c.z * w;
    d[4 * j + 3] = w;
  }
  for (size_t r = 1; r <= p; ++r) {
    // Downwards, because step r needs d[j - 1] as step r - 1 left it.
    for (size_t j = p; j >= r; --j) {
      const double lo = knots_[s - p + j], hi = knots_[s + 1 + j - r];
      // Equal knots would divide by zero; 0 takes the left point instead.
      const double a = hi > lo ? (u - lo) / (hi - lo) : 0.0;
      for (size_t c = 0; c < 4; ++c) d[4 * j + c] = (1 - a) * d[4 * (j - 1) + c] + a * d[4 * j + c];
    }
  }
  const double w = d[4 * p + 3];
  return Coord3{d[4 * p] / w, d[4 * p + 1] / w, d[4 * p + 2] / w};
}

void SplineCurve::grow_box(Coord3& max, Coord3& min) const {
  for (const Coord3& c : points_) {
    stretch_max(max, c);
    stretch_min(min, c);
  }
}

void SplineCurve::map(const PaintContext& ctx, const Matrix44* m, std::vector<ScreenPoint>& out) const {
  if (empty()) return;
  const size_t start = out.size();
  out.push_back(ctx.map(at(first()), m));
  struct Piece {
    double t0, t1;
    ScreenPoint a, b;
    int depth;
  };
  std::vector<Piece> stack;
  for (size_t s = static_cast<size_t>(degree_); s < points_.size(); ++s) {
    const double t0 = knots_[s], t1 = knots_[s + 1];
    // Repeated knots make spans without length, which add no points.
    if (!(t1 > t0)) continue;
    stack.push_back({t0, t1, out.back(), ctx.map(at(t1), m), 0});
    while (!stack.empty()) {
      const Piece piece = stack.back();
      stack.pop_back();
      const double tm = (piece.t0 + piece.t1) / 2;
      const ScreenPoint mid = ctx.map(at(tm), m);
      const bool flat = piece.depth >= min_halvings && off_chord(mid, piece.a, piece.b) <= 0.5;
      if (flat || piece.depth >= max_halvings || out.size() - start >= max_screen_points) {
        // Only the end is added, as the start is already in the list from the piece before.
        out.push_back(piece.b);
        continue;
      }
      // The left half first: it comes off the stack first.
      stack.push_back({tm, piece.t1, mid, piece.b, piece.depth + 1});
      stack.push_back({piece.t0, tm, piece.a, mid, piece.depth + 1});
    }
  }
}

}  // namespace orvanta::dxf
