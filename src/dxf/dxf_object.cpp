#include "dxf/dxf_object.h"

#include <malloc.h>

#include "dxf/block_entities.h"
#include "dxf/dxf_reader.h"

namespace orvanta::dxf {

namespace {

// Drawings that held this much are followed by a trim of the general heap.
constexpr size_t large_drawing = size_t{32} << 20;

std::string_view file_part(std::string_view path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

DXF_Object::DXF_Object(empty_t, std::string name) : name_(std::move(name)) {}

// The whole path is opened, however long: cutting it would open some other
// file, or none.
DXF_Object::DXF_Object(const std::string& file_name, std::vector<std::string>* skip_list,
                       ProgressSink* progress, ReaderOptions options) {
  DXF_Reader reader(file_name, progress, options);
  reader.attach_skip_list(skip_list);
  load(reader, file_name);
}

DXF_Object::~DXF_Object() {
  const bool large = arena_.reserved_bytes() >= large_drawing;
  arena_.retire();
  layers_.clear();
  // The texts, names and lists beside the entities came from the general
  // heap; after a large drawing its free pages go back to the system too.
  if (large) ::malloc_trim(0);
}

std::unique_ptr<DXF_Object> DXF_Object::from_memory(std::string_view name, std::string_view bytes,
                                                    std::vector<std::string>* skip_list,
                                                    ProgressSink* progress, ReaderOptions options) {
  auto drawing = std::make_unique<DXF_Object>(empty_t{}, std::string());
  DXF_Reader reader(DXF_Reader::memory_t{}, bytes, progress, 256 * 1024, options);
  reader.attach_skip_list(skip_list);
  drawing->load(reader, name);
  return drawing;
}

void DXF_Object::load(DXF_Reader& reader, std::string_view file_name) {
  // Whichever thread reads, the entities come from this drawing's memory.
  EntityArena::Scope scope(arena_);
  bool ok = false;
  try {
    ok = reader.load_all();
  } catch (const std::exception&) {
    // Whatever else went wrong while reading, the caller gets the failed
    // drawing, never a half one.
    ok = false;
  }
  report_ = reader.report();
  if (ok) {
    name_ = std::string(file_part(file_name));
    extmax_ = reader.header_extmax();
    extmin_ = reader.header_extmin();
    layers_ = reader.hand_over_layers();
  } else {
    name_ = error_name;
    layers_.clear();
    extmax_ = world_origin;
    extmin_ = world_origin;
  }
}

DXF_Layer& DXF_Object::new_layer(const std::string& name, bool allow_existing) {
  for (auto& l : layers_) {
    if (l->name() == name) {
      if (allow_existing) return *l;
      throw DXF_exception("Attempted to create layer with existing name");
    }
  }
  layers_.push_back(std::make_unique<DXF_Layer>(name));
  return *layers_.back();
}

DXF_Layer& DXF_Object::layer_by_name(const std::string& name) { return new_layer(name, true); }

void DXF_Object::absorb(DXF_Object& other) {
  arena_.adopt(other.arena_);
  Entity_List* blocks = &layer_by_name("0").list_by_name("Block_");
  for (auto& from_layer : other.layers_) {
    DXF_Layer& to_layer = layer_by_name(from_layer->name());
    for (int32_t i = 0; i < from_layer->list_count(); ++i) {
      Entity_List& from = from_layer->list(i);
      Entity_List& to = to_layer.list_by_name(from.name());
      while (auto e = from.take_last()) {
        DXF_Entity* moved = e.get();
        to.add(std::move(e));
        if (auto* insert = dynamic_cast<Insert_*>(moved)) insert->bind_block_list(blocks);
      }
    }
  }
}

void DXF_Object::purge_empty() {
  for (int32_t li = layer_count() - 1; li >= 0; --li) {
    DXF_Layer& l = layer(li);
    for (int32_t i = l.list_count() - 1; i >= 0; --i) {
      if (l.list(i).entity_count() == 0) l.remove_list(i);
    }
    if (l.list_count() == 0) layers_.erase(layers_.begin() + li);
  }
}

void DXF_Object::fill_tree(std::vector<TreeLine>& tree) const {
  tree.push_back(TreeLine{name_, nullptr, nullptr});
  for (const auto& l : layers_) {
    tree.push_back(TreeLine{"  " + l->name(), l.get(), nullptr});
    for (int32_t i = 0; i < l->list_count(); ++i) {
      tree.push_back(TreeLine{"    " + l->list_name(i), nullptr, &l->list(i)});
    }
  }
}

}  // namespace orvanta::dxf
