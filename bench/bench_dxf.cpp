// DXF reading and painting figures on generated R12 drawings of a realistic
// mix: lines and polylines above all, circles, arcs, texts, block references
// with attributes, 3D faces, solids, points, a polyface and a polygon mesh;
// and on generated R2000 drawings of streets (LWPOLYLINE with bulges),
// labels (MTEXT) and filled areas (HATCH).
//   read:  MB/s into the containers, and peak memory over the file size,
//          for the R12 drawing by the later reader (0) and the R12 one (1)
//   paint: one whole drawing on an 800x600 picture through QPainter
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dxf/dxf_object.h"
#include "platform/qpainter_canvas.h"
#include "support/dxf_generator.h"
#include "support/later_dxf_generator.h"

using namespace orvanta;
using namespace orvanta::dxf;
using orvanta::bench::drawing_file;
using orvanta::bench::later_drawing_file;

namespace {

int64_t status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key)));
  }
  return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void read_drawing(benchmark::State& state, const std::string& file, ReaderOptions options) {
  const auto size = static_cast<double>(std::filesystem::file_size(file));
  double peak_over_file = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const int64_t before = status_kb("VmRSS:");
    reset_peak();
    state.ResumeTiming();
    auto drawing = std::make_unique<DXF_Object>(file, nullptr, nullptr, options);
    state.PauseTiming();
    benchmark::DoNotOptimize(drawing->layer_count());
    if (drawing->failed()) state.SkipWithError("the drawing did not load");
    peak_over_file = std::max(peak_over_file, (status_kb("VmHWM:") - before) * 1024.0 / size);
    drawing.reset();  // freeing is not reading
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["file_MB"] = size / (1 << 20);
  state.counters["peak_mem_over_file"] = peak_over_file;
}

void BM_ReadDrawing(benchmark::State& state) {
  read_drawing(state, drawing_file(static_cast<size_t>(state.range(0))),
               state.range(1) ? ReaderOptions::r12_reader() : ReaderOptions{});
}
BENCHMARK(BM_ReadDrawing)->Args({100, 0})->Args({100, 1})->Args({10, 0})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadLaterDrawing(benchmark::State& state) {
  read_drawing(state, later_drawing_file(static_cast<size_t>(state.range(0))), ReaderOptions{});
}
BENCHMARK(BM_ReadLaterDrawing)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

struct View {
  double scale, left, top;
};

ScreenPoint to_screen(void* user, const Coord3& p, const Matrix44* m) {
  const auto& v = *static_cast<const View*>(user);
  const Coord3 w = m ? apply_transform(*m, p) : p;
  const double x = std::clamp((w.x - v.left) * v.scale, -2e9, 2e9);
  const double y = std::clamp((v.top - w.y) * v.scale, -2e9, 2e9);
  return ScreenPoint{static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y))};
}

// zoom 1: the whole drawing; larger: the centre part, as a user zoomed in.
void paint_drawing(benchmark::State& state, DXF_Object* drawing, const char* picture) {
  std::vector<TreeLine> tree;
  drawing->fill_tree(tree);
  const double zoom = static_cast<double>(state.range(0));
  const Coord3 mn = drawing->extent_min();
  const Coord3 mx = drawing->extent_max();
  const double scale = std::min(800 / (mx.x - mn.x), 600 / (mx.y - mn.y)) * zoom;
  const double cx = (mn.x + mx.x) / 2, cy = (mn.y + mx.y) / 2;
  View view{scale, cx - 400 / scale, cy + 300 / scale};
  const double margin = 4 / scale;  // marks and line ends
  const WorldBox visible{view.left - margin, view.top - 600 / scale - margin,
                         view.left + 800 / scale + margin, view.top + margin};
  QImage image(800, 600, QImage::Format_RGB32);
  int64_t entities = 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainterCanvas canvas(image);
    PaintContext ctx{&canvas, to_screen, &view, false, &visible};
    for (const TreeLine& line : tree) {
      if (line.list != nullptr) {
        line.list->paint_all(1, ctx, nullptr);
        entities += line.list->entity_count();
      }
    }
  }
  state.counters["entities"] = static_cast<double>(entities / std::max<int64_t>(state.iterations(), 1));
  image.save(QString::fromStdString((std::filesystem::temp_directory_path() /
                                     (picture + std::to_string(state.range(0)) + ".png")).string()));
}

void BM_PaintDrawing(benchmark::State& state) {
  static std::unique_ptr<DXF_Object> drawing = [] {
    auto d = std::make_unique<DXF_Object>(drawing_file(10));
    d->purge_empty();
    return d;
  }();
  paint_drawing(state, drawing.get(), "orvanta_bench_paint_x");
}
BENCHMARK(BM_PaintDrawing)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// About 100,000 streets, labels and areas of an R2000 drawing.
void BM_PaintLaterDrawing(benchmark::State& state) {
  static std::unique_ptr<DXF_Object> drawing = [] {
    auto d = std::make_unique<DXF_Object>(later_drawing_file(30, true));
    d->purge_empty();
    return d;
  }();
  paint_drawing(state, drawing.get(), "orvanta_bench_paint_r2000_x");
}
BENCHMARK(BM_PaintLaterDrawing)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// A million blocks, each inserting the one before it; the entities section
// inserts the last one (arg 1) or nothing (arg 0). Read, then painted whole
// through the nesting limit.
std::string block_chain(int blocks, bool inserted) {
  std::string out = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nC0\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n0\n21\n1\n0\nENDBLK\n";
  for (int i = 1; i < blocks; ++i) {
    out += "0\nBLOCK\n2\nC" + std::to_string(i) + "\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n0\n21\n1\n0\nINSERT\n2\nC" +
           std::to_string(i - 1) + "\n10\n1\n20\n0\n0\nENDBLK\n";
  }
  out += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n100\n21\n100\n";
  if (inserted) out += "0\nINSERT\n2\nC" + std::to_string(blocks - 1) + "\n10\n0\n20\n0\n";
  return out + "0\nENDSEC\n0\nEOF\n";
}

void BM_BlockChain(benchmark::State& state) {
  const std::string text = block_chain(1000000, state.range(0) != 0);
  double read_ms = 0, paint_ms = 0, peak_over_file = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const int64_t before = status_kb("VmRSS:");
    reset_peak();
    const auto t0 = std::chrono::steady_clock::now();
    auto drawing = DXF_Object::from_memory("chain.dxf", text);
    const auto t1 = std::chrono::steady_clock::now();
    peak_over_file = std::max(peak_over_file, (status_kb("VmHWM:") - before) * 1024.0 / static_cast<double>(text.size()));
    std::vector<TreeLine> tree;
    drawing->fill_tree(tree);
    View view{8, -5, 95};
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainterCanvas canvas(image);
      PaintContext ctx{&canvas, to_screen, &view, false, nullptr};
      for (const TreeLine& line : tree)
        if (line.list != nullptr) line.list->paint_all(1, ctx, nullptr);
    }
    const auto t2 = std::chrono::steady_clock::now();
    read_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    paint_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
    if (drawing->failed()) state.SkipWithError("the chain did not load");
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["read_ms"] = read_ms / n;
  state.counters["paint_ms"] = paint_ms / n;
  state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["peak_mem_over_file"] = peak_over_file;
}
BENCHMARK(BM_BlockChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the texts
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
