#include "dxf/block_entities.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "dxf/entity_list.h"

namespace orvanta::dxf {

// ---- Block_ ----

Block_::Block_(std::string name, const Coord3& base) : name_(std::move(name)), base_(base) {
  if (!same_coord(base, world_origin)) {
    ocs_ = std::make_unique<Matrix44>(translation_matrix(coord_sub(world_origin, base)));
  }
}

Block_::~Block_() = default;

void Block_::bind_block_list(Entity_List* list) {
  if (bound_list_ == list) return;
  bound_list_ = list;
  for (auto& e : entities_) {
    if (auto* insert = dynamic_cast<Insert_*>(e.get())) insert->bind_block_list(list);
  }
}

void Block_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  // The blocks this thread is painting, outermost first: a block that refers
  // to itself, directly or through others, draws its contents once and not
  // again inside itself. Per thread, as parts of one picture may be painted
  // side by side.
  static thread_local std::vector<const Block_*> painting;
  if (std::find(painting.begin(), painting.end(), this) != painting.end()) return;
  struct Guard {
    explicit Guard(const Block_* b) { painting.push_back(b); }
    ~Guard() { painting.pop_back(); }
  } guard(this);
  // Own storage: the shared product buffer is overwritten by every entity.
  Matrix44 m2;
  const Matrix44* m = nullptr;
  if (ocs_ && parent) {
    matrix_product(*ocs_, *parent, m2);
    m = &m2;
  } else if (ocs_) {
    m = ocs_.get();
  } else {
    m = parent;
  }
  for (const auto& e : entities_) e->paint(ctx, m);
}

bool Block_::content_bounds(Coord3& min, Coord3& max) const {
  // The blocks being measured on this thread: one met again inside itself
  // cannot be judged.
  static thread_local std::vector<const Block_*> measuring;
  if (std::find(measuring.begin(), measuring.end(), this) != measuring.end()) return false;
  measuring.push_back(this);
  bool known = true;
  Coord3 lo{HUGE_VAL, HUGE_VAL, 0}, hi{-HUGE_VAL, -HUGE_VAL, 0};
  for (const auto& e : entities_) {
    if (dynamic_cast<const Attdef_*>(e.get())) continue;  // definitions are not drawn
    const float* b = e->world_bounds();
    if (e->when_culled() != WhenCulled::nothing || !std::isfinite(b[0]) || !std::isfinite(b[2])) {
      known = false;
      break;
    }
    lo = {std::min<double>(lo.x, b[0]), std::min<double>(lo.y, b[1]), 0};
    hi = {std::max<double>(hi.x, b[2]), std::max<double>(hi.y, b[3]), 0};
  }
  measuring.pop_back();
  if (!known || lo.x > hi.x) return false;
  const Coord3 shift = coord_sub(world_origin, base_);
  stretch_min(min, coord_add(lo, shift));
  stretch_max(max, coord_add(hi, shift));
  return true;
}

// ---- Insert_ ----

Insert_::Insert_(const Coord3& extrusion, int32_t colour_number, double rotation_degrees,
                 const Coord3& scale, const Coord3& insertion, std::string block_name,
                 std::vector<std::unique_ptr<Attrib_>> attributes)
    : Point_() {
  if (attributes.size() > max_attributes) {
    throw std::runtime_error("This version only handles " + std::to_string(max_attributes) +
                             " ATTRIBs");
  }
  position_ = insertion;
  assign_colour_number(colour_number);
  block_name_ = std::move(block_name);
  scale_ = scale;
  attributes_ = std::move(attributes);
  rotation_ = rotation_degrees * std::numbers::pi / 180.0;
  build_ocs(extrusion);
}

void Insert_::build_ocs(const Coord3& extrusion) {
  extrusion_ = extrusion;
  Coord3 ax, ay;
  ocs_axes(extrusion, ax, ay);
  Matrix44 m = rotation_z(std::cos(-rotation_), std::sin(-rotation_));
  matrix_product(m, scaling_matrix(scale_), m);
  matrix_product(m, translation_matrix(position_), m);
  matrix_product(m, axes_matrix(ax, ay, extrusion), m);
  ocs_ = std::make_unique<Matrix44>(m);
}

Block_* Insert_::resolve_block() {
  if (block_ != nullptr) return block_;
  Block_* found = block_list_ ? block_list_->find_block(block_name_) : nullptr;
  if (found == nullptr) throw std::runtime_error("Block reference " + block_name_ + " not found");
  block_ = found;
  return block_;
}

void Insert_::bind_block_list(Entity_List* list) {
  block_list_ = list;
  if (!block_name_.empty()) resolve_block()->bind_block_list(list);
}

bool Insert_::own_bounds(Coord3& min, Coord3& max) const {
  // Only a plain extrusion keeps the contents' heights out of x and y.
  if (block_ == nullptr || !same_coord(extrusion_, world_z_axis)) return false;
  return block_->content_bounds(min, max);
}

void Insert_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  Matrix44 m = *ocs_;
  if (parent != nullptr) matrix_product(m, *parent, m);
  for (const auto& a : attributes_) a->paint(ctx, &m);
  if (culled(ctx, parent)) return;  // the contents lie out of sight
  if (!block_name_.empty() && block_ != nullptr) block_->paint(ctx, &m);
}

}  // namespace orvanta::dxf
