// Records on the hot path: cutting, decoding, finding the object by name and
// placing it, for 10,000 objects on one map; and what logging a record costs.
// Prints records per second and the memory an object takes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "control/view_transform.h"
#include "platform/component_registry.h"
#include "platform/number_format.h"
#include "tracking/record_cutter.h"
#include "tracking/session_log.h"
#include "tracking/wire_records.h"

namespace orvanta {
namespace {

constexpr int kObjects = 10000;

// Stand-in for the scene object: the same data and the same steps as a
// position update (copy the texts, convert, transform, place), without the
// map control around it.
struct BenchObject {
  std::string name;
  DataRecord Data;
  std::int32_t Left = 0, Top = 0, Width = 34, Height = 30;
  bool Visible = false;

  const std::string& componentName() const { return name; }
  void setComponentName(std::string n) { name = std::move(n); }

  bool UpdatePosition(const PositionRecord& p, const ViewTransform& view) {
    double wx = 0, wy = 0, wz = 0;
    if (!parseDouble(p.x.view(), wx) || !parseDouble(p.y.view(), wy) || !parseDouble(p.z.view(), wz)) return false;
    const std::int32_t hw = roundToInt(Width / 2.0), hh = roundToInt(Height / 2.0);
    Data.status = p.status;
    Data.x = p.x;
    Data.y = p.y;
    Data.z = p.z;
    Data.velocity = p.velocity;
    std::int32_t sx = 0, sy = 0;
    view.VectorToScreen(wx, wy, sx, sy);
    bool show = true;
    if (sx < hw || sy < hh) {
      show = false;
    } else {
      Left = sx - hw;
      Top = sy - hh;
    }
    Visible = show;
    return true;
  }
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
  ViewTransform view{800, 600, 34};
  ComponentRegistry<BenchObject> objects;

  Scene() {
    view.FitVectorView(10, 10, 0, 10000, 0, 10000, true);
    std::mt19937 rng(1);
    for (int i = 0; i < kObjects; ++i) {
      auto object = std::make_unique<BenchObject>();
      object->Data = objectData(i, rng);
      object->name = objectName(object->Data.type, object->Data.id);
      objects.add(std::move(object));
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

// Datagram to placed object: cut, decode, look up by name, convert, place.
void BM_PositionRecordApplied(benchmark::State& state) {
  Scene scene;
  const auto datagrams = positionDatagrams(4096);
  RecordBuffer buffer{};
  std::size_t i = 0;
  std::int64_t placed = 0;
  for (auto _ : state) {
    ReceivedRecord record;
    if (!cutDatagram(datagrams[i++ & 4095], buffer, record)) continue;
    const PositionRecord p = decodePositionRecord(record.payload);
    BenchObject* object = scene.objects.find(objectName(p.type, p.id));
    if (object && object->UpdatePosition(p, scene.view)) ++placed;
  }
  benchmark::DoNotOptimize(placed);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionRecordApplied);

// The name lookup alone.
void BM_ObjectLookupByName(benchmark::State& state) {
  Scene scene;
  std::vector<std::string> names;
  for (int i = 0; i < kObjects; ++i) names.push_back(objectName(101 + i % 12, i));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(scene.objects.find(names[i++ % kObjects]));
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
  char folder[] = "/tmp/orvanta-bench-XXXXXX";
  if (!::mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = std::string(folder) + "/";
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
  ::rmdir(folder);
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
    state.counters["sizeof_object"] = double(sizeof(BenchObject));
    state.counters["sizeof_DataRecord"] = double(sizeof(DataRecord));
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_MemoryPerObject)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta

BENCHMARK_MAIN();
