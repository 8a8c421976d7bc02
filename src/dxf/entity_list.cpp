#include "dxf/entity_list.h"

#include <algorithm>

#include "dxf/block_entities.h"
#include "dxf/dxf_layer.h"

namespace orvanta::dxf {

Entity_List::Entity_List(std::string name, DXF_Layer* layer)
    : name_(std::move(name)), layer_(layer) {}

Entity_List::~Entity_List() = default;

std::unique_ptr<DXF_Entity> Entity_List::take_last() {
  if (entities_.empty()) return nullptr;
  std::unique_ptr<DXF_Entity> e = std::move(entities_.back());
  entities_.pop_back();
  changed();
  // The index may name the entity that left.
  block_index_.clear();
  indexed_ = 0;
  return e;
}

void Entity_List::prepare(int32_t tag) {
  if (tag_ == tag && boxes_.size() == entities_.size()) return;
  boxes_.clear();
  boxes_.reserve(entities_.size());
  for (auto& e : entities_) {
    e->set_map_tag(tag);
    CullBox box{};
    std::copy_n(e->world_bounds(), 4, box.bounds);
    box.when_culled = e->when_culled();
    boxes_.push_back(box);
  }
  tag_ = tag;
}

void Entity_List::paint_all(int32_t tag, const PaintContext& ctx, const Matrix44* parent) {
  prepare(tag);
  paint_prepared(ctx, parent);
}

void Entity_List::paint_prepared(const PaintContext& ctx, const Matrix44* parent) const {
  // Entities lie scattered over the arena's pages; fetching a few ahead
  // hides most of the memory latency of a large drawing.
  constexpr size_t ahead = 4;
  if (parent == nullptr && layer_ != nullptr && !layer_->shown()) return;
  const size_t n = entities_.size();
  if (ctx.visible == nullptr || parent != nullptr || boxes_.size() != n) {
    for (size_t i = 0; i < n; ++i) {
      if (i + ahead < n) __builtin_prefetch(entities_[i + ahead].get());
      entities_[i]->paint(ctx, parent);
    }
    return;
  }
  const WorldBox& v = *ctx.visible;
  for (size_t i = 0; i < n; ++i) {
    const CullBox& box = boxes_[i];
    if (v.misses(box.bounds)) {
      if (box.when_culled == DXF_Entity::WhenCulled::nothing) continue;
      if (box.when_culled == DXF_Entity::WhenCulled::clear_brush) {
        ctx.canvas->set_brush_style(Canvas::BrushStyle::clear);
        continue;
      }
    }
    if (i + ahead < n && !v.misses(boxes_[i + ahead].bounds)) __builtin_prefetch(entities_[i + ahead].get());
    entities_[i]->paint(ctx, parent);
  }
}

void Entity_List::grow_extents(Coord3& max, Coord3& min) const {
  for (const auto& e : entities_) e->grow_extents(max, min);
}

Block_* Entity_List::find_block(std::string_view name) const {
  // Room for twice as many at a time: reserving each size as it comes
  // would rehash the whole index every few blocks.
  if (indexed_ < entities_.size() && block_index_.bucket_count() < entities_.size())
    block_index_.reserve(entities_.size() * 2);
  for (; indexed_ < entities_.size(); ++indexed_) {
    if (auto* b = dynamic_cast<Block_*>(entities_[indexed_].get())) {
      block_index_.try_emplace(b->name(), b);  // the first of a name wins
    }
  }
  auto it = block_index_.find(name);
  return it == block_index_.end() ? nullptr : it->second;
}

}  // namespace orvanta::dxf
