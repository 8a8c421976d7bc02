// Records on the hot path through the real tracking engine: cutting, then
// decoding, replying, finding the object by name, placing it and checking
// the landmarks, for 10,000 objects on one map; and what logging costs.
// Prints records per second and the memory an object takes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "view/view_transform.h"
#include "base/number_format.h"
#include "tracking/record_cutter.h"
#include "tracking/session_log.h"
#include "tracking/tracking_session.h"
#include "tracking/wire_records.h"

namespace orvanta {
namespace {

constexpr int kObjects = 10000;

// A fresh folder for a benchmark's session log, with its trailing "/"; empty,
// and the benchmark skipped, when none can be made.
std::string benchFolder(benchmark::State& state) {
  char folder[] = "/tmp/orvanta-bench-XXXXXX";
  if (::mkdtemp(folder)) return std::string(folder) + "/";
  state.SkipWithError("no temporary folder");
  return {};
}

// The tracking engine with a host that counts its messages: what a record
// costs from the moment its channel hands it over.
class BenchHost final : public TrackingHost {
 public:
  std::int64_t messages = 0;
  void PostMessage(const std::string&, bool) override { ++messages; }
  void SceneChanged() override {}
  void MapRequested(const MapRequest&) override {}
};

// Counts the replies and drops them.
class CountingSink final : public ReplySink {
 public:
  std::int64_t replies = 0, alerts = 0;
  bool Reply(std::span<const std::uint8_t>) override {
    ++replies;
    return true;
  }
  void SendToAllServers(std::span<const std::uint8_t>) override { ++alerts; }
  void Flush() override {}
};

std::string objectName(std::int32_t type, std::int32_t id) { return "OBJZEL_" + intToStr(type) + "_e" + intToStr(id); }

std::string coordinate(std::mt19937& rng) { return std::to_string(rng() % 10000) + "." + std::to_string(rng() % 100); }

DataRecord objectData(int i, std::mt19937& rng) {
  DataRecord r;
  r.id = i;
  r.type = 101 + i % 12;
  r.status = 1;
  r.description = "Vehicle " + std::to_string(i);
  r.x = coordinate(rng);
  r.y = coordinate(rng);
  r.z = "0";
  r.velocity = "50 km/h";
  return r;
}

// 10,000 objects on a vector map 10 km square, on an 800 x 600 control.
struct Scene {
  BenchHost host;
  TrackingSession engine{host, "/nonexistent/"};
  CountingSink sink;

  Scene() {
    engine.SetMapOnShow("/maps/city.dxf");
    std::mt19937 rng(1);
    for (int i = 0; i < kObjects; ++i) {
      const DataRecord r = objectData(i, rng);
      engine.CreateSceneObject(false, r).StoreData(r, "/nonexistent/");
    }
  }
};

// Datagrams of PositionRecords for random objects at random positions.
std::vector<std::vector<std::uint8_t>> positionDatagrams(int count) {
  std::mt19937 rng(2);
  std::vector<std::vector<std::uint8_t>> out;
  for (int n = 0; n < count; ++n) {
    PositionRecord p;
    p.id = static_cast<std::int32_t>(rng() % kObjects);
    p.type = 101 + p.id % 12;
    p.status = 2;
    p.x = coordinate(rng);
    p.y = coordinate(rng);
    p.z = "0";
    p.velocity = "60 km/h";
    RecordBuffer buffer{};
    const std::size_t size = encodeRecord(p, buffer);
    out.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
  }
  return out;
}

constexpr RecordOrigin kChannel{RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};

// Datagrams to placed objects, 32 to a batch as a channel hands them over:
// cut, then the engine's whole path (decode, reply, look up by name,
// convert, place, landmark check).
void runPositionBatches(benchmark::State& state, Scene& scene) {
  const auto datagrams = positionDatagrams(4096);
  std::vector<RecordBuffer> slots(32);
  std::vector<ReceivedRecord> batch;
  std::size_t i = 0;
  for (auto _ : state) {
    batch.clear();
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const auto& d = datagrams[i++ & 4095];
      ReceivedRecord record;
      if (cutDatagram(d, slots[k], record)) batch.push_back(record);
    }
    scene.engine.Process(kChannel, batch, scene.sink);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(slots.size()));
}

void BM_PositionBatchThroughTheEngine(benchmark::State& state) {
  Scene scene;
  runPositionBatches(state, scene);
  benchmark::DoNotOptimize(scene.sink.replies);
}
BENCHMARK(BM_PositionBatchThroughTheEngine);

// The same with the session log on: one write(2) per batch.
void BM_PositionBatchLogged(benchmark::State& state) {
  const std::string folder = benchFolder(state);
  if (folder.empty()) return;
  std::string fileName;
  {
    Scene scene;
    scene.engine.SessionLogActive = scene.engine.SessionLog.Begin(folder, LocalDateTime::Now());
    fileName = scene.engine.SessionLog.FileName();
    runPositionBatches(state, scene);
    scene.engine.EndSessionLog();
  }
  std::remove(fileName.c_str());
  ::rmdir(folder.c_str());
}
BENCHMARK(BM_PositionBatchLogged);

// With 200 landmarks on the map, each position is also checked against
// every one of them.
void BM_PositionBatchWithLandmarks(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 200; ++i) {
    DataRecord l;
    l.id = 5000 + i;
    l.type = 100;
    l.distance = 20;
    l.x = std::to_string(i * 50);
    l.y = std::to_string(i * 50);
    l.z = "0";
    l.description = "landmark";
    const std::string name = TObjetoEscena::ObjectName(l.type, l.id);
    scene.engine.CreateSceneObject(false, l).StoreData(l, "/nonexistent/");
    scene.engine.AddPlaced(name);
  }
  runPositionBatches(state, scene);
  state.counters["alerts"] = static_cast<double>(scene.sink.alerts);
}
BENCHMARK(BM_PositionBatchWithLandmarks);

// A server's first burst: 10,000 objects reported for the first time, in
// batches of 32, beside 100 landmarks, the session log on. What creating an
// object costs: the record, its log entry, the object and its picture name,
// the landmark check.
void BM_NewObjectsLogged(benchmark::State& state) {
  const std::string dataDir = benchFolder(state);
  if (dataDir.empty()) return;
  std::mt19937 rng(3);
  std::vector<std::vector<std::uint8_t>> records;
  auto add = [&](const DataRecord& r) {
    RecordBuffer buffer{};
    const std::size_t size = encodeRecord(r, buffer);
    records.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
  };
  for (int i = 0; i < 100; ++i) {
    DataRecord l = objectData(kObjects + i, rng);
    l.type = 100;
    l.landmark = true;
    l.distance = 20;
    add(l);
  }
  for (int i = 0; i < kObjects; ++i) add(objectData(i, rng));
  std::vector<std::string> logs;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<BenchHost>();
    auto engine = std::make_unique<TrackingSession>(*host, dataDir);
    engine->SetMapOnShow("/maps/city.dxf");
    engine->SessionLogActive = engine->SessionLog.Begin(dataDir, LocalDateTime::Now());
    logs.push_back(engine->SessionLog.FileName());
    CountingSink sink;
    state.ResumeTiming();
    std::vector<RecordBuffer> slots(32);
    std::vector<ReceivedRecord> batch;
    for (std::size_t at = 0; at < records.size();) {
      batch.clear();
      for (std::size_t k = 0; k < slots.size() && at < records.size(); ++k) {
        ReceivedRecord record;
        if (cutDatagram(records[at++], slots[k], record)) batch.push_back(record);
      }
      engine->Process(kChannel, batch, sink);
    }
    state.PauseTiming();
    engine->EndSessionLog();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
  for (const std::string& log : logs) std::remove(log.c_str());
  ::rmdir(dataDir.c_str());
}
BENCHMARK(BM_NewObjectsLogged)->Unit(benchmark::kMillisecond);

// The name lookup alone.
void BM_ObjectLookupByName(benchmark::State& state) {
  Scene scene;
  std::vector<std::string> names;
  for (int i = 0; i < kObjects; ++i) names.push_back(objectName(101 + i % 12, i));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(scene.engine.FindObject(names[i++ % kObjects]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectLookupByName);

// A TCP stream of PositionRecords in reads of 4096 bytes.
void BM_StreamCutting(benchmark::State& state) {
  const auto datagrams = positionDatagrams(4096);
  std::vector<std::uint8_t> stream;
  for (const auto& d : datagrams) stream.insert(stream.end(), d.begin(), d.end());
  StreamCutter cutter;
  std::int64_t records = 0;
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < stream.size(); pos += 4096) {
      const std::size_t n = std::min<std::size_t>(4096, stream.size() - pos);
      cutter.feed(std::span(stream).subspan(pos, n), [&](const ReceivedRecord& r) {
        benchmark::DoNotOptimize(decodePositionRecord(r.payload));
        ++records;
        return true;
      });
    }
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_StreamCutting);

void BM_DecodeDataRecord(benchmark::State& state) {
  std::mt19937 rng(3);
  RecordBuffer buffer{};
  encodeRecord(objectData(7, rng), buffer);
  for (auto _ : state) benchmark::DoNotOptimize(decodeDataRecord(std::span(buffer).subspan(4, 748)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeDataRecord);

// A position entry written to the session log (one write(2) each).
void BM_SessionLogPosition(benchmark::State& state) {
  const std::string dir = benchFolder(state);
  if (dir.empty()) return;
  std::string fileName;
  {
    SessionLogWriter log;
    if (!log.Begin(dir, LocalDateTime::Now())) {
      state.SkipWithError("cannot create the log");
      return;
    }
    fileName = log.FileName();
    const auto datagrams = positionDatagrams(1024);
    std::size_t i = 0;
    for (auto _ : state) {
      const PositionRecord p = decodePositionRecord(std::span(datagrams[i++ & 1023]).subspan(4));
      benchmark::DoNotOptimize(log.LogPosition(p, "127.0.0.1"));
    }
    log.End(LocalDateTime::Now());
  }
  std::remove(fileName.c_str());
  ::rmdir(dir.c_str());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionLogPosition);

// Heap bytes per object (registry index and name included), beside the
// object's own size.
void BM_MemoryPerObject(benchmark::State& state) {
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto scene = std::make_unique<Scene>();
    const std::size_t after = mallinfo2().uordblks;
    state.counters["heap_bytes_per_object"] = double(after - before) / kObjects;
    state.counters["sizeof_object"] = double(sizeof(TObjetoEscena));
    state.counters["sizeof_DataRecord"] = double(sizeof(DataRecord));
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_MemoryPerObject)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta

BENCHMARK_MAIN();
