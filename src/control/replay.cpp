// The control's side of playing a session log back: the play button, the
// checks and the confirmation, the replay clock on the toolbar's slider
// and its speed keys, and the loopback channels the replay driver sends
// its records over.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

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
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString clockText(int ms) {
  ms = std::max(ms, 0);
  return QString("%1:%2:%3")
      .arg(ms / 3600000, 2, 10, QChar('0'))
      .arg(ms / 60000 % 60, 2, 10, QChar('0'))
      .arg(ms / 1000 % 60, 2, 10, QChar('0'));
}

}  // namespace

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

bool Tzelmap::ReplayActive() { return Engine().Replay().Running(); }

std::string Tzelmap::ReplayFileName() { return Engine().Replay().FileName(); }

void Tzelmap::SetPlayButton(bool playing) {
  playBtn_->setIcon(TransparentPixmap(BuiltinBitmap(playing ? "ACTPAUSE" : "ACTPLAY")));
  playBtn_->setToolTip(playing ? "Stop" : "Play session");
}

void Tzelmap::PlaySession(const std::string& fileName) {
  if (ReplayActive()) {
    SetPlayButton(false);
    records_->StopReplayClock();
    Engine().Replay().Stop();
    sliderPanel_->hide();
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
  records_->StartReplayClock(interval);
  if (cutShort)
    PostMessage("The session log " + cp1252::shownName(fileName) + " was cut short: it plays up to its last entry, at " +
                    check.duration,
                true);
}

void Tzelmap::SetSlider(int min, int max, int value) {
  settingSlider_ = true;
  replaySlider_->SetRange(min, max);
  replaySlider_->SetValue(value);
  settingSlider_ = false;
}

void Tzelmap::FollowReplayClock() {
  if (sliderPanel_->isHidden()) return;
  int clock = 0;
  {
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
  auto engine = Engine();
  if (engine.Replay().Running()) engine.Replay().SetClock(replaySlider_->Value());
}

void Tzelmap::ReplayTick() {
  records_->TickReplay();
  FollowReplayClock();
}

void Tzelmap::SliderMouseDown() {
  auto engine = Engine();
  engine.Replay().SetClock(replaySlider_->Value());
  engine.Replay().BeginDrag();
}

void Tzelmap::SliderMouseUp() { Engine().Replay().EndDrag(); }

void Tzelmap::SetReplaySpeed(int speed) {
  Engine().Replay().SetSpeed(speed);
  ShowReplayClock();
}

void Tzelmap::ShowReplayClock() {
  bool paused = false;
  int speed = 1;
  {
    auto engine = Engine();
    paused = engine.Replay().Paused();
    speed = engine.Replay().Speed();
  }
  replaySlider_->setToolTip(QString("%1  %2\n+ faster, - slower, space pauses")
                                .arg(clockText(replaySlider_->Value()),
                                     paused ? QString("paused") : QString("%1\u00D7").arg(speed)));
}

void Tzelmap::keyPressEvent(QKeyEvent* event) {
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
  const auto at = std::find(speeds, end, speed);
  switch (event->key()) {
    case Qt::Key_Plus:
      if (at != end && at + 1 != end) SetReplaySpeed(*(at + 1));
      break;
    case Qt::Key_Minus:
      if (at != speeds && at != end) SetReplaySpeed(*(at - 1));
      break;
    case Qt::Key_Space:
      {
        auto engine = Engine();
        engine.Replay().SetPaused(!engine.Replay().Paused());
      }
      ShowReplayClock();
      break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void Tzelmap::OpenReplayMap(const std::string& name, std::int32_t type) { OpenMap(name, type, -1, false); }

}  // namespace orvanta
