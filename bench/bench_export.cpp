// Exporting a session log of about 100 MB to GPX (2,000 objects in the
// UTM 30N metres of a projected map, moving for an hour), against reading
// it once into tracks as any reader of the log must. Goal: the export
// within twice the reading. Prints both and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>

#include "base/files.h"
#include "georeference/crs_transform.h"
#include "georeference/track_writer.h"
#include "support/records.h"
#include "support/session_logs.h"
#include "tracking/session_tracks.h"

namespace orvanta {

// Times the way from a session log to a GPX file against reading the same log. LogFile makes the
// log at the path LogPath gives, ReadTracks turns it into tracks, and the benchmark runs a plain
// read, then a read followed by the transform to WGS84 and the writing. At the end main removes
// the log unless BENCH_EXPORT_LOG is set.
std::string LogPath();

namespace {

constexpr int kObjects = 2000;
constexpr std::size_t kLogBytes = 100u << 20;

// Written the first time it is asked for.
const std::string& LogFile() {
  // A static local, so the log is built at most once and later calls only return the path. A file
  // already there is reused only when BENCH_EXPORT_LOG is set.
  static const std::string file = [] {
    const std::string path = LogPath();
    if (std::getenv("BENCH_EXPORT_LOG") && fileExists(path)) return path;
    test::LogBuilder log;
    std::mt19937 rng(5);
    std::vector<double> x(kObjects), y(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      x[static_cast<std::size_t>(i)] = 435000 + rng() % 10000;
      y[static_cast<std::size_t>(i)] = 4470000 + rng() % 10000;
      log.data(1000, test::dataRecord(i, 101, std::to_string(x[static_cast<std::size_t>(i)]),
                                      std::to_string(y[static_cast<std::size_t>(i)]), "unit"));
    }
    std::size_t entries = 0;
    for (int ms = 2000;; ms += 1000) {
      for (int i = 0; i < kObjects; ++i, ++entries) {
        auto k = static_cast<std::size_t>(i);
        // The draw is unsigned, so the cast comes before the subtraction: a draw of 3 gives a step
        // of -7, where unsigned arithmetic would wrap to a huge number.
        x[k] += static_cast<double>(rng() % 21) - 10;
        y[k] += static_cast<double>(rng() % 21) - 10;
        log.position(ms, test::positionRecord(i, 101, std::to_string(x[k]).substr(0, 11), std::to_string(y[k]).substr(0, 11)));
      }
      // Looked at only after a whole round of 2,000 positions, so each object gets equally many
      // and the log may run a little past 100 MiB.
      if (log.cutShort().size() >= kLogBytes) break;
    }
    writeFileAtomic(path, log.finish());
    return path;
  }();
  return file;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<SessionTrack> ReadTracks() {
  std::vector<std::string> lines;
  readTextLines(LogFile(), lines);
  const std::optional<SessionBegin> begin = ReadSessionBegin(lines);
  return ReadSessionTracks(lines, *begin, {});
}

void BM_ExportAgainstReading(benchmark::State& state) {
  // This call of LogFile builds the log if need be, before the loop, so that the timings leave it
  // out.
  const std::string out = LogFile() + ".gpx";
  std::string error;
  const auto toWgs84 = CrsTransform::Create("EPSG:25830", "EPSG:4326", error);
  double read = 0, exported = 0, transform = 0, write = 0;
  std::size_t points = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadTracks());
    read += Seconds(start);
    start = std::chrono::steady_clock::now();
    std::size_t dropped = 0;
    // Read afresh, since an export includes its reading: with 2 s to read, 1 s to transform and
    // 0.5 s to write, the ratio is 3.5 / 2 = 1.75.
    std::vector<SessionTrack> logged = ReadTracks();
    auto step = std::chrono::steady_clock::now();
    const std::vector<Track> tracks = TracksInWgs84(std::move(logged), *toWgs84, dropped);
    transform += Seconds(step);
    step = std::chrono::steady_clock::now();
    if (!WriteTracks(out, TrackFormat::Gpx, tracks, error)) state.SkipWithError(error.c_str());
    write += Seconds(step);
    exported += Seconds(start);
    // Set back each pass, so the counter shows one export's points, not the sum over the passes.
    points = 0;
    for (const Track& t : tracks) points += t.points.size();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["log_MB"] = static_cast<double>(std::filesystem::file_size(LogFile())) / (1 << 20);
  state.counters["points"] = static_cast<double>(points);
  state.counters["read_s"] = read / n;
  state.counters["export_s"] = exported / n;
  state.counters["wgs84_s"] = transform / n;
  state.counters["gpx_s"] = write / n;
  state.counters["ratio"] = exported / read;
  std::filesystem::remove(out);
}
BENCHMARK(BM_ExportAgainstReading)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

// BENCH_EXPORT_LOG keeps the log there (written when missing), for a
// profile of orvanta-export on it.
std::string LogPath() {
  if (const char* kept = std::getenv("BENCH_EXPORT_LOG")) return kept;
  return "/tmp/orvanta-bench-export-" + std::to_string(::getpid()) + ".REC";
}

}  // namespace orvanta

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The process id is unchanged, so LogPath gives the name that LogFile wrote to.
  if (!std::getenv("BENCH_EXPORT_LOG")) std::filesystem::remove(orvanta::LogPath());
  return 0;
}
