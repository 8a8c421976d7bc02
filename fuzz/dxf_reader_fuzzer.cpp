// Feeds arbitrary bytes to the DXF reader, then exercises what the drawing
// container does with a loaded drawing: extents, painting, absorbing,
// purging, the tree.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf/dxf_object.h"
#include "dxf/dxf_reader.h"

using namespace orvanta::dxf;

namespace {

// Takes every call and keeps nothing: the painting code is what is tried.
class NullCanvas : public orvanta::Canvas {
 public:
  void set_pen_colour(uint32_t c) override { pen_ = c; }
  uint32_t pen_colour() const override { return pen_; }
  void set_pen_width(int) override {}
  void set_pen_mode(PenMode) override {}
  void set_brush_colour(uint32_t) override {}
  void set_brush_style(BrushStyle) override {}
  void set_font_height(int) override {}
  void set_font_colour(uint32_t) override {}
  void set_text_align(TextAlign a) override { align_ = a; }
  TextAlign text_align() const override { return align_; }
  void move_to(int32_t, int32_t) override {}
  void line_to(int32_t, int32_t) override {}
  void polyline(const orvanta::ScreenPoint*, int) override {}
  void polygon(const orvanta::ScreenPoint*, int) override {}
  void fill_rings(const orvanta::ScreenPoint*, const int*, int) override {}
  void ellipse(int32_t, int32_t, int32_t, int32_t) override {}
  void arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void pixel(int32_t, int32_t, uint32_t) override {}
  void text_out(int32_t, int32_t, std::string_view) override {}
  void place_text(const orvanta::TextPlacement&, std::string_view) override {}

 private:
  uint32_t pen_ = 0;
  TextAlign align_ = TextAlign::left;
};

// The world box of the extents onto 800 pixels, as a fit shows it.
struct Fit {
  double scale, left, top;
};

orvanta::ScreenPoint to_screen(void* user, const Coord3& p, const Matrix44* m) {
  const auto& f = *static_cast<const Fit*>(user);
  const Coord3 w = m ? apply_transform(*m, p) : p;
  const double x = std::clamp((w.x - f.left) * f.scale, -2e9, 2e9);
  const double y = std::clamp((f.top - w.y) * f.scale, -2e9, 2e9);
  return {static_cast<int32_t>(x == x ? x : 0), static_cast<int32_t>(y == y ? y : 0)};
}

void paint(DXF_Object& d) {
  const Coord3 lo = d.extent_min(), hi = d.extent_max();
  const double span = std::max(hi.x - lo.x, hi.y - lo.y);
  Fit fit{span > 0 && std::isfinite(800 / span) ? 800 / span : 1, lo.x, hi.y};
  const WorldBox visible{lo.x, lo.y, hi.x, hi.y};
  NullCanvas canvas;
  PaintContext ctx{&canvas, to_screen, &fit, true, &visible};
  BlockBudget blocks;
  ctx.block_budget = &blocks;
  for (int32_t i = 0; i < d.layer_count(); ++i) {
    for (int32_t j = 0; j < d.layer(i).list_count(); ++j) d.layer(i).list(j).paint_all(1, ctx, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small buffer: lines and CR LF pairs cross buffer ends all the time;
  // the R12 reader and the later one both.
  for (const ReaderOptions options : {ReaderOptions{}, ReaderOptions::r12_reader()}) {
    std::vector<std::string> skipped;
    DXF_Reader reader(DXF_Reader::memory_t{}, bytes, nullptr, 61, options);
    reader.attach_skip_list(&skipped);
    try {
      reader.load_all();
    } catch (const std::exception&) {
    }
    (void)reader.report().summary_lines();
  }
  std::vector<std::string> skipped;
  auto held = DXF_Object::from_memory("a.dxf", bytes, &skipped);
  auto other = DXF_Object::from_memory("b.dxf", bytes, &skipped);
  Coord3 mx = held->extent_max();
  Coord3 mn = held->extent_min();
  for (int32_t i = 0; i < held->layer_count(); ++i) held->layer(i).grow_extents(mx, mn);
  paint(*held);
  held->absorb(*other);
  paint(*held);
  held->purge_empty();
  std::vector<TreeLine> tree;
  held->fill_tree(tree);
  return 0;
}
