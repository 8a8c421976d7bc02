// The map control at work on big maps: a full repaint of a vector map of
// about 100,000 entities (a generated drawing of 20 MB: the mix of texts,
// block references and 3D faces makes its entities larger than plain
// lines) at 800x600, the same zoomed in, and on an 8000x8000 JPEG raster
// each zoom step and zoom window.
#include <QApplication>
#include <QImage>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/image_loading.h"
#include "control/zelmap.h"
#include "base/files.h"
#include "support/dxf_generator.h"
#include "support/later_dxf_generator.h"

using namespace orvanta;

namespace {

// The controls live until main ends, inside the application.
std::unique_ptr<Tzelmap> vectorMap, laterMap, rasterMap;

std::unique_ptr<Tzelmap> makeControl() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/orvanta-bench-view-XXXXXX";
    dir = std::string(::mkdtemp(pattern)) + "/";
    writeTextLines(dir + "orvanta.cfg", {"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"});
    ::setenv("ORVANTA_DATA_DIR", dir.c_str(), 1);
  }
  return std::make_unique<Tzelmap>(nullptr);
}

int32_t entityCount(const Tzelmap& map) {
  int32_t n = 0;
  for (const auto& line : map.Scene().DrawingTree())
    if (line.list) n += line.list->entity_count();
  return n;
}

// Repaints the drawing of `file`, opened once into `map`, at fit or zoomed in.
void repaint(benchmark::State& state, std::unique_ptr<Tzelmap>& map, const std::string& file) {
  if (!map) {
    map = makeControl();
    map->OpenMap(file, 1, -1, true);
    map->WaitForMapLoad();
  }
  map->FitAllAction();
  for (int i = 0; i < state.range(0); ++i) map->Scene().View().ZoomBy(0.8);  // zoomed in
  for (auto _ : state) map->RedrawScene();
  state.counters["entities"] = entityCount(*map);
  state.counters["zoom"] = map->Scene().View().ScaleLeft;
}

void BM_VectorRepaint(benchmark::State& state) { repaint(state, vectorMap, bench::drawing_file(20, true)); }
BENCHMARK(BM_VectorRepaint)->Arg(0)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// About 100,000 entities of an R2000 drawing: streets as LWPOLYLINEs with
// bulges, labels as MTEXT, filled areas as HATCH.
void BM_VectorRepaintLater(benchmark::State& state) {
  repaint(state, laterMap, bench::later_drawing_file(30, true));
}
BENCHMARK(BM_VectorRepaintLater)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scale never shown before, painted three times on a fresh control: the
// first time texts are shaped as they are drawn, the second time they are
// also laid out for later, from the third time on they come from their
// layouts (what BM_VectorRepaint measures).
void BM_VectorRepaintNewScale(benchmark::State& state) {
  double first = 0, second = 0, third = 0;
  for (auto _ : state) {
    auto map = makeControl();
    map->OpenMap(bench::drawing_file(20, true), 1, -1, true);
    map->WaitForMapLoad();
    map->Scene().View().ZoomBy(2.0);
    auto timed = [&] {
      const auto start = std::chrono::steady_clock::now();
      map->RedrawScene();
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    first += timed();
    second += timed();
    third += timed();
    state.SetIterationTime(0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_ms"] = first / n;
  state.counters["second_ms"] = second / n;
  state.counters["third_ms"] = third / n;
}
BENCHMARK(BM_VectorRepaintNewScale)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

std::string bigJpeg() {
  auto path = std::filesystem::temp_directory_path() / "orvanta_bench_8000.jpg";
  if (!std::filesystem::exists(path)) {
    QImage image(8000, 8000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) line[x] = qRgb((x / 7) & 255, (y / 5) & 255, ((x ^ y) >> 4) & 255);
    }
    image.save(QString::fromStdString(path.string()), "JPEG", 85);
  }
  return path.string();
}

Tzelmap& rasterControl() {
  auto& map = rasterMap;
  if (!map) {
    map = makeControl();
    map->OpenMap(bigJpeg(), 2, -1, true);
    map->WaitForMapLoad();
  }
  return *map;
}

void BM_RasterLoad(benchmark::State& state) {
  std::string file = bigJpeg();
  for (auto _ : state) benchmark::DoNotOptimize(LoadImageFile(file));
}
BENCHMARK(BM_RasterLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RasterZoomStep(benchmark::State& state) {
  Tzelmap& map = rasterControl();
  map.FitAllAction();
  bool in = true;
  int steps = 0;
  for (auto _ : state) {
    map.ZoomStepAction(in ? map.Button("zoomInBtn") : map.Button("zoomOutBtn"));
    if (++steps % 8 == 0) in = !in;
  }
}
BENCHMARK(BM_RasterZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RasterZoomWindow(benchmark::State& state) {
  Tzelmap& map = rasterControl();
  for (auto _ : state) {
    state.PauseTiming();
    map.FitAllAction();
    state.ResumeTiming();
    map.Scene().View().RasterZoomWindow(300, 200, 420, 290, ZoomButton::None);
    map.RedrawScene();
  }
}
BENCHMARK(BM_RasterZoomWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("ORVANTA_LOOPBACK_PORTS", "0,0");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vectorMap.reset();
  laterMap.reset();
  rasterMap.reset();
  return 0;
}
