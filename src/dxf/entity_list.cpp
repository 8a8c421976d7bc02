#include "dxf/entity_list.h"

#include "dxf/block_entities.h"

namespace orvanta::dxf {

Entity_List::Entity_List(std::string name, DXF_Layer* layer)
    : name_(std::move(name)), layer_(layer) {}

Entity_List::~Entity_List() = default;

std::unique_ptr<DXF_Entity> Entity_List::take_last() {
  if (entities_.empty()) return nullptr;
  std::unique_ptr<DXF_Entity> e = std::move(entities_.back());
  entities_.pop_back();
  // The index may name the entity that left.
  block_index_.clear();
  indexed_ = 0;
  return e;
}

void Entity_List::paint_all(int32_t tag, const PaintContext& ctx, const Matrix44* parent) {
  for (auto& e : entities_) {
    e->paint(ctx, parent);
    e->set_map_tag(tag);
  }
}

void Entity_List::grow_extents(Coord3& max, Coord3& min) const {
  for (const auto& e : entities_) e->grow_extents(max, min);
}

Block_* Entity_List::find_block(std::string_view name) const {
  for (; indexed_ < entities_.size(); ++indexed_) {
    if (auto* b = dynamic_cast<Block_*>(entities_[indexed_].get())) {
      block_index_.try_emplace(b->name(), b);  // the first of a name wins
    }
  }
  auto it = block_index_.find(name);
  return it == block_index_.end() ? nullptr : it->second;
}

}  // namespace orvanta::dxf
