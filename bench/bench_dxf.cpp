// DXF reading and painting figures on generated R12 drawings of a realistic
// mix: lines and polylines above all, circles, arcs, texts, block references
// with attributes, 3D faces, solids, points, a polyface and a polygon mesh.
//   read:  MB/s into the containers, and peak memory over the file size
//   paint: one whole 10 MB drawing on an 800x600 picture through QPainter
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <malloc.h>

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

using namespace orvanta;
using namespace orvanta::dxf;
using orvanta::bench::drawing_file;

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

void BM_ReadDrawing(benchmark::State& state) {
  const std::string file = drawing_file(static_cast<size_t>(state.range(0)));
  const auto size = static_cast<double>(std::filesystem::file_size(file));
  double peak_over_file = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const int64_t before = status_kb("VmRSS:");
    reset_peak();
    state.ResumeTiming();
    auto drawing = std::make_unique<DXF_Object>(file);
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
BENCHMARK(BM_ReadDrawing)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
void BM_PaintDrawing(benchmark::State& state) {
  static std::unique_ptr<DXF_Object> drawing = [] {
    auto d = std::make_unique<DXF_Object>(drawing_file(10));
    d->purge_empty();
    return d;
  }();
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
                                     ("orvanta_bench_paint_x" + std::to_string(state.range(0)) + ".png")).string()));
}
BENCHMARK(BM_PaintDrawing)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the texts
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
