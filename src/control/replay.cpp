// The control's side of playing a session log back: the play button, the
// checks and the confirmation, the replay clock on the toolbar's slider
// and its speed keys, and the loopback channels the replay driver sends
// its records over.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include "channels/datasockets.h"
#include "control/path_tool.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "windows/confirm_replay_dialog.h"
#include "windows/slider.h"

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
  engine_->SetSliderDragging(false);
  if (ReplayActive()) {
    PlaySession("STOP");
    RedrawScene();
    if (!previousMap_.name.empty()) OpenMap(previousMap_.name, previousMap_.type, -1, false);
    return;
  }
  if (!CancelPathIfAny()) return;
  // Session logs are written to the data folder: the dialog starts there.
  modal::FileRequest request{modal::FileMode::Open, "Sessions", toQString(paths_.DataDir), "REC Files (*.REC)"};
  const std::optional<QString> file = modal::chooseFile(this, request);
  if (!file) return;
  repaint();
  PlaySession(fromQString(*file));
  RedrawScene();
}

void Tzelmap::SetPlayButton(bool playing) {
  playBtn_->setIcon(TransparentPixmap(BuiltinBitmap(playing ? "ACTPAUSE" : "ACTPLAY")));
  playBtn_->setToolTip(playing ? "Stop" : "Play session");
}

void Tzelmap::PlaySession(const std::string& fileName) {
  if (ReplayActive()) {
    SetPlayButton(false);
    replayTimer_->stop();
    replay_->Stop();
    sliderPanel_->hide();
    ShowFrame();
    return;
  }
  if (engine_->SessionLogActive && fileName == SessionFileName()) {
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
  replaySlider_->SetRange(0, 1);
  replaySlider_->SetValue(0);
  if (check.result != SessionFileCheck::Result::Ok) {
    ShowMessageBox("Incorrect session file.", mkWarning);
    return;
  }
  Tfrmconfirmrepro confirm(this);
  const std::vector<std::string> lines = {check.beginLine, "", check.endLine, "", "Duration: " + check.duration, "",
                                          "Confirm or cancel the selected session."};
  QStringList text;
  for (const std::string& line : lines) text << toQString(line);
  confirm.MemoData->setPlainText(text.join('\n'));
  modal::exec(confirm);
  if (!confirm.Confirmed) return;

  StopFollowing();
  {
    // Every recorded object is made, hidden, before the clock starts.
    WaitCursor wait;
    if (!replay_->Start(fileName)) {
      ShowMessageBox("Error opening or is not a session file.", mkWarning);
      return;
    }
  }
  SetPlayButton(true);
  replaySlider_->SetRange(replay_->MinValue(), replay_->MaxValue());
  replaySlider_->SetValue(0);  // raised to the minimum
  replayTimer_->stop();
  replayTimer_->setInterval(replay_->IntervalMs());
  ShowReplayClock();
  sliderPanel_->show();
  replayTimer_->start();
}

void Tzelmap::ReplayTick() {
  // The slider is the operator's hold on the clock: where it was put, the
  // clock goes on from.
  replay_->SetClock(replaySlider_->Value());
  replay_->Tick();
  replaySlider_->SetValue(replay_->Clock());
  // Still sending the last step's records: more as the earlier come back.
  if (replay_->Backlog())
    QTimer::singleShot(0, this, [this] {
      if (replay_->Backlog() && replay_->Running()) replay_->SendDue();
    });
  ShowReplayClock();
}

void Tzelmap::SliderMouseDown() {
  replay_->SetClock(replaySlider_->Value());
  replay_->BeginDrag();
}

void Tzelmap::SliderMouseUp() { replay_->EndDrag(); }

void Tzelmap::SetReplaySpeed(int speed) {
  replay_->SetSpeed(speed);
  ShowReplayClock();
}

void Tzelmap::ShowReplayClock() {
  replaySlider_->setToolTip(
      QString("%1  %2\n+ faster, - slower, space pauses")
          .arg(clockText(replaySlider_->Value()),
               replay_->Paused() ? QString("paused") : QString("%1\u00D7").arg(replay_->Speed())));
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
  const auto speeds = std::begin(kReplaySpeeds), end = std::end(kReplaySpeeds);
  const auto at = std::find(speeds, end, replay_->Speed());
  switch (event->key()) {
    case Qt::Key_Plus:
      if (at != end && at + 1 != end) SetReplaySpeed(*(at + 1));
      break;
    case Qt::Key_Minus:
      if (at != speeds && at != end) SetReplaySpeed(*(at - 1));
      break;
    case Qt::Key_Space:
      replay_->SetPaused(!replay_->Paused());
      ShowReplayClock();
      break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

// ------------------------------------------------------------- ReplayLink

bool Tzelmap::SendReplayBatch(std::span<const std::span<const std::uint8_t>> records) {
  return channels_ && channels_->SendUdpBatch("LOCAL1", records) == SendResult::Sent;
}

std::size_t Tzelmap::ReplayWindow() const {
  // A record's worth of the receive buffer is some 2 kB, as the system
  // counts it.
  const int buffer = channels_ ? channels_->udpReceiveBufferBytes(Tdatasockets::kLoopback2) : 0;
  return static_cast<std::size_t>(std::clamp(buffer / 2048, 64, 8192));
}

void Tzelmap::OpenReplayMap(const std::string& name, std::int32_t type) { OpenMap(name, type, -1, false); }

}  // namespace orvanta
