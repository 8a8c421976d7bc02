// The control's side of playing a session log back: the play button, the
// checks and the confirmation, the replay clock on the toolbar's slider
// and its speed keys, the replay bar (pause, speeds, a time to go to), and
// the loopback channels the replay driver sends its records over.
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include "control/geofence_tool.h"
#include "control/path_tool.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "windows/confirm_replay_dialog.h"
#include "windows/slider.h"
#include "base/cp1252.h"

namespace orvanta {

namespace {

// The hourglass while the log is read.
struct WaitCursor {
  // Qt stacks override cursors, so each one set must be restored once; the destructor does that on
  // early returns as well.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Negative times show as zero and part seconds are cut off, not rounded: 3725999 ms gives
// 01:02:05.
QString clockText(int ms) {
  ms = std::max(ms, 0);
  return QString("%1:%2:%3")
      .arg(ms / 3600000, 2, 10, QChar('0'))
      .arg(ms / 60000 % 60, 2, 10, QChar('0'))
      .arg(ms / 1000 % 60, 2, 10, QChar('0'));
}

}  // namespace

// One button both starts and stops. During a replay the name given to PlaySession() does not
// matter, since it stops before looking at it; the map kept in previousMap_ is then opened again.
void Tzelmap::PlayAction() {
  Engine()->SetSliderDragging(false);
  if (ReplayActive()) {
    PlaySession("STOP");
    RedrawScene();
    if (!previousMap_.name.empty()) OpenMap(previousMap_.name, previousMap_.type, -1, false);
    return;
  }
  if (!CancelPathIfAny()) return;
  // Session logs are written to the data folder: the dialog starts there.
  modal::FileRequest request{modal::FileMode::Open, "Sessions", pathToQString(paths_.DataDir), "REC Files (*.REC)"};
  const std::optional<QString> file = modal::chooseFile(this, request);
  if (!file) return;
  repaint();
  PlaySession(pathFromQString(*file));
  RedrawScene();
}

// The handle is a temporary, so the engine's lock is held for this one expression only. The lock
// is not recursive: never call this, or another method here that takes the engine, while holding
// an Engine() handle.
bool Tzelmap::ReplayActive() { return Engine().Replay().Running(); }

std::string Tzelmap::ReplayFileName() { return Engine().Replay().FileName(); }

void Tzelmap::SetPlayButton(bool playing) {
  playBtn_->setIcon(TransparentPixmap(BuiltinBitmap(playing ? "ACTPAUSE" : "ACTPLAY")));
  playBtn_->setToolTip(playing ? "Stop" : "Play session");
}

// A call during a replay only stops it, whatever the name. Otherwise the file is checked and
// confirmed first, and the button, the bar and the clock change only after the driver has started.
void Tzelmap::PlaySession(const std::string& fileName) {
  if (ReplayActive()) {
    SetPlayButton(false);
    // This waits for the record thread, where a tick may itself be waiting for the engine, so it
    // must not be called with the engine held. Once it returns the timer fires no more, and the
    // driver can be stopped.
    records_->StopReplayClock();
    Engine().Replay().Stop();
    sliderPanel_->hide();
    replayBar_->hide();
    ShowFrame();
    return;
  }
  if (SessionLogActive() && fileName == SessionFileName()) {
    ShowMessageBox(
        "You have selected the active Orvanta session. This session can\xB4t be played now until finished or cut.",
        mkInformation);
    return;
  }
  SessionFileCheck check;
  {
    WaitCursor wait;
    check = CheckSessionFile(fileName);
  }
  if (check.result == SessionFileCheck::Result::Missing) {
    ShowMessageBox("Error opening or is not a session file.", mkWarning);
    return;
  }
  SetSlider(0, 1, 0);
  const bool cutShort = check.result == SessionFileCheck::Result::CutShort;
  // A log that was cut short can still be played and goes on to the confirmation; any other result
  // but Ok ends here.
  if (check.result != SessionFileCheck::Result::Ok && !cutShort) {
    ShowMessageBox("Incorrect session file.", mkWarning);
    return;
  }
  Tfrmconfirmrepro confirm(this);
  const std::string endLine = cutShort ? "No end line: the session was cut short." : check.endLine;
  const std::vector<std::string> lines = {check.beginLine, "", endLine, "", "Duration: " + check.duration, "",
                                          "Confirm or cancel the selected session."};
  QStringList text;
  for (const std::string& line : lines) text << toQString(line);
  confirm.MemoData->setPlainText(text.join('\n'));
  modal::exec(confirm);
  if (!confirm.Confirmed) return;

  StopFollowing();
  int interval = 0;
  {
    // Every recorded object is made, hidden, before the clock starts.
    WaitCursor wait;
    // The handle must be gone before ShowReplayClock() below, which takes the engine itself. The
    // interval is copied out for the same reason, as the clock is started after the lock is let
    // go.
    auto engine = Engine();
    ReplayDriver& replay = engine.Replay();
    if (!replay.Start(fileName)) {
      ShowMessageBox("Error opening or is not a session file.", mkWarning);
      return;
    }
    SetSlider(replay.MinValue(), replay.MaxValue(), replay.Clock());
    interval = replay.IntervalMs();
  }
  SetPlayButton(true);
  ShowReplayClock();
  sliderPanel_->show();
  replayBar_->show();
  replayBar_->raise();
  // The clock starts last, when the slider already has the session's range and the bar is on show.
  records_->StartReplayClock(interval);
  if (cutShort)
    PostMessage("The session log " + cp1252::shownName(fileName) + " was cut short: it plays up to its last entry, at " +
                    check.duration,
                true);
}

void Tzelmap::SetSlider(int min, int max, int value) {
  // While this flag is set SliderMoved() returns at once. Without it, a position set by the
  // program would be taken for the operator's and written back to the replay's clock.
  settingSlider_ = true;
  replaySlider_->SetRange(min, max);
  replaySlider_->SetValue(value);
  settingSlider_ = false;
}

void Tzelmap::FollowReplayClock() {
  if (sliderPanel_->isHidden()) return;
  int clock = 0;
  {
    // The clock is copied under the lock and the widgets are set after it is let go, since
    // ShowReplayClock() takes the engine again.
    auto engine = Engine();
    if (!engine.Replay().Running()) return;
    clock = engine.Replay().Clock();
  }
  settingSlider_ = true;
  replaySlider_->SetValue(clock);
  settingSlider_ = false;
  ShowReplayClock();
}

void Tzelmap::SliderMoved() {
  // The operator's hold on the clock: where the slider is put, the clock
  // goes on from.
  if (settingSlider_) return;
  // One handle covers both the question and the change, so the replay cannot stop between them.
  auto engine = Engine();
  if (engine.Replay().Running()) engine.Replay().SetClock(replaySlider_->Value());
}

void Tzelmap::ReplayTick() {
  // TickReplay() waits until the tick is done, so the clock read next is the new one.
  records_->TickReplay();
  FollowReplayClock();
}

void Tzelmap::SliderMouseDown() {
  // The clock is set and the drag begun under one hold of the engine, so no tick can move the
  // clock in between.
  auto engine = Engine();
  engine.Replay().SetClock(replaySlider_->Value());
  engine.Replay().BeginDrag();
}

void Tzelmap::SliderMouseUp() { Engine().Replay().EndDrag(); }

void Tzelmap::SetReplaySpeed(int speed) {
  Engine().Replay().SetSpeed(speed);
  ShowReplayClock();
}

void Tzelmap::SetReplayPaused(bool paused) {
  Engine().Replay().SetPaused(paused);
  ShowReplayClock();
}

// Takes exactly three parts, with minutes and seconds below 60. For "1:02:05" the sum runs 1, 62,
// 3725 and becomes 3725000 ms. The time must lie within the session, both ends included; otherwise
// the clock stays where it is and the answer is false.
bool Tzelmap::JumpReplayTo(const QString& clock) {
  const QStringList parts = clock.trimmed().split(':');
  bool ok = parts.size() == 3;
  int ms = 0;
  for (int i = 0; ok && i < 3; ++i) {
    const int n = parts[i].toInt(&ok);
    ok = ok && n >= 0 && (i == 0 || n < 60);
    ms = ms * 60 + n;
  }
  ms *= 1000;
  {
    auto engine = Engine();
    ReplayDriver& replay = engine.Replay();
    // A part that failed to parse leaves a meaningless sum in ms, so `ok` is tested before the
    // range.
    if (!ok || !replay.Running() || ms < replay.MinValue() || ms > replay.MaxValue()) return false;
    replay.SetClock(ms);
  }
  FollowReplayClock();
  return true;
}

// ShowReplayClock() finds the buttons by their object names and uses them without a null check, so
// the names given here and looked up there must stay the same, with one button for each entry of
// kReplaySpeeds.
void Tzelmap::MakeReplayBar() {
  replayBar_ = new QWidget(this);
  replayBar_->setObjectName("replayBar");
  replayBar_->setAutoFillBackground(true);
  replayBar_->setToolTip("The replay's pace, and the time of the session to go to");
  auto* row = new QHBoxLayout(replayBar_);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  auto button = [&](const char* name, const QString& text) {
    auto* b = new QToolButton(replayBar_);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(true);
    row->addWidget(b);
    return b;
  };
  QToolButton* pause = button("replayPause", "Pause");
  connect(pause, &QToolButton::clicked, this, [this](bool checked) { SetReplayPaused(checked); });
  for (int speed : kReplaySpeeds) {
    QToolButton* b = button(QString("replaySpeed%1").arg(speed).toLatin1().constData(),
                            QString("%1×").arg(speed));
    connect(b, &QToolButton::clicked, this, [this, speed] {
      SetReplaySpeed(speed);
      // Choosing a speed also ends a pause, so the replay runs on at once at that pace.
      SetReplayPaused(false);
    });
  }
  auto* time = new QLineEdit(replayBar_);
  time->setObjectName("replayTime");
  time->setPlaceholderText("hh:mm:ss");
  time->setToolTip("A time of the session to go to, then Enter");
  time->setFixedWidth(72);
  row->addWidget(time);
  connect(time, &QLineEdit::returnPressed, this, [this, time] {
    const bool jumped = JumpReplayTo(time->text());
    // A refused time stays in the field, in red, to be corrected; an accepted one clears it.
    time->setStyleSheet(jumped ? QString() : QString("color: #b00000;"));
    if (jumped) time->clear();
  });
  replayBar_->hide();
}

void Tzelmap::PlaceReplayBar() {
  // The size must be settled first, as the position is reckoned from it: in a control 1000 wide, a
  // bar of 300 goes to x = 696.
  replayBar_->adjustSize();
  replayBar_->move(width() - replayBar_->width() - 4, height() - kToolbarHeight - replayBar_->height() - 4);
}

void Tzelmap::ShowReplayClock() {
  bool paused = false;
  int speed = 1;
  {
    auto engine = Engine();
    paused = engine.Replay().Paused();
    speed = engine.Replay().Speed();
  }
  // The bar shows the pace the keys and the buttons set.
  replayBar_->findChild<QToolButton*>("replayPause")->setChecked(paused);
  // While paused no speed is marked. setChecked() does not emit clicked, so marking the buttons
  // here does not set the speed or the pause again.
  for (int s : kReplaySpeeds)
    replayBar_->findChild<QToolButton*>(QString("replaySpeed%1").arg(s))->setChecked(!paused && s == speed);
  replaySlider_->setToolTip(QString("%1  %2\n+ faster, - slower, space pauses")
                                .arg(clockText(replaySlider_->Value()),
                                     paused ? QString("paused") : QString("%1\u00D7").arg(speed)));
}

void Tzelmap::keyPressEvent(QKeyEvent* event) {
  // Escape undoes one thing at a time: with a geofence being drawn and an object followed, the
  // first press cancels the drawing and the second ends the following. Both work with or without a
  // replay.
  if (event->key() == Qt::Key_Escape && Geofences().Drawing() != GeofenceTool::Mode::Off) {
    Geofences().Cancel();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && !followName_.empty()) {
    StopFollowing();
    event->accept();
    return;
  }
  if (!ReplayActive()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int speed = Engine().Replay().Speed();
  const auto speeds = std::begin(kReplaySpeeds), end = std::end(kReplaySpeeds);
  // A speed that is not in the table gives `end`, and then plus and minus do nothing. At either
  // end of the table they stop and do not wrap round.
  const auto at = std::find(speeds, end, speed);
  switch (event->key()) {
    case Qt::Key_Plus:
      if (at != end && at + 1 != end) SetReplaySpeed(*(at + 1));
      break;
    case Qt::Key_Minus:
      if (at != speeds && at != end) SetReplaySpeed(*(at - 1));
      break;
    case Qt::Key_Space: {
      const bool paused = Engine().Replay().Paused();  // the engine's lock is let go before it is taken again
      SetReplayPaused(!paused);
      break;
    }
    // Returning here skips the accept() below, so a key not used by the replay is left as QWidget
    // handled it and can still reach the parent.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void Tzelmap::OpenReplayMap(const std::string& name, std::int32_t type) { OpenMap(name, type, -1, false); }

}  // namespace orvanta
