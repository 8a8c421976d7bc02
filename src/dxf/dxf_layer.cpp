#include "dxf/dxf_layer.h"

#include <cstring>

namespace orvanta::dxf {

DXF_Layer::DXF_Layer(std::string name) : name_(std::move(name)) {}

DXF_Layer::~DXF_Layer() {
  while (!lists_.empty()) lists_.pop_back();  // last first
}

Entity_List* DXF_Layer::find_list(std::string_view name) const {
  for (const auto& l : lists_) {
    if (l->name() == name) return l.get();
  }
  return nullptr;
}

Entity_List& DXF_Layer::list_by_name(const std::string& name) {
  if (Entity_List* l = find_list(name)) return *l;
  lists_.push_back(std::make_unique<Entity_List>(name, this));
  return *lists_.back();
}

void DXF_Layer::add_entity(std::unique_ptr<DXF_Entity> entity) {
  DXF_Entity& e = *entity;
  // Class names are literals: the same pointer means the same list as last time.
  const char* class_name = e.class_name();
  if (class_name != last_class_ || last_list_ == nullptr) {
    last_list_ = &list_by_name(class_name);
    last_class_ = class_name;
  }
  last_list_->add(std::move(entity));
  // Colours 0 (by block) and 256 (by layer) both come out as drawing colour 0.
  if ((e.colour() != 0 && e.colour() != 256) || e.has_true_colour()) return;
  e.assign_colour_number(colour_number_);
  if (true_colour_ >= 0) e.assign_true_colour(static_cast<uint32_t>(true_colour_));
}

void DXF_Layer::remove_list(int32_t i) {
  last_list_ = nullptr;
  lists_.erase(lists_.begin() + i);
}

void DXF_Layer::grow_extents(Coord3& max, Coord3& min) const {
  for (const auto& l : lists_) l->grow_extents(max, min);
}

}  // namespace orvanta::dxf
