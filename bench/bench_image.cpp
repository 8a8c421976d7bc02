// Loading an 8000x8000 JPEG raster map: our libjpeg-turbo path against Qt's
// own JPEG plugin, and how fast a file that claims an enormous size is
// refused. The map is drawn and written once into a temporary folder.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/image_loading.h"
#include "base/files.h"

using namespace orvanta;

namespace {

constexpr int kSide = 8000;

// Something like a scanned street map: a pale ground, blocks, roads and
// noise, so the file compresses like a real one and not like a flat colour.
QImage drawMap() {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  image.fill(QColor(242, 238, 226));
  QPainter p(&image);
  std::mt19937 rng(7);
  for (int i = 0; i < 6000; ++i) {
    int x = static_cast<int>(rng() % kSide), y = static_cast<int>(rng() % kSide);
    p.fillRect(x, y, 40 + static_cast<int>(rng() % 160), 40 + static_cast<int>(rng() % 160),
               QColor(150 + rng() % 100, 150 + rng() % 100, 150 + rng() % 100));
  }
  p.setPen(QPen(QColor(255, 255, 255), 14));
  for (int k = 0; k < kSide; k += 250) {
    p.drawLine(k, 0, k + 400, kSide);
    p.drawLine(0, k, kSide, k - 300);
  }
  p.end();
  for (int y = 0; y < kSide; y += 3) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kSide; x += 5) line[x] ^= rng() & 0x0F0F0F;
  }
  return image;
}

struct Files {
  std::string dir, jpeg, huge;
  Files() {
    char pattern[] = "/tmp/orvanta-bench-image-XXXXXX";
    dir = ::mkdtemp(pattern);
    jpeg = dir + "/map8000.jpg";
    huge = dir + "/claims-huge.jpg";
    QImageWriter writer(QString::fromStdString(jpeg), "JPEG");
    writer.setQuality(85);
    if (!writer.write(drawMap())) std::fprintf(stderr, "cannot write %s\n", jpeg.c_str());
    // The same file with a frame header claiming 65021 x 65021 pixels.
    std::string bytes;
    readWholeFile(jpeg, bytes);
    size_t sof = bytes.find("\xFF\xC0", 2);
    for (int i = 0; i < 4 && sof != std::string::npos; ++i) bytes[sof + 5 + i] = static_cast<char>(0xFD);
    writeFileAtomic(huge, bytes);
    std::printf("8000x8000 JPEG: %.1f MB\n", static_cast<double>(fileSize(jpeg)) / 1e6);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Files* files = nullptr;

void BM_LoadImageFile_Jpeg8000(benchmark::State& state) {
  for (auto _ : state) {
    QImage image = LoadImageFile(files->jpeg);
    if (image.width() != kSide) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadImageFile_Jpeg8000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_QtJpegPlugin_Jpeg8000(benchmark::State& state) {
  for (auto _ : state) {
    QImageReader reader(QString::fromStdString(files->jpeg));
    QImage image = reader.read();
    if (image.width() != kSide) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QtJpegPlugin_Jpeg8000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RefuseClaimedHugeJpeg(benchmark::State& state) {
  for (auto _ : state) {
    QImage image = LoadImageFile(files->huge);
    if (!image.isNull()) state.SkipWithError("loaded");
  }
}
BENCHMARK(BM_RefuseClaimedHugeJpeg)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // QImageReader would refuse an 8000x8000 picture under its default limit.
  QImageReader::setAllocationLimit(1024);
  Files made;
  files = &made;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
