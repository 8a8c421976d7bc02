#include "dxf/block_entities.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "dxf/entity_list.h"

namespace orvanta::dxf {

namespace {

// The blocks this thread is painting, outermost first. Per thread, as parts
// of one picture may be painted side by side.
thread_local std::vector<const Block_*> painting;

}  // namespace

// ---- Block_ ----

Block_::Block_(std::string name, const Coord3& base) : name_(std::move(name)), base_(base) {
  if (!same_coord(base, world_origin)) {
    ocs_ = std::make_unique<Matrix44>(translation_matrix(coord_sub(world_origin, base)));
  }
}

Block_::~Block_() = default;

void Block_::bind_block_list(Entity_List* list) {
  if (bound_list_ == list) return;  // and so is everything it reaches
  std::vector<Block_*> work{this};
  while (!work.empty()) {
    Block_* b = work.back();
    work.pop_back();
    if (b->bound_list_ == list) continue;
    b->bound_list_ = list;
    for (auto& e : b->entities_) {
      if (auto* insert = dynamic_cast<Insert_*>(e.get())) {
        Block_* inner = insert->bind_own_block(list);
        if (inner != nullptr && inner->bound_list_ != list) work.push_back(inner);
      }
    }
  }
}

void Block_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  if (parent == nullptr) return;
  // A block met again inside itself draws nothing there; past the nesting
  // limit, or once the picture's budget is spent, nothing is drawn.
  if (painting.size() >= static_cast<size_t>(max_block_nesting)) return;
  if (std::find(painting.begin(), painting.end(), this) != painting.end()) return;
  BlockBudget& budget = *ctx.block_budget;  // a reference always hands one on
  if (budget.left < weight_) {
    budget.left = 0;
    return;
  }
  budget.left -= weight_;
  struct Guard {
    explicit Guard(const Block_* b) { painting.push_back(b); }
    ~Guard() { painting.pop_back(); }
  } guard(this);
  // Own storage: the shared product buffer is overwritten by every entity.
  Matrix44 m2;
  const Matrix44* m = parent;
  if (ocs_) {
    matrix_product(*ocs_, *parent, m2);
    m = &m2;
  }
  for (const auto& e : entities_) e->paint(ctx, m);
}

bool Block_::content_bounds(Coord3& min, Coord3& max) const {
  if (measured_ != 2 || !cull_known_ || cull_.empty()) return false;
  const Coord3 shift = coord_sub(world_origin, base_);
  stretch_min(min, coord_add(Coord3{cull_.min_x, cull_.min_y, 0}, shift));
  stretch_max(max, coord_add(Coord3{cull_.max_x, cull_.max_y, 0}, shift));
  return true;
}

void Block_::measure() {
  cull_known_ = true;
  nesting_ = 0;
  weight_ = 1;
  for (const auto& e : entities_) {
    weight_ += e->paint_weight();
    if (dynamic_cast<const Attdef_*>(e.get())) continue;  // definitions are not drawn
    const auto* insert = dynamic_cast<const Insert_*>(e.get());
    const Block_* inner = insert ? insert->block() : nullptr;
    // A block still being measured contains this one: a circle.
    const bool inner_done = inner != nullptr && inner->measured_ == 2;
    if (inner_done) nesting_ = std::max(nesting_, inner->nesting_ + 1);
    Coord3 hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, lo{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    if (insert == nullptr || inner_done) {
      e->grow_extents(hi, lo);
    } else {
      insert->Point_::grow_extents(hi, lo);
    }
    if (std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y)) {
      extent_.add(lo.x, lo.y);
      extent_.add(hi.x, hi.y);
    }
    if (!cull_known_) continue;
    if (insert != nullptr && !inner_done) {
      cull_known_ = insert->block_name().empty();
      continue;
    }
    const float* b = e->world_bounds();
    if (e->when_culled() != WhenCulled::nothing || !std::isfinite(b[0]) || !std::isfinite(b[2])) {
      cull_known_ = false;
      continue;
    }
    cull_.add(b[0], b[1]);
    cull_.add(b[2], b[3]);
  }
  measured_ = 2;
}

BlockNesting Block_::measure_all(const Entity_List& blocks) {
  BlockNesting found;
  struct Step {
    Block_* block;
    size_t next;  // the next content to look at
  };
  std::vector<Step> stack;
  for (const auto& entity : blocks.entities()) {
    auto* root = dynamic_cast<Block_*>(entity.get());
    if (root == nullptr || root->measured_ != 0) continue;
    root->measured_ = 1;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Step& step = stack.back();
      Block_* inner = nullptr;
      const auto& contents = step.block->entities_;
      while (step.next < contents.size() && inner == nullptr) {
        if (const auto* insert = dynamic_cast<const Insert_*>(contents[step.next++].get())) {
          Block_* b = const_cast<Block_*>(insert->block());
          if (b == nullptr) continue;
          if (b->measured_ == 1) found.circular = true;
          if (b->measured_ == 0) inner = b;
        }
      }
      if (inner != nullptr) {
        inner->measured_ = 1;
        stack.push_back({inner, 0});
        continue;
      }
      step.block->measure();
      found.deepest = std::max(found.deepest, step.block->nesting_);
      stack.pop_back();
    }
  }
  return found;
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
  // The axes fail now, while reading, for an extrusion that has none.
  Coord3 ax, ay;
  ocs_axes(extrusion, ax, ay);
}

Matrix44 Insert_::transform() const {
  const double c = std::cos(rotation_), s = std::sin(rotation_);
  if (same_coord(extrusion_, world_z_axis)) {
    // The usual reference, worked out at once: turned counter-clockwise,
    // scaled, then moved (points are row vectors).
    return Matrix44{{c * scale_.x, s * scale_.y, 0, 0,
                     -s * scale_.x, c * scale_.y, 0, 0,
                     0, 0, scale_.z, 0,
                     position_.x, position_.y, position_.z, 1}};
  }
  Coord3 ax, ay;
  ocs_axes(extrusion_, ax, ay);
  Matrix44 m = rotation_z(c, -s);
  matrix_product(m, scaling_matrix(scale_), m);
  matrix_product(m, translation_matrix(position_), m);
  matrix_product(m, axes_matrix(ax, ay, extrusion_), m);
  return m;
}

Block_* Insert_::resolve_block() {
  if (block_ != nullptr) return block_;
  Block_* found = block_list_ ? block_list_->find_block(block_name_) : nullptr;
  if (found == nullptr) throw std::runtime_error("Block reference " + block_name_ + " not found");
  block_ = found;
  return block_;
}

Block_* Insert_::bind_own_block(Entity_List* list) {
  block_list_ = list;
  return block_name_.empty() ? nullptr : resolve_block();
}

void Insert_::bind_block_list(Entity_List* list) {
  if (Block_* b = bind_own_block(list)) b->bind_block_list(list);
}

bool Insert_::own_bounds(Coord3& min, Coord3& max) const {
  // Only a plain extrusion keeps the contents' heights out of x and y.
  if (block_ == nullptr || !same_coord(extrusion_, world_z_axis)) return false;
  return block_->content_bounds(min, max);
}

void Insert_::grow_extents(Coord3& max, Coord3& min) const {
  if (block_ == nullptr || block_->extent_box().empty()) {
    Point_::grow_extents(max, min);
    return;
  }
  const FlatBox& box = block_->extent_box();
  const Coord3 base = block_->base();
  const Matrix44 m = transform();
  for (int i = 0; i < 4; ++i) {
    const Coord3 corner{((i & 1) ? box.max_x : box.min_x) - base.x, ((i & 2) ? box.max_y : box.min_y) - base.y, -base.z};
    const Coord3 w = apply_transform(m, corner);
    stretch_max(max, w);
    stretch_min(min, w);
  }
}

void Insert_::paint(const PaintContext& ctx, const Matrix44* parent) const {
  // Attributes stand in the drawing's coordinates: no matrix of ours.
  for (const auto& a : attributes_) a->paint(ctx, nullptr);
  if (culled(ctx, parent)) return;  // the contents lie out of sight
  if (block_name_.empty() || block_ == nullptr) return;
  Matrix44 m = transform();
  if (parent != nullptr) matrix_product(m, *parent, m);
  // What the contents coloured by block draw in.
  PaintContext inner = ctx;
  inner.block_ink = ink(ctx);
  BlockBudget own;
  if (inner.block_budget == nullptr) inner.block_budget = &own;
  block_->paint(inner, &m);
}

}  // namespace orvanta::dxf
