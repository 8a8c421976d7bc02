// Rasters that place themselves, drawn as the control draws them: the first
// picture of a large tiled GeoTIFF with overviews and of an MBTiles set, and
// each zoom or pan step after it, in a map scene with no widget. The
// GeoTIFF is ORVANTA_GEOTIFF when set (bench/geotiff.sh makes one of
// 40,000 x 40,000 pixels), else one of 8,192 x 8,192 made here once. The
// peak memory while drawing is printed at the end.
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "scene/map_scene.h"
#include "support/rasters.h"

#include <gdal_utils.h>

using namespace orvanta;

namespace {

constexpr int kWidth = 800, kHeight = 600, kToolbar = 34;

std::string benchFolder() {
  const std::string dir = (std::filesystem::temp_directory_path() / "orvanta-bench").string() + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

// A pattern raster enlarged to `side` pixels, tiled, JPEG, with overviews.
std::string madeGeoTiff(int side) {
  const std::string path = benchFolder() + "aerial-" + std::to_string(side) + ".tif";
  if (fileExists(path)) return path;
  const std::string small = path + ".small.tif";
  test::WriteCopy(test::PatternRaster(side / 8, side / 8, {440000, 8, 0, 4474400, 0, -8}, "EPSG:25830"), "GTiff",
                  small);
  GDALDatasetH source = GDALOpen(small.c_str(), GA_ReadOnly);
  const std::string sideText = std::to_string(side);
  const char* argv[] = {"-outsize", sideText.c_str(), sideText.c_str(), "-co", "TILED=YES", "-co", "COMPRESS=JPEG",
                        "-co", "PHOTOMETRIC=YCBCR", nullptr};
  GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(argv), nullptr);
  GDALDatasetH out = GDALTranslate((path + ".part").c_str(), source, options, nullptr);
  GDALTranslateOptionsFree(options);
  GDALClose(source);
  if (out) GDALClose(out);
  removeFile(small);
  test::AddOverviews(path + ".part", {2, 4, 8, 16, 32, 64});
  std::filesystem::rename(path + ".part", path);
  return path;
}

std::string geoTiff() {
  if (const char* given = std::getenv("ORVANTA_GEOTIFF"); given && *given) return given;
  return madeGeoTiff(8192);
}

// 4,096 x 4,096 pixels of web-mercator zoom 16 over Madrid, levels 16 to 11.
std::string tileSet() {
  const std::string path = benchFolder() + "madrid.mbtiles";
  if (fileExists(path)) return path;
  const double res = 2.388657133911758;
  test::WriteCopy(test::PatternRaster(4096, 4096, {-412302.0 - 2048 * res, res, 0, 4926000.0 + 2048 * res, 0, -res},
                                      "EPSG:3857"),
                  "MBTiles", path + ".part", {"TILE_FORMAT=JPEG"});
  test::AddOverviews(path + ".part", {2, 4, 8, 16, 32});
  std::filesystem::rename(path + ".part", path);
  return path;
}

struct Shown {
  MapScene scene{"/nonexistent/", kWidth, kHeight + kToolbar, kToolbar};
  QImage picture{kWidth, kHeight + kToolbar, QImage::Format_RGB32};
  explicit Shown(const std::string& path) {
    std::string error;
    scene.ShowGeoRaster(path, -1, GeoRaster::Open(path, error));
    scene.FitAll();
  }
};

void FirstPicture(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Shown shown(path);
    shown.scene.RenderMap(shown.picture);
    benchmark::DoNotOptimize(shown.picture.constBits());
  }
}

// Zoomed in on the middle, a step at a time: in and out again (each a
// new overview level), or across (new blocks of the same level), or back
// and forth over what is cached.
enum class Step { Zoom, PanAcross, PanCached };

void Steps(benchmark::State& state, const std::string& path, Step step) {
  Shown shown(path);
  ViewTransform& view = shown.scene.View();
  view.RasterZoomWindow(kWidth / 2 - 40, kHeight / 2 - 30, kWidth / 2 + 40, kHeight / 2 + 30, ZoomButton::ZoomIn);
  shown.scene.RenderMap(shown.picture);
  long n = 0;
  for (auto _ : state) {
    switch (step) {
      case Step::Zoom:
        if (n % 2 == 0)
          view.RasterZoomInButton();
        else
          view.RasterZoomOutButton();
        break;
      case Step::PanAcross: view.PanRaster(n % 40 < 20 ? 97 : -97, n % 80 < 40 ? 61 : -61); break;
      case Step::PanCached: view.PanRaster(n % 2 ? 120 : -120, 0); break;
    }
    ++n;
    shown.scene.RenderMap(shown.picture);
    benchmark::DoNotOptimize(shown.picture.constBits());
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  GDALAllRegister();
  const std::string tif = geoTiff(), tiles = tileSet();
  std::printf("GeoTIFF: %s\nMBTiles: %s\n", tif.c_str(), tiles.c_str());
  // The peak from here on: making the files above is not the control's.
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  benchmark::RegisterBenchmark("GeoTiff/FirstPicture", FirstPicture, tif)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("GeoTiff/ZoomStep", Steps, tif, Step::Zoom)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("GeoTiff/PanStep", Steps, tif, Step::PanAcross)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MBTiles/FirstPicture", FirstPicture, tiles)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MBTiles/PanStepCached", Steps, tiles, Step::PanCached)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MBTiles/PanStepAcross", Steps, tiles, Step::PanAcross)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // VmHWM, unlike getrusage, starts again at clear_refs.
  std::string status;
  readWholeFile("/proc/self/status", status);
  const auto at = status.find("VmHWM:");
  if (at != std::string::npos)
    std::printf("peak memory while drawing: %.0f MB\n", std::atof(status.c_str() + at + 6) / 1024.0);
  return 0;
}
