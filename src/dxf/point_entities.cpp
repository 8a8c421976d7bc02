#include "dxf/point_entities.h"

#include "dxf/screen_curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvanta::dxf {

namespace {

constexpr double deg_to_rad = std::numbers::pi / 180.0;

// First quarter point (degrees) passed going counter-clockwise from a, and
// the one where the walk stops, both in 0, 90, 180, 270.
int quarter_start(int a) {
  int w = ((a + 90) / 90) * 90;
  return w == 360 ? 0 : w;
}
int quarter_stop(int b) {
  int s = ((b + 89) / 90) * 90;
  return s == 360 ? 0 : s;
}

// Whole degrees in 0..359 for the walk. Angles inside 0..360 are unchanged;
// others are brought into the circle so the walk always ends.
int walk_degrees(double degrees) {
  double t = std::trunc(std::fmod(degrees, 360.0));
  if (t < 0) t += 360.0;
  if (t >= 360.0) t = 0.0;
  return static_cast<int>(t);
}

// The screen image of the step d from own point p (carried by m), found to
// a fraction of a pixel: a short step is mapped lengthened, then shrunk back.
void screen_step(const PaintContext& ctx, const Matrix44* m, const Coord3& p, ScreenPoint at, const Coord3& d,
                 double& x, double& y) {
  ScreenPoint q = ctx.map(coord_add(p, d), m);
  x = q.x - at.x;
  y = q.y - at.y;
  const double length = std::hypot(x, y);
  if (length >= 1 && length < 256) {
    const double k = std::floor(1024 / length);
    q = ctx.map(coord_add(p, Coord3{d.x * k, d.y * k, d.z * k}), m);
    x = (q.x - at.x) / k;
    y = (q.y - at.y) / k;
  }
}

}  // namespace

// ---- Point_ ----

Point_::Point_(const Coord3& extrusion, int32_t colour_number, const Coord3& position)
    : position_(position) {
  assign_colour_number(colour_number);
  build_ocs(extrusion);
}

bool Point_::own_bounds(Coord3& min, Coord3& max) const {
  Point_::grow_extents(max, min);
  return true;
}

void Point_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  const ScreenPoint p = ctx.map(position_, chain_transforms(ocs_.get(), parent));
  c.move_to(p.x - 2, p.y - 2);
  c.line_to(p.x + 3, p.y + 3);
  c.move_to(p.x - 2, p.y + 2);
  c.line_to(p.x + 3, p.y - 3);
}

void Point_::grow_extents(Coord3& max, Coord3& min) const {
  stretch_max(max, position_);
  stretch_min(min, position_);
}

// ---- Text_ ----

Text_::Text_(const Coord3& extrusion, int32_t justification, int32_t colour_number, double height,
             std::string text, const Coord3& alignment, const Coord3& insertion)
    : Point_(extrusion, colour_number, insertion),
      height_(height),
      text_(std::move(text)),
      alignment_(same_coord(alignment, world_origin) ? insertion : alignment),
      justification_(justification) {}

void Text_::paint(const PaintContext& ctx, const Matrix44* parent) const { paint_text(ctx, text_, parent); }

void Text_::grow_extents(Coord3& max, Coord3& min) const {
  Point_::grow_extents(max, min);
  if (!std::isfinite(height_)) return;
  const Coord3 top = coord_add(position_, Coord3{0.0, height_, 0.0});
  stretch_max(max, top);
  stretch_min(min, top);
}

void Text_::set_shape(double rotation_degrees, double width_factor, double oblique_degrees, int32_t vertical) {
  rotation_ = std::isfinite(rotation_degrees) ? std::fmod(rotation_degrees, 360.0) * deg_to_rad : 0.0;
  width_factor_ = std::isfinite(width_factor) && width_factor != 0 ? std::clamp(std::fabs(width_factor), 0.01, 100.0) : 1.0;
  // Past 85 degrees a glyph lies flat on its base line.
  oblique_ = std::isfinite(oblique_degrees) ? std::clamp(std::remainder(oblique_degrees, 360.0), -85.0, 85.0) * deg_to_rad : 0.0;
  vertical_ = vertical >= 0 && vertical <= 3 ? vertical : 0;
}

void Text_::paint_text(const PaintContext& ctx, const std::string& text, const Matrix44* parent) const {
  // A height of zero, below zero or past all measure has nothing to read.
  if (text.empty() || !(height_ > 0) || !std::isfinite(height_)) return;
  Matrix44 own;
  const Matrix44* m = chain_into(ocs_.get(), parent, own);
  // Aligned (3) and fit (5) run from the insertion point to the second
  // point; the other alignments hang on the second point, left on the base
  // line on the first.
  if (m == nullptr && ctx.visible != nullptr) {
    // Most texts stand alone and out of sight: judged before any turning.
    const double reach = (static_cast<double>(text.size()) + 2.0) * 2.0 * height_ * std::max(1.0, width_factor_);
    const double far = reach + std::hypot(alignment_.x - position_.x, alignment_.y - position_.y);
    const WorldBox& v = *ctx.visible;
    if (!(position_.x + far >= v.min_x && position_.x - far <= v.max_x && position_.y + far >= v.min_y &&
          position_.y - far <= v.max_y)) {
      return;
    }
  }
  const bool two_points = justification_ == 3 || justification_ == 5;
  const bool on_second = !two_points && (justification_ != 0 || vertical_ != 0);
  const Coord3& p = on_second ? alignment_ : position_;
  const Coord3 span = coord_sub(alignment_, position_);
  double rotation = rotation_;
  if (two_points && (span.x != 0 || span.y != 0)) rotation = std::atan2(span.y, span.x);
  const double cs = std::cos(rotation), sn = std::sin(rotation), lean = std::tan(oblique_);
  const Coord3 along{cs * height_ * width_factor_, sn * height_ * width_factor_, 0.0};
  const Coord3 up{(-sn + cs * lean) * height_, (cs + sn * lean) * height_, 0.0};
  if (ctx.visible != nullptr) {
    // Far enough outside that no glyph can reach the picture: glyphs are
    // narrower than two cap heights and reach at most two below the base
    // line.
    auto world = [&](const Coord3& q) { return m ? apply_transform(*m, q) : q; };
    const Coord3 w = world(p);
    const Coord3 top = world(coord_add(p, up));
    const Coord3 end = world(alignment_);
    const double cap = std::hypot(top.x - w.x, top.y - w.y);
    const double reach = (static_cast<double>(text.size()) + 2.0) * 2.0 * cap * std::max(1.0, width_factor_) +
                         (two_points ? std::hypot(end.x - w.x, end.y - w.y) : 0.0);
    const WorldBox& v = *ctx.visible;
    if (!(w.x + reach >= v.min_x && w.x - reach <= v.max_x && w.y + reach >= v.min_y && w.y - reach <= v.max_y)) {
      return;
    }
  }
  place(ctx, m, p, along, up, two_points ? span : Coord3{}, text);
}

void Text_::place(const PaintContext& ctx, const Matrix44* m, const Coord3& p, const Coord3& along,
                  const Coord3& up, const Coord3& span, std::string_view text) const {
  const ScreenPoint a = ctx.map(p, m);
  TextPlacement t;
  t.x = a.x;
  t.y = a.y;
  screen_step(ctx, m, p, a, up, t.vx, t.vy);
  // Under a pixel high there is nothing to read: most texts of a whole map.
  if (!(std::hypot(t.vx, t.vy) >= 1.0)) return;
  screen_step(ctx, m, p, a, along, t.ux, t.uy);
  t.horizontal = justification_ >= 0 && justification_ <= 5 ? justification_ : 0;
  t.vertical = vertical_;
  t.utf8 = utf8_;
  if (span.x != 0 || span.y != 0 || span.z != 0) {
    double sx = 0, sy = 0;
    screen_step(ctx, m, p, a, span, sx, sy);
    t.span = std::hypot(sx, sy);
  }
  Canvas& c = *ctx.canvas;
  c.set_font_colour(ink(ctx));
  c.place_text(t, text);
}

// ---- Attrib_ / Attdef_ ----

Attrib_::Attrib_(const Coord3& extrusion, int32_t colour_number, double height,
                 int32_t justification, int32_t flags, std::string value, std::string tag,
                 const Coord3& alignment, const Coord3& insertion)
    : Text_(extrusion, justification, colour_number, height, std::move(tag), alignment, insertion),
      value_(std::move(value)),
      visible_((flags & 1) == 0) {}

void Attrib_::paint(const PaintContext& ctx, const Matrix44*) const {
  if (visible_) paint_text(ctx, value_, nullptr);
}

Attdef_::Attdef_(const Coord3& extrusion, int32_t colour_number, double height,
                 int32_t justification, int32_t flags, std::string value, std::string tag,
                 const Coord3& alignment, const Coord3& insertion, std::string prompt)
    : Attrib_(extrusion, colour_number, height, justification, flags, std::move(value),
              std::move(tag), alignment, insertion),
      prompt_(std::move(prompt)) {}

// ---- Line_ ----

Line_::Line_(const Coord3& start, int32_t colour_number, const Coord3& end)
    : Point_(world_z_axis, colour_number, start), end_(end) {}

bool Line_::own_bounds(Coord3& min, Coord3& max) const {
  Line_::grow_extents(max, min);
  return true;
}

void Line_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  const Matrix44* m = chain_transforms(ocs_.get(), parent);
  const ScreenPoint a = ctx.map(position_, m);
  const ScreenPoint b = ctx.map(end_, m);
  c.move_to(a.x, a.y);
  c.line_to(b.x, b.y);
}

void Line_::grow_extents(Coord3& max, Coord3& min) const {
  Point_::grow_extents(max, min);
  stretch_max(max, end_);
  stretch_min(min, end_);
}

// ---- Circle_ ----

Circle_::Circle_(const Coord3& extrusion, int32_t colour_number, double radius,
                 const Coord3& centre)
    : Point_(extrusion, colour_number, centre), radius_(radius) {}

// The whole circle's box, also for arcs: a part of it is never larger.
bool Circle_::own_bounds(Coord3& min, Coord3& max) const {
  const Coord3 r{std::fabs(radius_), std::fabs(radius_), std::fabs(radius_)};
  stretch_min(min, coord_sub(position_, r));
  stretch_max(max, coord_add(position_, r));
  return true;
}

void Circle_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  paint_curve(ctx, parent, 0.0, 2.0 * std::numbers::pi);
}

void Circle_::paint_curve(const PaintContext& ctx, const Matrix44* parent, double start, double sweep) const {
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  Matrix44 own;
  const Matrix44* m = chain_into(ocs_.get(), parent, own);
  std::vector<ScreenPoint>& points = curve_points();
  points.clear();
  map_arc(ctx, m, position_, radius_, start, sweep, points);
  // An outline, never filled: whatever lies under it stays in sight.
  if (points.size() == 1) {
    c.pixel(points[0].x, points[0].y, ink(ctx));
  } else if (!points.empty()) {
    c.polyline(points.data(), static_cast<int>(points.size()));
  }
}

void Circle_::grow_extents(Coord3& max, Coord3& min) const {
  stretch_max(max, coord_add(position_, Coord3{radius_, radius_, 0.0}));
  stretch_min(min, coord_sub(position_, Coord3{radius_, radius_, 0.0}));
}

// ---- Arc_ ----

Arc_::Arc_(const Coord3& extrusion, int32_t colour_number, double radius, double start_angle,
           double end_angle, const Coord3& centre)
    : Circle_(extrusion, colour_number, radius, centre),
      start_(start_angle * deg_to_rad),
      end_(end_angle * deg_to_rad),
      start_degrees_(start_angle),
      end_degrees_(end_angle) {}

void Arc_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (culled(ctx, parent)) return;
  // Counter-clockwise from the start to the end angle; equal angles are a
  // whole circle.
  double sweep = std::remainder(end_ - start_, 2.0 * std::numbers::pi);
  if (sweep <= 0) sweep += 2.0 * std::numbers::pi;
  paint_curve(ctx, parent, std::remainder(start_, 2.0 * std::numbers::pi), sweep);
}

void Arc_::grow_extents(Coord3& max, Coord3& min) const {
  const Coord3& o = position_;
  auto add = [&](double radians) {
    const Coord3 p{o.x + radius_ * std::cos(radians), o.y + radius_ * std::sin(radians), 0.0};
    stretch_max(max, p);
    stretch_min(min, p);
  };
  add(start_);
  add(end_);
  if (!std::isfinite(start_degrees_) || !std::isfinite(end_degrees_)) return;
  int w = quarter_start(walk_degrees(start_degrees_));
  const int s = quarter_stop(walk_degrees(end_degrees_));
  // At most three quarter points lie strictly between two angles.
  for (int steps = 0; w != s && steps < 4; ++steps) {
    add(w * deg_to_rad);
    w = (w + 90) % 360;
  }
}

}  // namespace orvanta::dxf
