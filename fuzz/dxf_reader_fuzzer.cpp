// Feeds arbitrary bytes to the DXF reader, then exercises what the drawing
// container does with a loaded drawing: extents, absorbing, purging, the tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf/dxf_object.h"
#include "dxf/dxf_reader.h"

using namespace orvanta::dxf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small buffer: lines and CR LF pairs cross buffer ends all the time.
  {
    std::vector<std::string> skipped;
    DXF_Reader reader(DXF_Reader::memory_t{}, bytes, nullptr, 61);
    reader.attach_skip_list(&skipped);
    try {
      reader.load_all();
    } catch (const std::exception&) {
    }
  }
  std::vector<std::string> skipped;
  auto held = DXF_Object::from_memory("a.dxf", bytes, &skipped);
  auto other = DXF_Object::from_memory("b.dxf", bytes, &skipped);
  Coord3 mx = held->extent_max();
  Coord3 mn = held->extent_min();
  for (int32_t i = 0; i < held->layer_count(); ++i) held->layer(i).grow_extents(mx, mn);
  held->absorb(*other);
  held->purge_empty();
  std::vector<TreeLine> tree;
  held->fill_tree(tree);
  return 0;
}
