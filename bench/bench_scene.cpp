// Scene objects at scale: 10,000 objects on one map (--objects N for
// another count), in a map scene with no widget. Applying a PositionRecord
// through the engine (decode, lookup, convert, store), bringing the
// screen's snapshot up to date, and painting every object over an 800x600
// map. BM_Frame paints with the options given (--labels, --heading,
// --trails N, --clusters) and holds each frame against the floor of this
// painter: a bare QPainter loop drawing the same pictures at the same
// places, timed in the same run.
//   bench_scene --objects 100000 --labels --heading --benchmark_filter=Frame
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "scene/map_scene.h"
#include "settings/view_options.h"
#include "tracking/tracking_session.h"
#include "tracking/wire_records.h"

using namespace orvanta;

namespace {

int gObjects = 10000;
ViewOptions gFrameOptions;  // what BM_Frame paints
constexpr const char* kMap = "/maps/city.dxf";

class QuietHost final : public TrackingHost {
  void PostMessage(const std::string&, bool) override {}
  void SceneChanged() override {}
  void MapRequested(const MapRequest&) override {}
};

struct Scene {
  // Where object n stands: pictures of 34 x 30 on an even grid that fills
  // the picture, overlapping (8 x 5 pixels apart for 10,000).
  WorldPoint onGrid(int n) const {
    const int columns = static_cast<int>(std::ceil(std::sqrt(gObjects * 4.0 / 3.0)));
    const int rows = (gObjects + columns - 1) / columns;
    WorldPoint w;
    scene.View().ScreenToVector(17 + n % columns * 766.0 / columns, 15 + n / columns * 570.0 / rows, w.x, w.y);
    return w;
  }
  QuietHost host;
  TrackingSession engine{host, "/nonexistent/"};
  MapScene scene{"/nonexistent/", 800, 634, 34};
  std::vector<std::array<uint8_t, 84>> positions;  // encoded PositionRecords
  size_t bytesPerObject = 0;

  Scene() {
    // A drawing 10 km square fitted to an 800 x 600 control, as the control
    // shows it.
    auto drawing = std::make_unique<dxf::DXF_Object>(dxf::DXF_Object::empty_t{}, "city");
    scene.ShowDrawing(kMap, -1, std::move(drawing), {});
    scene.View().FitVectorView(10, 10, 0, 10000, 0, 10000, true);
    engine.SetMapOnShow(kMap);

    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < gObjects; ++i) {
      DataRecord r;
      r.id = i;
      r.type = 101 + i % 12;
      r.description = "vehicle " + std::to_string(i);
      const WorldPoint at = onGrid(i);
      r.x = std::to_string(at.x);
      r.y = std::to_string(at.y);
      r.z = "0";
      engine.CreateSceneObject(false, r).StoreData(r, "/nonexistent/");
    }
    bytesPerObject = (mallinfo2().uordblks - before) / gObjects;

    std::mt19937 random(1);
    positions.resize(4096);
    for (auto& bytes : positions) {
      PositionRecord p;
      p.id = static_cast<int32_t>(random() % gObjects);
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

// Positions through the engine, 32 to a batch, as a channel hands them over;
// the replies are counted, not sent.
void BM_PositionRecordApplied(benchmark::State& state) {
  Scene& s = scene();
  const RecordOrigin channel{RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};
  NoReplies replies;
  std::vector<ReceivedRecord> batch(32);
  size_t i = 0;
  for (auto _ : state) {
    for (ReceivedRecord& r : batch) {
      const auto& bytes = s.positions[i++ & 4095];
      r = {MessageCode::PositionRecord, std::span<const uint8_t>(bytes).subspan(4)};
    }
    s.engine.Process(channel, batch, replies);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch.size()));
}
BENCHMARK(BM_PositionRecordApplied);

// The frame's copy of the objects after a batch of 32 positions, and after
// a change that touches every object.
void BM_SnapshotAfterABatch(benchmark::State& state) {
  Scene& s = scene();
  const RecordOrigin channel{RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};
  NoReplies replies;
  std::vector<ReceivedRecord> batch(32);
  size_t i = 0;
  s.engine.UpdateSnapshot(s.scene.Objects());
  for (auto _ : state) {
    state.PauseTiming();
    for (ReceivedRecord& r : batch) {
      const auto& bytes = s.positions[i++ & 4095];
      r = {MessageCode::PositionRecord, std::span<const uint8_t>(bytes).subspan(4)};
    }
    s.engine.Process(channel, batch, replies);
    state.ResumeTiming();
    s.engine.UpdateSnapshot(s.scene.Objects());
  }
}
BENCHMARK(BM_SnapshotAfterABatch)->Unit(benchmark::kMicrosecond);

void BM_SnapshotOfEveryObject(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.engine.SetMapOnShow("");  // every object changes its standing twice
    s.engine.SetMapOnShow(kMap);
    s.engine.UpdateSnapshot(s.scene.Objects());
  }
}
BENCHMARK(BM_SnapshotOfEveryObject)->Unit(benchmark::kMillisecond);

// Every object back on the grid with its heading and, as `options` ask, a
// trail `trailStep` world units a point; the scene and the engine take the
// options and the screen's snapshot is brought up to date. Gives the count.
int placeForFrame(Scene& s, const ViewOptions& options, double trailStep) {
  s.scene.SetViewOptions(options);
  TrackingSession::Options engineOptions;
  engineOptions.trailPoints = options.trailPoints;
  engineOptions.heading = options.heading;
  s.engine.SetOptions(engineOptions);
  int n = 0;
  for (const auto& o : s.engine.Objects) {
    DataRecord r = o->Data.Full();
    const WorldPoint at = s.onGrid(n);
    r.x = std::to_string(at.x);
    r.y = std::to_string(at.y);
    o->StoreData(r, "/nonexistent/");
    o->HasHeading = options.heading;
    o->HeadingX = n % 2 ? 0.6 : -0.8;
    o->HeadingY = n % 2 ? 0.8 : 0.6;
    o->Track.Clear();
    for (int k = 0; k < options.trailPoints; ++k)
      o->Track.Add(o->WorldX - k * trailStep, o->WorldY + k * trailStep * 0.6);
    ++n;
  }
  s.engine.SetMapOnShow("");
  s.engine.SetMapOnShow(kMap);
  s.engine.UpdateSnapshot(s.scene.Objects());
  return n;
}

// Every object on screen, painted over and over; `decorated`: with labels,
// heading arrows and trails of 20 points, `trailStep` world units apart
// (5: under a pixel at this scale, 200: 11 pixels).
void paint_all_objects(benchmark::State& state, bool decorated, double trailStep = 5) {
  Scene& s = scene();
  ViewOptions options;
  if (decorated) {
    options.labels = options.heading = true;
    options.trailPoints = 20;
  }
  const int n = placeForFrame(s, options, trailStep);
  QImage target(800, 600, QImage::Format_RGB32);
  for (auto _ : state) {
    target.fill(Qt::white);
    QPainter p(&target);
    s.scene.PaintObjects(p, target.rect(), 0);
  }
  state.counters["objects"] = n;
  s.scene.SetViewOptions(ViewOptions{});
  s.engine.SetOptions(TrackingSession::Options{});
}

// A frame with the options given on the command line, and the floor: the
// same pictures drawn at the same places by a bare loop, timed first.
void BM_Frame(benchmark::State& state) {
  Scene& s = scene();
  const int n = placeForFrame(s, gFrameOptions, 5);
  QImage target(800, 600, QImage::Format_RGB32);

  // The floor: the pictures, made already, drawn where they go.
  std::vector<std::pair<QPoint, const QPixmap*>> placed;
  for (const ObjectView& o : s.scene.Objects().objects)
    if (const auto rect = s.scene.ObjectRect(o))
      placed.emplace_back(rect->topLeft(), &s.scene.Pictures().Picture(o.picture, s.scene.Objects().pictures));
  using Clock = std::chrono::steady_clock;
  double floorMs = 1e300;
  for (int round = 0; round < 20; ++round) {
    const Clock::time_point start = Clock::now();
    target.fill(Qt::white);
    QPainter p(&target);
    for (const auto& [at, picture] : placed) p.drawPixmap(at, *picture);
    p.end();
    floorMs = std::min(floorMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  double frameMs = 1e300;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    target.fill(Qt::white);
    QPainter p(&target);
    s.scene.PaintObjects(p, target.rect(), 0);
    p.end();
    frameMs = std::min(frameMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["objects"] = n;
  state.counters["on_picture"] = static_cast<double>(placed.size());
  state.counters["frame_ms"] = frameMs;
  state.counters["floor_ms"] = floorMs;
  state.counters["ratio"] = frameMs / floorMs;
  s.scene.SetViewOptions(ViewOptions{});
  s.engine.SetOptions(TrackingSession::Options{});
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_PaintAllObjects(benchmark::State& state) { paint_all_objects(state, false); }
BENCHMARK(BM_PaintAllObjects)->Unit(benchmark::kMillisecond);

void BM_PaintAllObjectsDecorated(benchmark::State& state) { paint_all_objects(state, true); }
BENCHMARK(BM_PaintAllObjectsDecorated)->Unit(benchmark::kMillisecond);

// The same with trails long enough to show.
void BM_PaintAllObjectsDecoratedLongTrails(benchmark::State& state) { paint_all_objects(state, true, 200); }
BENCHMARK(BM_PaintAllObjectsDecoratedLongTrails)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The scene's own flags, taken out before the benchmark library reads the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--objects") && i + 1 < argc) {
      gObjects = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(a, "--trails") && i + 1 < argc) {
      gFrameOptions.trailPoints = std::clamp(std::atoi(argv[++i]), 0, ViewOptions::kMaxTrailPoints);
    } else if (!std::strcmp(a, "--labels")) {
      gFrameOptions.labels = true;
    } else if (!std::strcmp(a, "--heading")) {
      gFrameOptions.heading = true;
    } else if (!std::strcmp(a, "--clusters")) {
      gFrameOptions.clusters = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("heap per scene object (record, name, index, picture shared): %zu bytes (goal 600); the record "
              "as kept %zu bytes, whole %zu\n",
              scene().bytesPerObject, sizeof(ObjectData), sizeof(DataRecord));
  benchmark::Shutdown();
  return 0;
}
