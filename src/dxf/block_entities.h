// Block definitions and block references (inserts).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dxf/point_entities.h"

namespace orvanta::dxf {

class Block_ : public DXF_Entity {
 public:
  Block_(std::string name, const Coord3& base);
  ~Block_() override;
  const char* class_name() const override { return "Block_"; }
  std::string type_word() const override { return "BLOCK"; }
  Coord3 extrusion() const override { return world_z_axis; }
  void bind_block_list(Entity_List* list) override;
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3&, Coord3&) const override {}  // contents count only where inserted

  const std::string& name() const { return name_; }
  const Coord3& base() const { return base_; }
  void add(std::unique_ptr<DXF_Entity> entity) { entities_.push_back(std::move(entity)); }
  size_t entity_count() const { return entities_.size(); }
  // The box of everything the contents draw, in the coordinates a reference
  // places (after the base point); false when some content cannot be
  // judged by its bounds (texts, state kept, a block that contains itself).
  bool content_bounds(Coord3& min, Coord3& max) const;
  const std::vector<std::unique_ptr<DXF_Entity>>& entities() const { return entities_; }

 private:
  std::string name_;
  Coord3 base_;
  std::vector<std::unique_ptr<DXF_Entity>> entities_;
  // The list the nested references were last bound to: binding again to the
  // same list has nothing to do, and a block reached again through its own
  // contents stops there instead of recursing without end.
  Entity_List* bound_list_ = nullptr;
};

class Insert_ : public Point_ {
 public:
  static constexpr int max_attributes = 16;

  // Throws std::runtime_error for more than 16 attributes.
  Insert_(const Coord3& extrusion, int32_t colour_number, double rotation_degrees,
          const Coord3& scale, const Coord3& insertion, std::string block_name,
          std::vector<std::unique_ptr<Attrib_>> attributes);
  const char* class_name() const override { return "Insert_"; }
  // Rotation, scaling, move to the insertion point, then the object axes.
  void build_ocs(const Coord3& extrusion) override;
  Coord3 extrusion() const override { return extrusion_; }
  // Throws std::runtime_error "Block reference NAME not found".
  void bind_block_list(Entity_List* list) override;
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;

  const std::string& block_name() const { return block_name_; }
  const Coord3& scale() const { return scale_; }
  double rotation() const { return rotation_; }
  int32_t attribute_count() const { return static_cast<int32_t>(attributes_.size()); }
  const Attrib_& attribute(int i) const { return *attributes_[static_cast<size_t>(i)]; }
  const Block_* block() const { return block_; }
  Entity_List* block_list() const { return block_list_; }

 protected:
  // The block's contents, when they can be judged; the attributes are
  // texts that judge themselves.
  bool own_bounds(Coord3& min, Coord3& max) const override;
  WhenCulled when_culled() const override { return attributes_.empty() ? WhenCulled::nothing : WhenCulled::paint; }

 private:
  Block_* resolve_block();

  std::vector<std::unique_ptr<Attrib_>> attributes_;
  std::string block_name_;
  Coord3 scale_;
  double rotation_;
  Coord3 extrusion_;
  Block_* block_ = nullptr;
  Entity_List* block_list_ = nullptr;
};

}  // namespace orvanta::dxf
