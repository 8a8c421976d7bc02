// The entities of one class within a layer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/entity.h"

namespace orvanta::dxf {

class Block_;
class DXF_Layer;

class Entity_List {
 public:
  Entity_List(std::string name, DXF_Layer* layer = nullptr);
  ~Entity_List();
  Entity_List(const Entity_List&) = delete;
  Entity_List& operator=(const Entity_List&) = delete;

  const std::string& name() const { return name_; }
  DXF_Layer* layer() const { return layer_; }
  void set_layer(DXF_Layer* layer) { layer_ = layer; }

  void add(std::unique_ptr<DXF_Entity> entity) {
    entities_.push_back(std::move(entity));
    changed();
  }
  // Takes the last entity out (the caller owns it then).
  std::unique_ptr<DXF_Entity> take_last();
  int32_t entity_count() const { return static_cast<int32_t>(entities_.size()); }
  DXF_Entity& entity(int32_t i) const { return *entities_[static_cast<size_t>(i)]; }
  const std::vector<std::unique_ptr<DXF_Entity>>& entities() const { return entities_; }

  // Paints every entity in order and marks each with the tag: prepare, then
  // paint_prepared.
  void paint_all(int32_t tag, const PaintContext& ctx, const Matrix44* parent);
  // Marks every entity with the tag and works out the bounds used to cull.
  void prepare(int32_t tag);
  // Paints every entity in order. At the top level, entities out of the
  // context's visible box are passed over by their bounds alone, without
  // touching them, so a zoomed-in view costs about what it shows. Changes
  // nothing once prepared, so several threads may paint parts of one
  // picture at once.
  void paint_prepared(const PaintContext& ctx, const Matrix44* parent) const;
  void grow_extents(Coord3& max, Coord3& min) const;

  // The first block of that name in list order, or null. Indexed, so binding
  // many references to many blocks stays linear.
  Block_* find_block(std::string_view name) const;

 private:
  std::string name_;
  DXF_Layer* layer_;
  // The entities' world bounds side by side, built when prepared; entities
  // do not move once read.
  struct CullBox {
    float bounds[4];
    DXF_Entity::WhenCulled when_culled;
  };
  void changed() {
    boxes_.clear();
    tag_.reset();
  }

  std::vector<std::unique_ptr<DXF_Entity>> entities_;
  std::vector<CullBox> boxes_;
  // The tag every entity carries, once prepared.
  std::optional<int32_t> tag_;
  mutable std::unordered_map<std::string_view, Block_*> block_index_;
  mutable size_t indexed_ = 0;
};

}  // namespace orvanta::dxf
