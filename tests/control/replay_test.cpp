// Replaying a recorded session on the control, with the dialogs answered
// through the modal seam and the records carried by the real loopback pair.
#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QToolButton>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/cp1252.h"
#include "settings/config_data.h"
#include "windows/slider.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "base/files.h"
#include "support/loopback.h"
#include "support/qt_test_support.h"
#include "support/records.h"
#include "support/session_logs.h"
#include "tracking/session_log.h"
#include "windows/confirm_replay_dialog.h"
#include "windows/messages_center.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const std::string kPlan = std::string(ORVANTA_FIXTURES_DIR) + "/dxf/plan.dxf";

// A control showing the plan, no channels but the loopback pair, and the
// operator's answers: the file to pick and whether to confirm.
struct ReplayControl {
  ScopedDataDir data;
  std::unique_ptr<Tzelmap> map;
  std::vector<std::string> boxes;  // the message boxes' texts
  std::vector<std::string> confirmed;  // the confirmation memo, when shown
  bool confirm = true;
  std::optional<QString> file;
  std::vector<modal::FileRequest> asked;  // what the file dialog was asked

  explicit ReplayControl(std::vector<std::string> cfg = {"[ORVANTA]", "TCP=0", "UDP=0"}) {
    writeTextLines(data.file("orvanta.cfg"), cfg);
    copyFile(kPlan, data.file("plan.dxf"));
    map = std::make_unique<Tzelmap>(nullptr);
    map->OpenMap("plan.dxf", 1, -1, true);
    map->WaitForMapLoad();
  }
  ~ReplayControl() { modal::setFileResponder(nullptr); }

  void play(const std::string& path) {
    file = QString::fromStdString(path);
    modal::setFileResponder([this](const modal::FileRequest& request) {
      asked.push_back(request);
      return file;
    });
    ScriptedDialogs answers([this](QDialog& d) {
      if (auto* c = dynamic_cast<Tfrmconfirmrepro*>(&d)) {
        confirmed.push_back(c->MemoData->toPlainText().toStdString());
        return pressButton(d, confirm ? "aceptarBtn" : "cancelBtn");
      }
      // The box wraps long texts.
      boxes.push_back(d.findChild<QLabel*>("lblMsg")->text().simplified().toStdString());
      return pressButton(d, "okBtn");
    });
    map->Button("playBtn")->click();
    // The test drives the clock itself, one tick at a time.
    map->StopReplayClock();
  }
  // Ticks until the clock reaches `ms`, letting the loopback pair deliver.
  void runTo(int ms) {
    for (int guard = 0; map->findChild<TZELSlider*>("replaySlider")->Value() < ms && guard < 100000; ++guard) map->ReplayTick();
    settle();
  }
  // Every record sent so far has come back in on the loopback pair (the
  // only channels here) and been applied.
  void settle() {
    (void)QTest::qWaitFor([&] { return map->WithChannels([&](Tdatasockets& ch) { return ch.receivedDatagrams(); }) >= map->Engine().Replay().RecordsSent(); }, 2000);
  }
};

DataRecord unit(int id, const char* x, const char* y, const char* description) {
  return dataRecord(id, 101, x, y, description);
}

// A bus reported at 10 s and moved at 100 s.
std::string busLog() {
  return LogBuilder().data(10000, unit(7, "100", "100", "bus")).position(100000, positionRecord(7)).finish();
}

}  // namespace

TEST(Replay, ChecksBeforeItStarts) {
  ReplayControl c;
  // The log being written now.
  c.play(c.map->SessionFileName());
  ASSERT_EQ(c.boxes.size(), 1u);
  EXPECT_EQ(c.boxes[0], "You have selected the active Orvanta session. This session can\u00b4t be played now until finished or cut.");
  // A file that is no session log: one message.
  ASSERT_TRUE(writeFileAtomic(c.data.file("bad.REC"), "hello\r\n"));
  c.play(c.data.file("bad.REC"));
  EXPECT_EQ(c.boxes.size(), 2u);
  EXPECT_EQ(c.boxes[1], "Incorrect session file.");
  c.play(c.data.file("missing.REC"));
  EXPECT_EQ(c.boxes.back(), "Error opening or is not a session file.");
  // Cancelled at the confirmation: nothing changes.
  ASSERT_TRUE(writeFileAtomic(c.data.file("s.REC"), LogBuilder().data(10000, unit(1, "50", "40", "bus")).finish()));
  c.confirm = false;
  c.play(c.data.file("s.REC"));
  ASSERT_EQ(c.confirmed.size(), 1u);
  EXPECT_EQ(c.confirmed[0],
            "ORVANTA BEGIN SESSION: 15/12/2026  10:00:00\n\nORVANTA END SESSION:   15/12/2026  10:05:00\n\n"
            "Duration: 00:00:10:000\n\nConfirm or cancel the selected session.");
  EXPECT_FALSE(c.map->ReplayActive());
}

TEST(Replay, ARecordedSessionPlaysOnTheMap) {
  ReplayControl c;
  DataRecord gate = unit(1, "40", "40", "gate");
  gate.type = 100;
  gate.distance = 30;
  const std::string log = LogBuilder()
                              .data(10000, gate)
                              .data(11000, unit(7, "90", "70", "bus"))
                              .position(12000, positionRecord(7, 101, "50", "50"))
                              .message(13000, "shift change")
                              .position(300000, positionRecord(7, 101, "80", "60"))
                              .finish();
  ASSERT_TRUE(writeFileAtomic(c.data.file("s.REC"), log));
  c.play(c.data.file("s.REC"));
  ASSERT_TRUE(c.map->ReplayActive());
  EXPECT_EQ(c.map->Button("playBtn")->toolTip(), "Stop");
  EXPECT_TRUE(c.map->findChild<QWidget*>("sliderPanel")->isVisibleTo(c.map.get()));
  EXPECT_EQ(c.map->findChild<TZELSlider*>("replaySlider")->MinValue(), 7000);
  EXPECT_EQ(c.map->findChild<TZELSlider*>("replaySlider")->MaxValue(), 301000);
  EXPECT_EQ(c.map->Engine().Replay().IntervalMs(), 1000);
  TObjetoEscena* bus = c.map->Engine()->FindObject("OBJREPRO_101_e7");
  ASSERT_NE(bus, nullptr);
  EXPECT_FALSE(inSight(*c.map, "OBJREPRO_101_e7"));

  c.runTo(11000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inSight(*c.map, "OBJREPRO_101_e7"); }, 2000));
  EXPECT_EQ(bus->Data.x.view(), "90");
  c.runTo(14000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus->Data.x.view() == "50"; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.map->MessagesCenter()->lastLine() == "IP: LOCAL1  shift change"; }, 2000));
  // The bus passed the gate: a line, but nothing to any server and no log.
  EXPECT_NE(c.map->MessagesCenter()->Text().indexOf("Overtaking: bus - gate"), -1);
  std::string logged;
  ASSERT_TRUE(readWholeFile(c.map->SessionFileName(), logged));
  EXPECT_EQ(logged.find("bus"), std::string::npos);

  // Back by 3 ms: nothing special; back by 10 s: the bus where it was.
  const int before = c.map->findChild<TZELSlider*>("replaySlider")->Value();
  c.map->findChild<TZELSlider*>("replaySlider")->SetValue(before - 3);
  c.map->ReplayTick();
  EXPECT_EQ(bus->Data.x.view(), "50");
  c.map->SliderMouseDown();
  c.map->findChild<TZELSlider*>("replaySlider")->SetValue(10000);  // the next tick brings it to 11 s
  c.map->SliderMouseUp();
  c.map->ReplayTick();
  EXPECT_EQ(bus->Data.x.view(), "90");
  EXPECT_TRUE(bus->ReplayShown);
  EXPECT_TRUE(inSight(*c.map, "OBJREPRO_101_e7")) << "shown where it was at once";

  // At the end of the file the clock stops.
  c.runTo(301000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus->Data.x.view() == "80"; }, 2000));
  const int end = c.map->findChild<TZELSlider*>("replaySlider")->Value();
  c.map->ReplayTick();
  c.map->ReplayTick();
  EXPECT_EQ(c.map->findChild<TZELSlider*>("replaySlider")->Value(), end);

  // Stopping: the replay's landmark leaves the list, the play button is back.
  c.map->Button("playBtn")->click();
  EXPECT_FALSE(c.map->ReplayActive());
  EXPECT_EQ(c.map->Engine()->PlacedObjects().count("OBJREPRO_100_e1"), 0u);
  EXPECT_EQ(c.map->Button("playBtn")->toolTip(), "Play session");
  EXPECT_FALSE(c.map->findChild<QWidget*>("sliderPanel")->isVisibleTo(c.map.get()));
}

TEST(Replay, LiveObjectsWaitHiddenAndShowAfterTheStop) {
  ReplayControl c({"[ORVANTA]", "TCP=0", "UDP=0", "SESIONLOG=0"});
  const RecordOrigin channel{RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};
  NoReplies replies;
  auto live = [&](const DataRecord& r) {
    const Bytes bytes = encoded(r);
    const ReceivedRecord record{MessageCode::DataRecord, payloadOf(bytes)};
    c.map->Engine()->Process(channel, std::span(&record, 1), replies);
  };
  live(unit(3, "50", "50", "live car"));
  TObjetoEscena* car = c.map->Engine()->FindObject("OBJZEL_101_e3");
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(inSight(*c.map, "OBJZEL_101_e3"));
  ASSERT_TRUE(writeFileAtomic(c.data.file("s.REC"), LogBuilder().data(10000, unit(7, "100", "100", "bus")).finish()));
  c.play(c.data.file("s.REC"));
  ASSERT_TRUE(c.map->ReplayActive());
  EXPECT_FALSE(inSight(*c.map, "OBJZEL_101_e3"));
  // Live records during the replay: taken in, not shown; a new live object
  // keeps its live name.
  live(unit(3, "55", "55", "live car"));
  live(unit(4, "60", "60", "new car"));
  EXPECT_FALSE(inSight(*c.map, "OBJZEL_101_e3"));
  EXPECT_EQ(car->Data.x.view(), "55");
  TObjetoEscena* newcomer = c.map->Engine()->FindObject("OBJZEL_101_e4");
  ASSERT_NE(newcomer, nullptr);
  EXPECT_FALSE(inSight(*c.map, "OBJZEL_101_e4"));
  c.map->Button("playBtn")->click();
  c.map->WaitForMapLoad();
  EXPECT_TRUE(inSight(*c.map, "OBJZEL_101_e3"));
  EXPECT_TRUE(inSight(*c.map, "OBJZEL_101_e4"));
}

TEST(Replay, SpeedKeysRunTheClockFaster) {
  ReplayControl c;
  ASSERT_TRUE(writeFileAtomic(c.data.file("s.REC"), busLog()));
  c.play(c.data.file("s.REC"));
  ASSERT_TRUE(c.map->ReplayActive());
  const int interval = c.map->Engine().Replay().IntervalMs();
  int before = c.map->findChild<TZELSlider*>("replaySlider")->Value();
  c.map->ReplayTick();
  EXPECT_EQ(c.map->findChild<TZELSlider*>("replaySlider")->Value() - before, interval);
  QTest::keyClick(c.map.get(), Qt::Key_Plus);
  QTest::keyClick(c.map.get(), Qt::Key_Plus);
  EXPECT_EQ(c.map->Engine().Replay().Speed(), 5);
  before = c.map->findChild<TZELSlider*>("replaySlider")->Value();
  c.map->ReplayTick();
  EXPECT_EQ(c.map->findChild<TZELSlider*>("replaySlider")->Value() - before, 5 * interval);
  QTest::keyClick(c.map.get(), Qt::Key_Space);
  before = c.map->findChild<TZELSlider*>("replaySlider")->Value();
  c.map->ReplayTick();
  EXPECT_EQ(c.map->findChild<TZELSlider*>("replaySlider")->Value(), before) << "paused";
  EXPECT_TRUE(c.map->findChild<TZELSlider*>("replaySlider")->toolTip().contains("paused"));
}

// The bar over the map drives the same clock as the keys: pause, a speed,
// and a typed time of the session to go to; a time the session doesn't
// have changes nothing.
TEST(Replay, TheReplayBarSetsThePaceAndGoesToATime) {
  ReplayControl c;
  ASSERT_TRUE(writeFileAtomic(c.data.file("s.REC"), busLog()));
  c.play(c.data.file("s.REC"));
  ASSERT_TRUE(c.map->ReplayActive());
  QWidget* bar = c.map->findChild<QWidget*>("replayBar");
  ASSERT_TRUE(bar && !bar->isHidden());
  auto* slider = c.map->findChild<TZELSlider*>("replaySlider");
  const int interval = c.map->Engine().Replay().IntervalMs();
  EXPECT_TRUE(bar->findChild<QToolButton*>("replaySpeed1")->isChecked());

  bar->findChild<QToolButton*>("replaySpeed10")->click();
  EXPECT_EQ(c.map->Engine().Replay().Speed(), 10);
  int before = slider->Value();
  c.map->ReplayTick();
  EXPECT_EQ(slider->Value() - before, 10 * interval);
  bar->findChild<QToolButton*>("replayPause")->click();
  EXPECT_TRUE(c.map->Engine().Replay().Paused());
  EXPECT_FALSE(bar->findChild<QToolButton*>("replaySpeed10")->isChecked());
  before = slider->Value();
  c.map->ReplayTick();
  EXPECT_EQ(slider->Value(), before);
  QTest::keyClick(c.map.get(), Qt::Key_Space);  // the key and the bar agree
  EXPECT_FALSE(bar->findChild<QToolButton*>("replayPause")->isChecked());
  EXPECT_TRUE(bar->findChild<QToolButton*>("replaySpeed10")->isChecked());

  auto* time = bar->findChild<QLineEdit*>("replayTime");
  const struct {
    const char* typed;
    bool jumps;
  } times[] = {{"00:00:15", true}, {"00:61:00", false}, {"soon", false}, {"99:00:00", false}};
  for (const auto& t : times) {
    const int at = slider->Value();
    time->setText(t.typed);
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_EQ(slider->Value(), t.jumps ? 15000 : at) << t.typed;
    EXPECT_EQ(c.map->Engine().Replay().Clock(), slider->Value()) << t.typed;
  }
  c.map->Button("playBtn")->click();
  EXPECT_TRUE(bar->isHidden());
}

// A log without its footer (the control was killed, the machine went down)
// plays up to its last whole entry, and the messages center says so. A torn
// last entry is left out.
TEST(Replay, ALogCutShortPlaysUpToItsLastEntry) {
  ReplayControl c;
  const std::string whole = LogBuilder()
                                .data(10000, unit(7, "50", "40", "bus"))
                                .position(25000, positionRecord(7, 101, "60", "50"))
                                .cutShort();
  const std::string torn = DataEntry(unit(8, "70", "70", "van"), "10.0.0.1", SessionStamp(40000 * 1000));
  ASSERT_TRUE(writeFileAtomic(c.data.file("cut.REC"), whole + torn.substr(0, torn.size() / 2)));
  c.play(c.data.file("cut.REC"));
  EXPECT_TRUE(c.boxes.empty()) << c.boxes[0];
  ASSERT_EQ(c.confirmed.size(), 1u);
  EXPECT_EQ(c.confirmed[0],
            "ORVANTA BEGIN SESSION: 15/12/2026  10:00:00\n\nNo end line: the session was cut short.\n\n"
            "Duration: 00:00:25:000\n\nConfirm or cancel the selected session.");
  ASSERT_TRUE(c.map->ReplayActive());
  EXPECT_NE(c.map->Engine()->FindObject("OBJREPRO_101_e7"), nullptr);
  EXPECT_EQ(c.map->Engine()->FindObject("OBJREPRO_101_e8"), nullptr);
  EXPECT_EQ(c.map->MessagesCenter()->lastLine(),
            "The session log " + cp1252::shownName(c.data.file("cut.REC")) +
                " was cut short: it plays up to its last entry, at 00:00:25:000");
}

// Each replay starts at its own pace, whatever the last one ran at.
TEST(Replay, EachReplayStartsAtNormalSpeed) {
  ReplayControl c;
  ASSERT_TRUE(writeFileAtomic(c.data.file("s.REC"), busLog()));
  c.play(c.data.file("s.REC"));
  ASSERT_TRUE(c.map->ReplayActive());
  for (int i = 0; i < 3; ++i) QTest::keyClick(c.map.get(), Qt::Key_Plus);
  ASSERT_GT(c.map->Engine().Replay().Speed(), 1);
  c.map->Button("playBtn")->click();  // stops it
  ASSERT_FALSE(c.map->ReplayActive());
  c.play(c.data.file("s.REC"));
  ASSERT_TRUE(c.map->ReplayActive());
  EXPECT_EQ(c.map->Engine().Replay().Speed(), 1);
  EXPECT_TRUE(c.map->findChild<TZELSlider*>("replaySlider")->toolTip().contains(QString("1\u00D7")));
}

// Names are the file system's bytes from the dialog to the file: a log in a
// folder named beyond ASCII plays, and the dialog starts in the data folder.
TEST(Replay, ALogInAFolderNamedBeyondAsciiPlays) {
  ReplayControl c;
  const std::string folder = c.data.file("días de señal/");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_TRUE(writeFileAtomic(folder + "sesión 1.REC", LogBuilder().data(10000, unit(7, "50", "40", "bus")).finish()));
  c.play(folder + "sesión 1.REC");
  ASSERT_EQ(c.asked.size(), 1u);
  EXPECT_EQ(c.asked[0].directory, QString::fromStdString(c.data.path()));
  EXPECT_TRUE(c.boxes.empty()) << c.boxes[0];
  ASSERT_TRUE(c.map->ReplayActive());
  EXPECT_EQ(c.map->ReplayFileName(), folder + "sesión 1.REC");
}

// A host asks for a replay when it starts the control (mapdemo --replay):
// the confirmation shows, and the log plays.
TEST(Replay, AHostCanAskForALogAtStartUp) {
  ScopedDataDir data;
  writeTextLines(data.file("orvanta.cfg"), {"[ORVANTA]", "TCP=0", "UDP=0", "SESIONLOG=0"});
  ASSERT_TRUE(writeFileAtomic(data.file("s.REC"), LogBuilder().data(10000, unit(7, "50", "40", "bus")).finish()));
  test::ScopedEnv replay("ORVANTA_REPLAY_FILE", data.file("s.REC"));
  int confirmations = 0;
  ScriptedDialogs answers([&](QDialog& d) {
    ++confirmations;
    return pressButton(d, "aceptarBtn");
  });
  Tzelmap map(nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return map.ReplayActive(); }, 5000));
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(map.ReplayFileName(), data.file("s.REC"));
}

// What the replay has shown stays in sight whatever the operator does with
// the view: zoom, the wheel, a pan, "Fit all", and following a replayed
// object. Its landmark too.
TEST(Replay, ViewChangesKeepTheReplayedObjectsAndLandmarksInSight) {
  ReplayControl c({"[ORVANTA]", "TCP=0", "UDP=0", "SESIONLOG=0"});
  // Everything near the middle of the view, so that zooming in keeps it on
  // the picture.
  double mx = 0, my = 0;
  ASSERT_TRUE(c.map->Scene().View().ScreenToVector(400, 280, mx, my));
  const double pixel = 1 / c.map->Scene().View().ViewCurrent.ScaleX;
  auto near = [&](double dx, double dy) {
    return std::pair{std::to_string(mx + dx * pixel), std::to_string(my + dy * pixel)};
  };
  const auto [gx, gy] = near(-30, 0);
  const auto [ax, ay] = near(20, 10);
  const auto [bx, by] = near(0, -20);
  const auto [cx, cy] = near(5, -15);
  DataRecord gate = unit(1, gx.c_str(), gy.c_str(), "gate");
  gate.type = 100;
  gate.distance = 1;
  ASSERT_TRUE(writeFileAtomic(c.data.file("s.REC"), LogBuilder()
                                                        .data(10000, gate)
                                                        .data(10000, unit(7, ax.c_str(), ay.c_str(), "bus"))
                                                        .data(10000, unit(8, bx.c_str(), by.c_str(), "van"))
                                                        .position(13000, positionRecord(7, 101, cx, cy))
                                                        .position(60000, positionRecord(8, 101, bx, by))
                                                        .finish()));
  c.play(c.data.file("s.REC"));
  ASSERT_TRUE(c.map->ReplayActive());
  c.runTo(11000);
  const std::vector<std::string> replayed = {"OBJREPRO_100_e1", "OBJREPRO_101_e7", "OBJREPRO_101_e8"};
  auto allInSight = [&] {
    for (const std::string& name : replayed)
      if (!inSight(*c.map, name)) return false;
    return true;
  };
  ASSERT_TRUE(QTest::qWaitFor(allInSight, 2000));

  Tzelmap& map = *c.map;
  QWidget* picture = map.Picture();
  const QPoint middle(400, 280);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"zoom in", [&] { map.Button("zoomInBtn")->click(); }},
      {"zoom out", [&] { map.ZoomStepAction(map.Button("zoomOutBtn")); }},
      {"wheel", [&] {
         QWheelEvent e(middle, picture->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
         QApplication::sendEvent(picture, &e);
       }},
      {"middle-button pan", [&] {
         QTest::mousePress(picture, Qt::MiddleButton, {}, middle);
         QTest::mouseMove(picture, middle + QPoint(15, 10));
         QTest::mouseRelease(picture, Qt::MiddleButton, {}, middle + QPoint(15, 10));
       }},
      {"fit all", [&] { map.Button("fitAllBtn")->click(); }},
      {"follow", [&] {
         map.FollowObject("OBJREPRO_101_e7");
         c.runTo(14000);  // the bus moves: the view follows it
         map.ShowFrame();
       }},
  };
  for (const auto& [what, change] : changes) {
    const TViewState before = map.Scene().View().ViewCurrent;
    change();
    EXPECT_NE(map.Scene().View().ViewCurrent, before) << what << ": the view changed";
    for (const std::string& name : replayed) EXPECT_TRUE(inSight(map, name)) << what << ": " << name;
  }
  EXPECT_EQ(map.FollowedObject(), "OBJREPRO_101_e7");
}

namespace {

// Following a replayed object works as it does live: the view keeps it in
// its middle as the replay moves it, through a jump to another time.
TEST(Replay, AReplayedObjectIsFollowedAsALiveOneIs) {
  ReplayControl c;
  ASSERT_TRUE(writeFileAtomic(c.data.file("s.REC"),
                              LogBuilder()
                                  .data(1000, unit(7, "100", "100", "bus"))
                                  .position(20000, positionRecord(7, 101, "300", "250"))
                                  .position(40000, positionRecord(7, 101, "450", "120"))
                                  .finish()));
  c.play(c.data.file("s.REC"));
  ASSERT_TRUE(c.map->ReplayActive());
  c.runTo(5000);
  const std::string bus = "OBJREPRO_101_e7";
  c.map->FollowObject(bus);
  ASSERT_EQ(c.map->FollowedObject(), bus);
  auto centred = [&] {
    c.map->ShowFrame();
    const ObjectView* o = c.map->Scene().FindObject(bus);
    if (!o) return false;
    const auto at = c.map->Scene().Project().ToScreenExact(o->x, o->y);
    const ViewTransform& view = c.map->Scene().View();
    return at && std::abs(at->x - view.width() / 2.0) <= 1 && std::abs(at->y - view.mapHeight() / 2.0) <= 1;
  };
  EXPECT_TRUE(centred());
  c.runTo(25000);
  EXPECT_TRUE(centred()) << "moved at 20 s";
  EXPECT_EQ(c.map->Scene().FindObject(bus)->x, 300);
  // Back in time: the replay catches up, and the bus is still followed.
  auto* time = c.map->findChild<QLineEdit*>("replayTime");
  time->setText("00:00:02");
  QTest::keyClick(time, Qt::Key_Return);
  c.map->ReplayTick();  // the clock's next tick catches up
  c.settle();
  EXPECT_EQ(c.map->FollowedObject(), bus);
  EXPECT_TRUE(centred());
  EXPECT_EQ(c.map->Scene().FindObject(bus)->x, 100);
}

}  // namespace
