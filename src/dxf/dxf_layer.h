// A layer of the drawing: its colour and its entities, grouped by class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dxf/entity_list.h"

namespace orvanta::dxf {

class DXF_Layer {
 public:
  explicit DXF_Layer(std::string name);
  ~DXF_Layer();
  DXF_Layer(const DXF_Layer&) = delete;
  DXF_Layer& operator=(const DXF_Layer&) = delete;

  const std::string& name() const { return name_; }
  int32_t colour_number() const { return colour_number_; }
  void set_colour_number(int32_t n) { colour_number_ = n; }
  // A true colour (group 420 of the layer table, 0x00BBGGRR); -1 for none.
  int64_t true_colour() const { return true_colour_; }
  void set_true_colour(uint32_t colour) { true_colour_ = colour & 0xFFFFFF; }
  bool frozen() const { return frozen_; }
  void set_frozen(bool frozen) { frozen_ = frozen; }
  // A layer switched off (negative colour) or frozen is not drawn.
  bool shown() const { return colour_number_ >= 0 && !frozen_; }

  // Files the entity in the list of its class (made when missing). An
  // entity coloured by block or by layer takes the layer's colour.
  void add_entity(std::unique_ptr<DXF_Entity> entity);
  // The lists keep their names, so names and lists cannot disagree.
  int32_t list_count() const { return static_cast<int32_t>(lists_.size()); }
  Entity_List& list(int32_t i) const { return *lists_[static_cast<size_t>(i)]; }
  const std::string& list_name(int32_t i) const { return list(i).name(); }
  // The list of that name, appended when missing.
  Entity_List& list_by_name(const std::string& name);
  Entity_List* find_list(std::string_view name) const;
  void remove_list(int32_t i);
  void grow_extents(Coord3& max, Coord3& min) const;

 private:
  std::string name_;
  int32_t colour_number_ = 0;
  int64_t true_colour_ = -1;
  bool frozen_ = false;
  std::vector<std::unique_ptr<Entity_List>> lists_;
  const char* last_class_ = nullptr;
  Entity_List* last_list_ = nullptr;
};

}  // namespace orvanta::dxf
