#include "dxf/point_entities.h"

#include <cmath>
#include <numbers>

namespace orvanta::dxf {

namespace {

constexpr double deg_to_rad = std::numbers::pi / 180.0;

// The circle's screen box is large enough for an ellipse; 64-bit so that far
// off-screen points cannot overflow the comparison.
bool box_drawable(ScreenPoint p1, ScreenPoint p2) {
  return int64_t{p1.x} + 1 < p2.x && int64_t{p2.y} + 1 < p1.y;
}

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

void Text_::paint(const PaintContext& ctx, const Matrix44*) const { paint_text(ctx, text_); }

void Text_::grow_extents(Coord3& max, Coord3& min) const {
  Point_::grow_extents(max, min);
  if (!std::isfinite(height_)) return;
  const Coord3 top = coord_add(position_, Coord3{0.0, height_, 0.0});
  stretch_max(max, top);
  stretch_min(min, top);
}

void Text_::paint_text(const PaintContext& ctx, const std::string& text) const {
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  const ScreenPoint a = ctx.map(world_origin, nullptr);
  const ScreenPoint b = ctx.map(Coord3{0.0, height_, 0.0}, nullptr);
  const int64_t h = int64_t{a.y} - b.y;
  // Less than a pixel high (or upside down): nothing to read.
  if (h < 1) return;
  c.set_font_height(static_cast<int>(std::min<int64_t>(h + 2, INT32_MAX)));
  c.set_font_colour(ink(ctx));
  switch (justification_) {
    case 0: c.set_text_align(Canvas::TextAlign::left); break;
    case 1: c.set_text_align(Canvas::TextAlign::centre); break;
    case 2: c.set_text_align(Canvas::TextAlign::right); break;
    default: break;  // keeps whatever the previous text left
  }
  const ScreenPoint p = ctx.map(alignment_, ocs_.get());
  if (ctx.visible != nullptr) {
    // Far enough outside that no glyph can reach the picture: glyphs are
    // narrower than twice the cell height and reach at most one cell below
    // the base line. The font and alignment are set all the same.
    const double world_per_pixel = std::fabs(height_) / static_cast<double>(h);
    const double reach_x = (static_cast<double>(text.size()) * 2.0 + 2.0) * (h + 2) * world_per_pixel;
    const double reach_y = 2.0 * (h + 2) * world_per_pixel;
    const Coord3 w = ocs_ ? apply_transform(*ocs_, alignment_) : alignment_;
    const WorldBox& v = *ctx.visible;
    if (w.x + reach_x < v.min_x || w.x - reach_x > v.max_x || w.y + reach_y < v.min_y ||
        w.y - reach_y > v.max_y) {
      return;
    }
  }
  c.text_out(p.x, p.y, text);
}

// ---- Attrib_ / Attdef_ ----

Attrib_::Attrib_(const Coord3& extrusion, int32_t colour_number, double height,
                 int32_t justification, int32_t flags, std::string value, std::string tag,
                 const Coord3& alignment, const Coord3& insertion)
    : Text_(extrusion, justification, colour_number, height, std::move(tag), alignment, insertion),
      value_(std::move(value)),
      visible_((flags & 1) == 0) {}

void Attrib_::paint(const PaintContext& ctx, const Matrix44*) const {
  if (visible_) paint_text(ctx, value_);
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
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  const Matrix44* m = chain_transforms(ocs_.get(), parent);
  const Coord3 r{radius_, radius_, radius_};
  const ScreenPoint p1 = ctx.map(coord_sub(position_, r), m);
  const ScreenPoint p2 = ctx.map(coord_add(position_, r), m);
  if (box_drawable(p1, p2)) {
    c.ellipse(p1.x, p1.y, p2.x, p2.y);
  } else {
    c.pixel(p1.x, p1.y, ink(ctx));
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
  Canvas& c = *ctx.canvas;
  use_pen(c, ink(ctx));
  // The matrix is copied: the mapper may chain transforms of its own.
  const Matrix44* chained = chain_transforms(ocs_.get(), parent);
  Matrix44 own;
  const Matrix44* m = nullptr;
  if (chained != nullptr) {
    own = *chained;
    m = &own;
  }
  const Coord3 r{radius_, radius_, radius_};
  const ScreenPoint p1 = ctx.map(coord_sub(position_, r), m);
  const ScreenPoint p2 = ctx.map(coord_add(position_, r), m);
  if (!box_drawable(p1, p2)) {
    c.pixel(p1.x, p1.y, ink(ctx));
    return;
  }
  const Coord3& o = position_;
  const ScreenPoint s = ctx.map(
      Coord3{o.x + radius_ * std::cos(start_), o.y + radius_ * std::sin(start_), o.z + radius_}, m);
  const ScreenPoint f = ctx.map(
      Coord3{o.x + radius_ * std::cos(end_), o.y + radius_ * std::sin(end_), o.z + radius_}, m);
  c.arc(p1.x, p1.y, p2.x, p2.y, s.x, s.y, f.x, f.y);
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
