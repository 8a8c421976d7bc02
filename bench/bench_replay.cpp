// Replaying the log of a full-load run: 10,000 objects and 100,000
// positions a second for 10 s (about 100 MB of log). Prints how fast the log
// is read before the replay starts, what the checkpoints cost, how long a
// drag back takes, and how far the replay clock falls behind the wall clock
// at 1x and 10x with the records going round the real loopback pair, and
// how fast the whole log plays at each.
//
//   bench_replay           the figures for the 10 s log
//   bench_replay --long    also a log ten times longer (about 1 GB on /tmp)
//   bench_replay --write FILE   only writes the 10 s log (for profiling)
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "settings/config_data.h"
#include "windows/slider.h"
#include "control/zelmap.h"
#include "base/files.h"
#include "platform/modal.h"
#include "tracking/session_log.h"
#include "tracking/session_replay.h"

using namespace orvanta;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kObjects = 10000;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::string coordinate(std::mt19937& rng) { return std::to_string(rng() % 10000) + "." + std::to_string(rng() % 100); }

// A log as the control writes it at full load, `seconds` long.
std::uint64_t writeLog(const std::string& path, int seconds) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(5);
  std::string chunk = SessionHeader(LocalDateTime{2026, 12, 15, 10, 0, 0});
  for (int i = 0; i < kObjects; ++i) {
    DataRecord d;
    d.id = i;
    d.type = 101 + i % 12;
    d.status = 1;
    d.description = "Feed object " + std::to_string(i);
    d.x = coordinate(rng);
    d.y = coordinate(rng);
    d.z = "0";
    d.velocity = "0 km/h";
    chunk += DataEntry(d, "127.0.0.1", SessionStamp(i * 10));
  }
  const std::int64_t positions = static_cast<std::int64_t>(seconds) * 100000;
  for (std::int64_t k = 0; k < positions; ++k) {
    PositionRecord p;
    p.id = static_cast<int32_t>(k % kObjects);
    p.type = 101 + p.id % 12;
    p.status = 1;
    p.x = coordinate(rng);
    p.y = coordinate(rng);
    p.z = "0";
    p.velocity = "42 km/h";
    chunk += PositionEntry(p, "127.0.0.1", SessionStamp(100000 + k * 10));  // 10 us apart
    if (chunk.size() > (8 << 20)) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  chunk += SessionFooter(SessionStamp(100000 + positions * 10), LocalDateTime{2026, 12, 15, 10, 0, 0});
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  out.close();
  return static_cast<std::uint64_t>(std::filesystem::file_size(path));
}

// The replay without a map control: reading, checkpoints and drags back.
class CountingHost final : public TrackingHost, public ReplayHost {
 public:
  std::uint64_t sent = 0;
  void PostMessage(const std::string&, bool) override {}
  void SceneChanged() override {}
  void MapRequested(const MapRequest&) override {}
  void SendReplayRecord(std::span<const std::uint8_t>) override { ++sent; }
  void OpenReplayMap(const std::string&, int32_t) override {}
};

void readingAndDrags(const std::string& path, std::uint64_t bytes) {
  CountingHost host;
  TrackingSession engine(host, "/nonexistent/");
  engine.SetMapOnShow("/maps/city.dxf");
  engine.SetReplayActive(true);
  SessionReplay replay(engine, host);
  const auto start = Clock::now();
  replay.Start(path);
  const double prepareMs = msSince(start);
  std::printf("  prepare: %.0f ms for %.0f MB = %.0f MB/s; %zu checkpoints, %.1f MB (%.1f %% of the log)\n", prepareMs,
              bytes / 1e6, bytes / 1e6 / (prepareMs / 1000), replay.CheckpointCount(),
              replay.CheckpointBytes() / 1e6, 100.0 * static_cast<double>(replay.CheckpointBytes()) / bytes);
  // Play to the end, then drag back to points across the log.
  replay.SendDue(replay.MaxValue());
  std::mt19937 rng(9);
  double worst = 0, total = 0;
  const int drags = 20;
  for (int i = 0; i < drags; ++i) {
    const int clock = replay.MinValue() + static_cast<int>(rng() % static_cast<unsigned>(replay.MaxValue() - replay.MinValue()));
    const auto t = Clock::now();
    replay.CatchUp(clock);
    const double ms = msSince(t);
    worst = std::max(worst, ms);
    total += ms;
    replay.SendDue(replay.MaxValue());
  }
  std::printf("  drag back: mean %.1f ms, slowest %.1f ms (%d drags to random points)\n", total / drags, worst, drags);
}

// The replay on a map control at a speed, with the records going round the
// loopback pair: how far the clock falls behind the wall clock.
void onTheControl(const std::string& path, int speed, int runSeconds) {
  // The confirmation is accepted as an operator would.
  modal::setDialogResponder([](QDialog& d) {
    if (auto* accept = d.findChild<QAbstractButton*>("aceptarBtn")) accept->click();
    return d.result();
  });
  Tzelmap map(nullptr);
  map.PlaySession(path);
  if (!map.ReplayActive()) {
    std::printf("  the replay did not start\n");
    return;
  }
  map.SetReplaySpeed(speed);
  const int min = map.Engine().Replay().Clock();
  QElapsedTimer wall;
  wall.start();
  double worstLag = 0, endMs = 0;
  int endClock = 0;
  QEventLoop loop;
  QTimer probe;
  // One lock at a time: Engine() holds the engine while its value lives.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const int clock = map.Engine().Replay().Clock();
    const bool atEnd = map.Engine().Replay().Log().AtEnd();
    const std::uint64_t sent = map.Engine().Replay().RecordsSent();
    const std::uint64_t back = map.Engine()->ReplayRecordsApplied();
    if (atEnd && back >= sent) {
      endMs = static_cast<double>(wall.elapsed());
      endClock = clock;
      loop.quit();
      return;
    }
    worstLag = std::max(worstLag, (static_cast<double>(wall.elapsed()) * speed - (clock - min)) / speed);
  });
  probe.start(20);
  QTimer::singleShot(runSeconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  const std::uint64_t sent = map.Engine().Replay().RecordsSent();
  const std::uint64_t back = map.Engine()->ReplayRecordsApplied();
  const int clock = map.Engine().Replay().Clock();
  if (endMs > 0)
    std::printf("  %2dx on the control: the whole %.1f s log in %.2f s, %.1fx; at most %.0f ms of wall time behind; "
                "%llu records sent, %llu back\n",
                speed, (endClock - min) / 1000.0, endMs / 1000.0, (endClock - min) / endMs, worstLag,
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(back));
  else
    std::printf("  %2dx on the control: not at the end after %d s: clock at %.1f s, %.1fx; at most %.0f ms of wall "
                "time behind; %llu records sent, %llu back\n",
                speed, runSeconds, (clock - min) / 1000.0,
                (clock - min) / (runSeconds * 1000.0), worstLag, static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(back));
  map.PlaySession("STOP");
  modal::setDialogResponder(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("ORVANTA_LOOPBACK_PORTS", "0,0");
  QApplication app(argc, argv);
  if (argc == 3 && std::string(argv[1]) == "--write") return writeLog(argv[2], 10) > 0 ? 0 : 1;
  const bool longToo = argc > 1 && std::string(argv[1]) == "--long";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvanta-bench-replay";
  std::filesystem::create_directories(dir);
  ::setenv("ORVANTA_DATA_DIR", dir.c_str(), 1);
  writeTextLines((dir / "orvanta.cfg").string(), {"[ORVANTA]", "TCP=0", "UDP=0", "SESIONLOG=0"});

  const std::string log = (dir / "fullload.REC").string();
  const std::uint64_t bytes = writeLog(log, 10);
  std::printf("log of a 10 s full-load run: %.0f MB\n", bytes / 1e6);
  readingAndDrags(log, bytes);
  onTheControl(log, 1, 15);
  onTheControl(log, 10, 15);
  if (longToo) {
    const std::string longLog = (dir / "long.REC").string();
    const std::uint64_t longBytes = writeLog(longLog, 100);
    std::printf("log ten times longer: %.0f MB\n", longBytes / 1e6);
    readingAndDrags(longLog, longBytes);
    std::filesystem::remove(longLog);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
