// Scene objects at scale: 10,000 objects on one map. Looking an object up by
// name and applying a PositionRecord (decode, lookup, convert, place), and
// painting every visible object over an 800x600 map.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "settings/config_data.h"
#include "settings/view_options.h"
#include "control/zelmap.h"
#include "base/data_folder.h"
#include "tracking/wire_records.h"

using namespace orvanta;

namespace {

constexpr int kObjects = 10000;

struct Scene {
  std::unique_ptr<Tzelmap> map;
  std::vector<std::array<uint8_t, 84>> positions;  // encoded PositionRecords
  size_t bytesPerObject = 0;

  Scene() {
    char dir[] = "/tmp/orvanta-bench-XXXXXX";
    ::setenv("ORVANTA_DATA_DIR", ::mkdtemp(dir), 1);
    map = std::make_unique<Tzelmap>(nullptr);
    map->SetMapOnShow("/maps/city.dxf", 1);
    map->DxfLoaded = true;
    map->View.FitVectorView(10, 10, 0, 10000, 0, 10000, true);

    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kObjects; ++i) {
      DataRecord r;
      r.id = i;
      r.type = 101 + i % 12;
      r.description = "vehicle " + std::to_string(i);
      r.x = std::to_string(i % 100 * 100 + 50);
      r.y = std::to_string(i / 100 * 100 + 50);
      r.z = "0";
      TObjetoEscena& o = map->CreateSceneObject(false, r);
      o.UpdateData(r, true, *map);
    }
    bytesPerObject = (mallinfo2().uordblks - before) / kObjects;

    std::mt19937 random(1);
    positions.resize(4096);
    for (auto& bytes : positions) {
      PositionRecord p;
      p.id = static_cast<int32_t>(random() % kObjects);
      p.type = 101 + p.id % 12;
      p.status = 1;
      p.x = std::to_string(random() % 10000) + ".25";
      p.y = std::to_string(random() % 10000) + ".75";
      p.z = "0";
      p.velocity = "42";
      encodeRecord(p, bytes);
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// Positions through the control's own engine, 32 to a batch, as a channel
// hands them over; the replies are counted, not sent.
void BM_PositionRecordApplied(benchmark::State& state) {
  Scene& s = scene();
  const ChannelRef channel{ChannelRef::Kind::Udp, "127001", "127.0.0.1"};
  NoReplies replies;
  std::vector<ReceivedRecord> batch(32);
  size_t i = 0;
  for (auto _ : state) {
    for (ReceivedRecord& r : batch) {
      const auto& bytes = s.positions[i++ & 4095];
      r = {MessageCode::PositionRecord, std::span<const uint8_t>(bytes).subspan(4)};
    }
    s.map->Engine.ProcessLiveBatch(channel, batch, replies);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch.size()));
}
BENCHMARK(BM_PositionRecordApplied);

// Every object on screen, painted over and over; `decorated`: with labels,
// heading arrows and trails of 20 points.
void paint_all_objects(benchmark::State& state, bool decorated) {
  Scene& s = scene();
  if (decorated) {
    ViewOptions options;
    options.labels = options.heading = true;
    options.trailPoints = 20;
    s.map->ApplyViewOptions(options);
  }
  int n = 0;
  for (const auto& o : s.map->Objects) {
    o->Left = (n % 100) * 8;
    o->Top = (n / 100) * 5;
    o->Visible = true;
    if (decorated) {
      o->HasHeading = true;
      o->HeadingX = n % 2 ? 0.6 : -0.8;
      o->HeadingY = n % 2 ? 0.8 : 0.6;
      o->Track.SetCapacity(20);
      for (int k = 0; k < 20; ++k) o->Track.Add(o->WorldX - k * 5, o->WorldY + k * 3);
    }
    ++n;
  }
  QImage target(800, 600, QImage::Format_RGB32);
  for (auto _ : state) {
    target.fill(Qt::white);
    QPainter p(&target);
    s.map->PaintSceneObjects(p, target.rect());
  }
  state.counters["objects"] = n;
  if (decorated) s.map->ApplyViewOptions(ViewOptions{});
}

void BM_PaintAllObjects(benchmark::State& state) { paint_all_objects(state, false); }
BENCHMARK(BM_PaintAllObjects)->Unit(benchmark::kMillisecond);

void BM_PaintAllObjectsDecorated(benchmark::State& state) { paint_all_objects(state, true); }
BENCHMARK(BM_PaintAllObjectsDecorated)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("heap per scene object (record, name, index, picture shared): %zu bytes; record alone %zu bytes\n",
              scene().bytesPerObject, sizeof(DataRecord));
  benchmark::Shutdown();
  return 0;
}
