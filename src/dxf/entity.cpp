/*
 * Gives drawing entities their common behaviour: the object coordinate system, the world box used
 * for culling, and the colour state. An extrusion becomes a matrix, which later carries the
 * entity's own box into world x and y. That box is worked out once and kept, so the matrix must be
 * in place before the bounds are first asked for. A colour number is assigned before a true
 * colour, which is compared with it.
 */
#include "dxf/entity.h"

#include <cctype>
#include <algorithm>
#include <cmath>

namespace orvanta::dxf {

void ocs_axes(const Coord3& n, Coord3& ax, Coord3& ay) {
  constexpr double limit = 1.0 / 64.0;
  // Near the z axis a cross product with z would almost vanish, so y takes over: (0, 0, -1) gives
  // ax (-1, 0, 0) and ay (0, 1, 0).
  const Coord3& w = (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? world_y_axis : world_z_axis;
  ax = unit_vector(cross_product(w, n));
  ay = unit_vector(cross_product(n, ax));
}

std::string DXF_Entity::type_word() const {
  std::string word = class_name();
  if (!word.empty()) word.pop_back();  // "Point_" -> "Point"
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

void DXF_Entity::build_ocs(const Coord3& extrusion) {
  if (same_coord(extrusion, world_z_axis)) {
    ocs_.reset();
    return;
  }
  Coord3 ax, ay;
  ocs_axes(extrusion, ax, ay);
  ocs_ = std::make_unique<Matrix44>(axes_matrix(ax, ay, extrusion));
}

Coord3 DXF_Entity::extrusion() const {
  if (!ocs_) return world_z_axis;
  return Coord3{ocs_->at(2, 0), ocs_->at(2, 1), ocs_->at(2, 2)};
}

void DXF_Entity::bind_block_list(Entity_List*) {}

bool DXF_Entity::own_bounds(Coord3&, Coord3&) const { return false; }

bool DXF_Entity::on_one_pixel(const PaintContext& ctx, const Matrix44* parent, ScreenPoint& pixel) const {
  if (parent != nullptr || ctx.visible == nullptr) return false;
  const float* b = world_bounds();
  if (!std::isfinite(b[0]) || !std::isfinite(b[2])) return false;
  pixel = ctx.map(Coord3{b[0], b[1], 0}, nullptr);
  const ScreenPoint far = ctx.map(Coord3{b[2], b[3], 0}, nullptr);
  return pixel.x == far.x && pixel.y == far.y;
}

void DXF_Entity::cache_bounds() const {
  Coord3 lo{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  Coord3 hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  bool known = own_bounds(lo, hi);
  double min_x = lo.x, min_y = lo.y, max_x = hi.x, max_y = hi.y;
  Matrix44 scratch;
  const Matrix44* own = known ? own_matrix(scratch) : nullptr;
  if (own != nullptr) {
    // The corners of the own box, carried to the world.
    min_x = min_y = HUGE_VAL;
    max_x = max_y = -HUGE_VAL;
    // Each bit of i picks low or high on one axis, so 5 is high x, low y, high z. A tilted matrix
    // can turn z into world x or y, hence all eight.
    for (int i = 0; i < 8; ++i) {
      const Coord3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
      const Coord3 w = apply_transform(*own, c);
      min_x = std::min(min_x, w.x);
      min_y = std::min(min_y, w.y);
      max_x = std::max(max_x, w.x);
      max_y = std::max(max_y, w.y);
    }
  }
  known = known && std::isfinite(min_x) && std::isfinite(min_y) && std::isfinite(max_x) &&
          std::isfinite(max_y) && min_x <= max_x && min_y <= max_y;
  if (!known) {
    // Nothing to judge by: never culled.
    bounds_[0] = bounds_[1] = -HUGE_VALF;
    bounds_[2] = bounds_[3] = HUGE_VALF;
    return;
  }
  // The cast rounds to nearest and may land inside the box: 0.1 becomes about 0.1000000015, so the
  // next float below is taken.
  auto down = [](double v) {
    const float f = static_cast<float>(v);
    return f > v ? std::nextafter(f, -HUGE_VALF) : f;
  };
  auto up = [](double v) {
    const float f = static_cast<float>(v);
    return f < v ? std::nextafter(f, HUGE_VALF) : f;
  };
  bounds_[0] = down(min_x);
  bounds_[1] = down(min_y);
  bounds_[2] = up(max_x);
  bounds_[3] = up(max_y);
}

void DXF_Entity::assign_colour_number(int32_t number) {
  colour_number_ = number;
  colour_ = aci_colour(number);
  // A by-block kind survives a new number; only a true colour is dropped.
  if (colour_kind_ == ColourKind::true_colour) colour_kind_ = ColourKind::indexed;
}

void DXF_Entity::assign_true_colour(uint32_t colour) {
  if (repeats_palette(colour_number_, colour & 0xFFFFFF)) return;
  colour_ = colour & 0xFFFFFF;
  colour_kind_ = ColourKind::true_colour;
}

}  // namespace orvanta::dxf
