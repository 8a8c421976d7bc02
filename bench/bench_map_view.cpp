// The map scene at work on big maps, with no widget: a full repaint of a
// vector map of about 100,000 entities (a generated drawing of 20 MB: the
// mix of texts, block references and 3D faces makes its entities larger than
// plain lines) at 800x600, the same zoomed in, and on an 8000x8000 JPEG
// raster each zoom step and zoom window.
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/files.h"
#include "platform/image_loading.h"
#include "scene/map_loader.h"
#include "scene/map_scene.h"
#include "support/dxf_generator.h"
#include "support/later_dxf_generator.h"

using namespace orvanta;

namespace {

// The scenes live until main ends, inside the application.
std::unique_ptr<MapScene> vectorMap, laterMap, rasterMap;

// A map read as the control reads it, shown in an 800x600 scene and fitted.
std::unique_ptr<MapScene> showMap(const std::string& file, int32_t type) {
  MapLoadJob::Request request;
  request.path = file;
  request.type = type;
  MapLoadJob job(request);
  MapLoadJob::Result result = job.takeResult();
  auto scene = std::make_unique<MapScene>("/nonexistent/", 800, 634, 34);
  if (type == 1)
    scene->ShowDrawing(file, -1, std::move(result.drawing), std::move(result.tree));
  else
    scene->ShowImage(file, -1, std::move(result.image), GeoRect{0, 0, 8000, 8000});
  scene->FitAll();
  return scene;
}

void paint(MapScene& scene) {
  static QImage picture(800, 634, QImage::Format_RGB32);
  scene.RenderMap(picture);
}

int32_t entityCount(const MapScene& scene) {
  int32_t n = 0;
  for (const auto& line : scene.DrawingTree())
    if (line.list) n += line.list->entity_count();
  return n;
}

// Repaints the drawing of `file`, opened once into `map`, at fit or zoomed in.
void repaint(benchmark::State& state, std::unique_ptr<MapScene>& map, const std::string& file) {
  if (!map) map = showMap(file, 1);
  map->FitAll();
  for (int i = 0; i < state.range(0); ++i) map->View().ZoomBy(0.8);  // zoomed in
  for (auto _ : state) paint(*map);
  state.counters["entities"] = entityCount(*map);
  state.counters["zoom"] = map->View().ScaleLeft;
}

void BM_VectorRepaint(benchmark::State& state) { repaint(state, vectorMap, bench::drawing_file(20, true)); }
BENCHMARK(BM_VectorRepaint)->Arg(0)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// About 100,000 entities of an R2000 drawing: streets as LWPOLYLINEs with
// bulges, labels as MTEXT, filled areas as HATCH.
void BM_VectorRepaintLater(benchmark::State& state) {
  repaint(state, laterMap, bench::later_drawing_file(30, true));
}
BENCHMARK(BM_VectorRepaintLater)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scale never shown before, painted three times on a fresh scene: the
// first time texts are shaped as they are drawn, the second time they are
// also laid out for later, from the third time on they come from their
// layouts (what BM_VectorRepaint measures).
void BM_VectorRepaintNewScale(benchmark::State& state) {
  double first = 0, second = 0, third = 0;
  for (auto _ : state) {
    auto map = showMap(bench::drawing_file(20, true), 1);
    map->View().ZoomBy(2.0);
    auto timed = [&] {
      const auto start = std::chrono::steady_clock::now();
      paint(*map);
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

MapScene& rasterScene() {
  if (!rasterMap) rasterMap = showMap(bigJpeg(), 2);
  return *rasterMap;
}

void BM_RasterLoad(benchmark::State& state) {
  std::string file = bigJpeg();
  for (auto _ : state) benchmark::DoNotOptimize(LoadImageFile(file));
}
BENCHMARK(BM_RasterLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RasterZoomStep(benchmark::State& state) {
  MapScene& map = rasterScene();
  map.FitAll();
  bool in = true;
  int steps = 0;
  for (auto _ : state) {
    in ? map.View().RasterZoomInButton() : map.View().RasterZoomOutButton();
    paint(map);
    if (++steps % 8 == 0) in = !in;
  }
}
BENCHMARK(BM_RasterZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RasterZoomWindow(benchmark::State& state) {
  MapScene& map = rasterScene();
  for (auto _ : state) {
    state.PauseTiming();
    map.FitAll();
    state.ResumeTiming();
    map.View().RasterZoomWindow(300, 200, 420, 290, ZoomButton::None);
    paint(map);
  }
}
BENCHMARK(BM_RasterZoomWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vectorMap.reset();
  laterMap.reset();
  rasterMap.reset();
  return 0;
}
