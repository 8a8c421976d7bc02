// Block definitions and block references (inserts).
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dxf/point_entities.h"

namespace orvanta::dxf {

// How deep block references nest at most, counted from the top-level
// reference. Deeper contents are not drawn, nor followed anywhere else.
inline constexpr int max_block_nesting = 64;

// A box in x and y.
struct FlatBox {
  double min_x = HUGE_VAL, min_y = HUGE_VAL, max_x = -HUGE_VAL, max_y = -HUGE_VAL;
  bool empty() const { return !(min_x <= max_x && min_y <= max_y); }
  void add(double x, double y) {
    if (x < min_x) min_x = x;
    if (x > max_x) max_x = x;
    if (y < min_y) min_y = y;
    if (y > max_y) max_y = y;
  }
};

// What measuring the blocks found, for the reader to report once.
struct BlockNesting {
  int32_t deepest = 0;     // levels below the deepest block
  bool circular = false;   // some block inserts itself, directly or through others
};

class Block_ : public DXF_Entity {
 public:
  Block_(std::string name, const Coord3& base);
  ~Block_() override;
  const char* class_name() const override { return "Block_"; }
  std::string type_word() const override { return "BLOCK"; }
  Coord3 extrusion() const override { return world_z_axis; }
  // Binds the references of this block and of every block they reach, each
  // block once, without recursing.
  void bind_block_list(Entity_List* list) override;
  // Only through a reference (a parent matrix, and a paint budget in the
  // context): a definition is not drawn where it stands.
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  void grow_extents(Coord3&, Coord3&) const override {}  // contents count only where inserted

  const std::string& name() const { return name_; }
  const Coord3& base() const { return base_; }
  void add(std::unique_ptr<DXF_Entity> entity) { entities_.push_back(std::move(entity)); }
  // Takes out (and frees) the contents the test holds for.
  template <typename Test>
  void remove_if(Test test) {
    std::erase_if(entities_, [&](const std::unique_ptr<DXF_Entity>& e) { return test(*e); });
  }
  size_t entity_count() const { return entities_.size(); }
  // The box of everything the contents draw, in the coordinates a reference
  // places (after the base point); false when some content cannot be
  // judged by its bounds (texts, state kept, a block that contains itself)
  // or the blocks have not been measured.
  bool content_bounds(Coord3& min, Coord3& max) const;
  // The box the drawing's extents take from a reference, in the same
  // coordinates: texts by their insertion point and height.
  const FlatBox& extent_box() const { return extent_; }
  // Levels of references below this block (0: none).
  int32_t nesting() const { return nesting_; }
  const std::vector<std::unique_ptr<DXF_Entity>>& entities() const { return entities_; }

  // Works out every block's boxes and nesting, after the blocks are bound:
  // inner blocks first, without recursing, so a chain of any length is
  // measured in time linear in its size.
  static BlockNesting measure_all(const Entity_List& blocks);

 private:
  std::string name_;
  Coord3 base_;
  std::vector<std::unique_ptr<DXF_Entity>> entities_;
  // Once every block it reaches is measured.
  void measure();

  // The list the nested references were last bound to: binding again to the
  // same list has nothing to do, and a block reached again through its own
  // contents stops there.
  Entity_List* bound_list_ = nullptr;
  FlatBox cull_;
  FlatBox extent_;
  bool cull_known_ = false;
  // Measuring: 0 not yet, 1 under way, 2 done.
  uint8_t measured_ = 0;
  int32_t nesting_ = 0;
  // What painting the contents once costs, references inside not counted
  // (they charge their own blocks); the budget's floor until measured.
  int64_t weight_ = 1;
};

class Insert_ : public Point_ {
 public:
  static constexpr int max_attributes = 16;

  // Throws std::runtime_error for more than 16 attributes.
  Insert_(const Coord3& extrusion, int32_t colour_number, double rotation_degrees,
          const Coord3& scale, const Coord3& insertion, std::string block_name,
          std::vector<std::unique_ptr<Attrib_>> attributes);
  const char* class_name() const override { return "Insert_"; }
  // Keeps the extrusion; the matrix is worked out when needed (transform),
  // as a drawing may hold millions of references.
  void build_ocs(const Coord3& extrusion) override;
  // Rotation, scaling, move to the insertion point, then the object axes.
  Matrix44 transform() const;
  Coord3 extrusion() const override { return extrusion_; }
  // Throws std::runtime_error "Block reference NAME not found".
  void bind_block_list(Entity_List* list) override;
  // Finds its own block in the list, and nothing further; null for a
  // reference without a name. Throws as bind_block_list.
  Block_* bind_own_block(Entity_List* list);
  void paint(const PaintContext& ctx, const Matrix44* parent) const override;
  // The block's extent box, carried to where the reference puts it.
  void grow_extents(Coord3& max, Coord3& min) const override;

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
  const Matrix44* own_matrix(Matrix44& scratch) const override {
    scratch = transform();
    return &scratch;
  }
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

// A dimension (DIMENSION): the picture of it that the drawing carries as an
// anonymous block (*D...), drawn as a reference at the origin would draw it.
class Dimension_ : public Insert_ {
 public:
  Dimension_(int32_t colour_number, std::string block_name)
      : Insert_(world_z_axis, colour_number, 0.0, Coord3{1, 1, 1}, world_origin, std::move(block_name), {}) {}
  const char* class_name() const override { return "Dimension_"; }
  std::string type_word() const override { return "DIMENSION"; }
};

}  // namespace orvanta::dxf
