// The geofence check: 100 fences of 1,000 vertices each over a 10 km
// square, a position tested against them through the grid and GEOS's
// prepared polygons; and a position batch through the whole engine with
// and without the fences, whose difference is the check's cost on the
// record path. Goal: at most 1 µs a position.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "support/fence_generator.h"
#include "tracking/geofence_index.h"
#include "tracking/tracking_session.h"
#include "tracking/wire_records.h"

namespace orvanta {
namespace {

// Measures the fence check alone, asking a GeofenceIndex which fences hold a point, and inside a
// TrackingSession that processes encoded position records with or without fences. Points and
// records are made before the timed loops from fixed seeds, so both engine runs see the same
// objects and positions.
constexpr double kSide = 10000;
constexpr int kObjects = 10000;

// Puts the generated fences in the form GeofenceIndex::Set takes; RunEngine hands its own to
// SetGeofences unconverted.
std::vector<MapFence> MapFences(int vertices) {
  std::vector<MapFence> out;
  for (const Geofence& f : bench::MakeFences(100, vertices, kSide, kSide))
    out.push_back({f.name, f.circle, f.centre, f.radius, f.parts});
  return out;
}

void BM_PositionAgainstFences(benchmark::State& state) {
  GeofenceIndex index;
  std::vector<std::string> problems;
  index.Set(MapFences(static_cast<int>(state.range(0))), false, problems);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> at(0, kSide);
  std::vector<std::pair<double, double>> points(4096);
  for (auto& p : points) p = {at(rng), at(rng)};
  std::vector<std::uint32_t> inside;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    // The number of points is a power of two, so the mask wraps the index: 4096 & 4095 is 0 and
    // the points start over.
    const auto& p = points[i++ & 4095];
    index.Containing(p.first, p.second, inside);
    hits += inside.size();
  }
  state.counters["inside"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PositionAgainstFences)->Arg(100)->Arg(1000);

// Ignores what the engine reports except for counting crossings, so the host adds next to nothing
// to the time.
class QuietHost final : public TrackingHost {
 public:
  std::int64_t crossings = 0;
  void PostMessage(const std::string&, bool) override {}
  void SceneChanged() override {}
  void MapRequested(const MapRequest&) override {}
  void GeofenceCrossed(const GeofenceCrossing&) override { ++crossings; }
};

// 10,000 objects moving at random over the square, 32 positions a batch.
void RunEngine(benchmark::State& state, bool fences) {
  QuietHost host;
  TrackingSession engine(host, "/nonexistent/");
  engine.SetMapOnShow("/maps/city.dxf");
  if (fences) engine.SetGeofences({true, bench::MakeFences(100, 1000, kSide, kSide), {}});
  std::mt19937 rng(1);
  // Text, as the records take it; the part after the point is not padded, so 1234 and 5 give
  // 1234.5, not 1234.05.
  auto coordinate = [&] { return std::to_string(rng() % 10000) + "." + std::to_string(rng() % 100); };
  // Each id that the position records can draw gets its object here first, outside the timing.
  for (int i = 0; i < kObjects; ++i) {
    DataRecord r;
    r.id = i;
    r.type = 101;
    r.x = coordinate();
    r.y = coordinate();
    r.z = "0";
    engine.CreateSceneObject(false, r).StoreData(r, "/nonexistent/");
  }
  std::vector<std::vector<std::uint8_t>> records;
  for (int n = 0; n < 4096; ++n) {
    PositionRecord p;
    p.id = static_cast<std::int32_t>(rng() % kObjects);
    p.type = 101;
    p.x = coordinate();
    p.y = coordinate();
    p.z = "0";
    RecordBuffer buffer{};
    const std::size_t size = encodeRecord(p, buffer);
    records.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
  }
  const RecordOrigin origin{RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};
  NoReplies replies;
  std::vector<ReceivedRecord> batch;
  std::size_t i = 0;
  for (auto _ : state) {
    batch.clear();
    for (int k = 0; k < 32; ++k) {
      const auto& r = records[i++ & 4095];
      // The span covers the bytes after the code and copies nothing, so records must stay
      // unchanged while a batch points into it.
      batch.push_back({readRecordCode(r), std::span<const std::uint8_t>(r).subspan(kCodeSize)});
    }
    engine.Process(origin, batch, replies);
  }
  // Counted per position, so the two runs subtract directly: 2 million a second without fences and
  // 1.25 million with them would mean 0.8 - 0.5 = 0.3 µs for the check.
  state.SetItemsProcessed(state.iterations() * 32);
  state.counters["crossings"] = static_cast<double>(host.crossings) / static_cast<double>(state.iterations() * 32);
}

void BM_PositionsThroughTheEngine(benchmark::State& state) { RunEngine(state, false); }
void BM_PositionsThroughTheEngineWith100Fences(benchmark::State& state) { RunEngine(state, true); }
BENCHMARK(BM_PositionsThroughTheEngine);
BENCHMARK(BM_PositionsThroughTheEngineWith100Fences);

}  // namespace
}  // namespace orvanta

BENCHMARK_MAIN();
