// The operator's marks among 10,000 scene objects: the find dialog opened
// and painted, each keystroke in its filter answered (rows narrowed and
// repainted), and a landmark placed (the dialog accepted, the landmark
// shown and the object file written), with 10,000 live vehicles and with
// 10,000 user landmarks already in the object file. Each figure reports the
// median, the 95th percentile and the slowest run in wall-clock time; the
// object file is flushed to disk, so a busy disk shows in the slowest runs.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "settings/config_data.h"
#include "windows/find_dialog.h"
#include "windows/find_objects_model.h"
#include "windows/landmark_dialog.h"
#include "control/zelmap.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/modal.h"
#include "support/temp_dir.h"
#include "tracking/object_file.h"

using namespace orvanta;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kObjects = 10000;

enum class Crowd { Vehicles, Landmarks };

// A control showing a 10 km square map with 10,000 objects on it, shown on
// the offscreen platform so that repaints really paint.
struct Scene {
  test::TempDir data;
  std::unique_ptr<Tzelmap> map;

  explicit Scene(Crowd crowd) {
    ::setenv("ORVANTA_DATA_DIR", data.path().c_str(), 1);
    writeTextLines(data.file("orvanta.cfg"), {"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0", "NUMDEC=2"});
    // A drawing that spans the 10 km square, corner to corner.
    writeTextLines(data.file("city.dxf"), {"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20",
                                           "0", "11", "10000", "21", "10000", "0", "ENDSEC", "0", "EOF"});
    map = std::make_unique<Tzelmap>(nullptr);
    map->OpenMap("city.dxf", 1, -1, true);
    map->WaitForMapLoad();
    for (int i = 0; i < kObjects; ++i) {
      DataRecord r;
      const bool landmark = crowd == Crowd::Landmarks;
      r.id = landmark ? 1001 + i : i;
      r.type = landmark ? 100 : 101 + i % 12;
      r.landmark = landmark;
      r.distance = 50;
      r.description = (landmark ? "Checkpoint " : "Vehicle ") + std::to_string(i);
      r.map = landmark ? map->MapOnShow() : "";
      r.x = std::to_string(i % 100 * 100 + 50);
      r.y = std::to_string(i / 100 * 100 + 50);
      r.z = "0";
      TObjetoEscena& o = map->Engine()->CreateSceneObject(landmark, r);
      o.StoreData(r, map->Paths().DataDir);
      if (landmark) map->Engine()->AddPlaced(o.componentName());
    }
    map->WriteObjectFile(map->MapOnShow());
    map->show();
    map->ShowFrame();
    map->RedrawScene();
    QApplication::processEvents();
  }
  ~Scene() {
    modal::setDialogResponder(nullptr);
    map.reset();
    ::unsetenv("ORVANTA_DATA_DIR");
  }
};

std::unique_ptr<Scene>& current() {
  static std::unique_ptr<Scene> scene;
  return scene;
}

Scene& scene(Crowd crowd) {
  static Crowd built = Crowd::Vehicles;
  if (!current() || built != crowd) {
    current().reset();
    current() = std::make_unique<Scene>(crowd);
    built = crowd;
  }
  return *current();
}

// Keys as the operator types them (the benchmarks do not link Qt's test
// library).
void typeKey(QWidget* to, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &release);
}

// Wall-clock times of the runs, for the median, the 95th percentile and
// the slowest: the target is for every run, not the mean.
class Runs {
 public:
  void time(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  void report(benchmark::State& state) {
    if (ms_.empty()) return;
    std::sort(ms_.begin(), ms_.end());
    state.counters["p50_ms"] = ms_[ms_.size() / 2];
    state.counters["p95_ms"] = ms_[std::min(ms_.size() - 1, ms_.size() * 95 / 100)];
    state.counters["max_ms"] = ms_.back();
  }

 private:
  std::vector<double> ms_;
};

// The find button pressed, the dialog built over every object, shown and
// painted, then cancelled.
void BM_FindDialogOpenAndPainted(benchmark::State& state) {
  Scene& s = scene(Crowd::Vehicles);
  modal::setDialogResponder([](QDialog& d) {
    d.repaint();
    dynamic_cast<TfrmdialogFind&>(d).cancelBtn->click();
    return d.result();
  });
  Runs runs;
  for (auto _ : state) runs.time([&] { s.map->Button("findBtn")->click(); });
  modal::setDialogResponder(nullptr);
  state.counters["rows"] = kObjects;
  runs.report(state);
}
BENCHMARK(BM_FindDialogOpenAndPainted)->Unit(benchmark::kMillisecond)->Iterations(50);

// One key in the filter line and the grid repainted: typing "vehicle 99"
// narrows 10,000 rows to 111, and Backspace widens them again to all.
void BM_FilterKeystroke(benchmark::State& state) {
  Scene& s = scene(Crowd::Vehicles);
  TfrmdialogFind dialog(s.map.get(), FindList(s.map->Engine()->Objects, s.map->MapOnShow()));
  dialog.show();
  dialog.repaint();
  const QString typed = "vehicle 99";
  int step = 0, fewest = kObjects;
  Runs runs;
  for (auto _ : state) {
    const int cycle = step++ % (2 * typed.size());
    runs.time([&] {
      if (cycle < typed.size())
        typeKey(dialog.edfilter, typed[cycle] == ' ' ? Qt::Key_Space : Qt::Key_A, typed.mid(cycle, 1));
      else
        typeKey(dialog.edfilter, Qt::Key_Backspace, {});
      dialog.gridObjetos->viewport()->repaint();
    });
    fewest = std::min(fewest, dialog.model()->rowCount());
  }
  runs.report(state);
  state.counters["fewest_rows"] = fewest;
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(400);

// The landmark button, the click on the map, the dialog accepted, the
// landmark placed and painted and the object file written.
void BM_PlaceLandmark(benchmark::State& state) {
  const Crowd crowd = state.range(0) == 0 ? Crowd::Vehicles : Crowd::Landmarks;
  Scene& s = scene(crowd);
  modal::setDialogResponder([](QDialog& d) {
    auto& dialog = dynamic_cast<Tfrmuserhito&>(d);
    dialog.eddistancia->setText("25");
    dialog.aceptarBtn->click();
    return d.result();
  });
  int n = 0;
  Runs runs;
  for (auto _ : state) {
    const QPoint at(100 + n % 600, 100 + (n / 600) % 400);
    ++n;
    runs.time([&] {
      s.map->Button("landmarkBtn")->click();
      // Straight to the map's handlers: at this density an object covers
      // every point, and a click on it would open its data dialog.
      s.map->ImageMouseDown(Qt::LeftButton, {}, at.x(), at.y());
      s.map->ImageMouseUp(Qt::LeftButton, {}, at.x(), at.y());
      QApplication::processEvents();  // the landmark painted
    });
  }
  modal::setDialogResponder(nullptr);
  runs.report(state);
  state.counters["object_file_KB"] =
      static_cast<double>(fileSize(ObjectFileNameFor(s.map->Paths().DataDir, s.map->MapOnShow()))) / 1024.0;
}
BENCHMARK(BM_PlaceLandmark)->ArgName("landmarks_in_file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);

// The parts of a placement: the object file written alone, and the landmark
// dialog built, shown and accepted alone.
void BM_WriteObjectFile(benchmark::State& state) {
  Scene& s = scene(state.range(0) == 0 ? Crowd::Vehicles : Crowd::Landmarks);
  for (auto _ : state) s.map->WriteObjectFile(s.map->MapOnShow());
}
BENCHMARK(BM_WriteObjectFile)->ArgName("landmarks_in_file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_LandmarkDialogAccepted(benchmark::State& state) {
  Scene& s = scene(Crowd::Vehicles);
  modal::setDialogResponder([](QDialog& d) {
    d.repaint();
    dynamic_cast<Tfrmuserhito&>(d).aceptarBtn->click();
    return d.result();
  });
  for (auto _ : state) {
    Tfrmuserhito dialog(s.map.get(), s.map->Paths().DataDir);
    dialog.LandmarkId = 1001;
    modal::exec(dialog);
  }
  modal::setDialogResponder(nullptr);
}
BENCHMARK(BM_LandmarkDialogAccepted)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("ORVANTA_LOOPBACK_PORTS", "0,0");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  current().reset();
  benchmark::Shutdown();
  return 0;
}
