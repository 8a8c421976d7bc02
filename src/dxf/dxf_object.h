// A loaded vector map: its name, its layers in file order and its extents.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_layer.h"
#include "dxf/entity_arena.h"
#include "dxf/progress_sink.h"
#include "dxf/read_options.h"

namespace orvanta::dxf {

class DXF_Reader;

class DXF_exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One line of the drawing tree the control lists: the drawing's name, a
// layer, or one of its entity lists.
struct TreeLine {
  std::string text;
  DXF_Layer* layer = nullptr;
  Entity_List* list = nullptr;
};

class DXF_Object {
 public:
  static constexpr const char* error_name = "#ERROR#";

  // Reads the file. A failed read gives an empty drawing named "#ERROR#"
  // with extents (0, 0, 0); only a file that cannot be opened throws
  // (std::system_error). Skipped names go to the skip list when given.
  DXF_Object(const std::string& file_name, std::vector<std::string>* skip_list = nullptr,
             ProgressSink* progress = nullptr, ReaderOptions options = {});
  // An empty drawing of that name.
  struct empty_t {};
  DXF_Object(empty_t, std::string name);
  ~DXF_Object();
  DXF_Object(const DXF_Object&) = delete;
  DXF_Object& operator=(const DXF_Object&) = delete;

  // The same read over bytes in memory (tools, tests, fuzzing).
  static std::unique_ptr<DXF_Object> from_memory(std::string_view name, std::string_view bytes,
                                                 std::vector<std::string>* skip_list = nullptr,
                                                 ProgressSink* progress = nullptr, ReaderOptions options = {});

  const std::string& name() const { return name_; }
  bool failed() const { return name_ == error_name; }
  int32_t layer_count() const { return static_cast<int32_t>(layers_.size()); }
  DXF_Layer& layer(int32_t i) const { return *layers_[static_cast<size_t>(i)]; }
  // Throws DXF_exception "Attempted to create layer with existing name" when
  // the name exists and that is not allowed.
  DXF_Layer& new_layer(const std::string& name, bool allow_existing);
  // The first layer of that name, appended when missing.
  DXF_Layer& layer_by_name(const std::string& name);
  // Moves every entity of the other drawing into this one; the other keeps
  // its emptied layers and lists. The other's memory comes along, so the
  // moved entities live as long as this drawing.
  void absorb(DXF_Object& other);
  // Drops empty entity lists, then layers left without lists.
  void purge_empty();
  void fill_tree(std::vector<TreeLine>& tree) const;
  Coord3 extent_max() const { return extmax_; }
  Coord3 extent_min() const { return extmin_; }
  // What the read found beside the drawing: version, code page, what was
  // not drawn, missing blocks, why a file was refused.
  const ReadReport& report() const { return report_; }
  // Bytes of memory held for the entities.
  size_t entity_memory() const { return arena_.reserved_bytes(); }

 private:
  void load(DXF_Reader& reader, std::string_view file_name);

  // First, so it goes last: everything below is carved from it.
  EntityArena arena_;
  std::string name_;
  std::vector<std::unique_ptr<DXF_Layer>> layers_;
  Coord3 extmax_;
  Coord3 extmin_;
  ReadReport report_;
};

// Entity lists the control keeps beside the drawing; owns nothing.
class selection_lists {
 public:
  std::vector<Entity_List*> lists;
};

}  // namespace orvanta::dxf
