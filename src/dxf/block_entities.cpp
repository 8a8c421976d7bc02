#include "dxf/block_entities.h"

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
  if (painting_) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(painting_);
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

void Insert_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  Matrix44 m = *ocs_;
  if (parent != nullptr) matrix_product(m, *parent, m);
  for (const auto& a : attributes_) a->paint(ctx, &m);
  if (!block_name_.empty() && block_ != nullptr) block_->paint(ctx, &m);
}

}  // namespace orvanta::dxf
