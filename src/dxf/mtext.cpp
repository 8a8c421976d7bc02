/*
 * Lays out a paragraph as lines stacked downwards and draws each through the placing code of
 * Text_. The constructor fixes alignment and line distance; painting and extents both start from
 * first_top() and step along the turned up direction, so they agree on where lines lie.
 */
#include "dxf/mtext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvanta::dxf {

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

}  // namespace

// The base is initialised before the members, so joined() reads the lines before they are moved
// away.
MText_::MText_(const Coord3& extrusion, int32_t colour_number, double height, const Coord3& insertion,
               std::vector<std::string> lines, int32_t attachment, double rotation_degrees, double spacing_factor)
    : Text_(extrusion, 0, colour_number, height, joined(lines), insertion, insertion),
      lines_(std::move(lines)),
      attachment_(attachment >= 1 && attachment <= 9 ? attachment : 1) {
  // Each line hangs by its cap top: the column picks the horizontal
  // alignment, the row is worked out from the line's place in the text.
  justification_ = (attachment_ - 1) % 3;
  // Attachment 6 gives column 2, right, and row 1, middle.
  vertical_ = 3;
  const double factor = std::isfinite(spacing_factor) && spacing_factor > 0 ? std::min(spacing_factor, 4.0) : 1.0;
  // Top to top: height 3 at factor 1 gives 5.
  spacing_ = std::isfinite(height) ? height * 5.0 / 3.0 * factor : 0.0;
  set_shape(rotation_degrees, 1.0, 0.0, 3);
}

double MText_::first_top() const {
  // From the first cap top to the last base line: height 3, spacing 5 and three lines give 13, so
  // a middle attachment starts at 6.5. There must be at least one line, as the unsigned count less
  // one would wrap; both callers check.
  const double block = height_ + spacing_ * static_cast<double>(lines_.size() - 1);
  switch ((attachment_ - 1) / 3) {
    case 1: return block / 2;
    case 2: return block;
    default: return 0;
  }
}

void MText_::grow_extents(Coord3& max, Coord3& min) const {
  // The insertion point counts even when the height is unusable or there are no lines.
  Point_::grow_extents(max, min);
  if (!std::isfinite(height_) || lines_.empty()) return;
  const double top = first_top();
  const double bottom = top - height_ - spacing_ * static_cast<double>(lines_.size() - 1);
  const double cs = std::cos(rotation_), sn = std::sin(rotation_);
  for (double y : {top, bottom}) {
    const Coord3 p = coord_add(position_, Coord3{-sn * y, cs * y, 0.0});
    stretch_max(max, p);
    stretch_min(min, p);
  }
}

void MText_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (lines_.empty() || !(height_ > 0) || !std::isfinite(height_)) return;
  Matrix44 own;
  const Matrix44* m = chain_into(ocs_.get(), parent, own);
  const double cs = std::cos(rotation_), sn = std::sin(rotation_);
  const Coord3 along{cs * height_, sn * height_, 0.0};
  const Coord3 up{-sn * height_, cs * height_, 0.0};
  // Without a matrix the text's own coordinates are compared with the visible box directly.
  if (m == nullptr && ctx.visible != nullptr) {
    // Out of reach of the picture whatever the glyphs: judged at once. No
    // line is longer than the whole text.
    const double reach = (static_cast<double>(text_.size()) + 2.0) * 2.0 * height_ +
                         spacing_ * static_cast<double>(lines_.size()) + height_;
    const WorldBox& v = *ctx.visible;
    if (!(position_.x + reach >= v.min_x && position_.x - reach <= v.max_x && position_.y + reach >= v.min_y &&
          position_.y - reach <= v.max_y)) {
      return;
    }
  }
  // Every line is as high: under a pixel, none of them shows.
  const ScreenPoint base = ctx.map(position_, m);
  // Measured over four cap heights, so only caps under half a pixel stop here; place() tests each
  // line more finely.
  const ScreenPoint top_point = ctx.map(coord_add(position_, Coord3{up.x * 4, up.y * 4, 0.0}), m);
  if (std::hypot(static_cast<double>(top_point.x) - base.x, static_cast<double>(top_point.y) - base.y) < 2.0) return;
  double top = first_top();
  for (const std::string& line : lines_) {
    if (!line.empty()) {
      const Coord3 p = coord_add(position_, Coord3{-sn * top, cs * top, 0.0});
      place(ctx, m, p, along, up, Coord3{}, line);
    }
    // Empty lines also step down, which keeps blank paragraphs as gaps.
    top -= spacing_;
  }
}

}  // namespace orvanta::dxf
