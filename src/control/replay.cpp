// Playing a session log back on the map: the play button, the checks and
// the confirmation, the replay clock on the toolbar's slider, its speed,
// and the loopback channels that carry the replayed records.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include "platform/message_box.h"
#include "windows/slider.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "windows/confirm_replay_dialog.h"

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
  SliderDragging = false;
  if (playBtnTag == 0) {
    PlaySession("STOP");
    RedrawScene();
    if (!PrevMapFile.empty()) OpenMap(PrevMapFile, PrevMapType, -1, false);
    return;
  }
  if (!CancelPathIfAny()) return;
  // Session logs are written to the data folder: the dialog starts there.
  modal::FileRequest request{modal::FileMode::Open, "Sessions", toQString(Paths().DataDir), "REC Files (*.REC)"};
  const std::optional<QString> file = modal::chooseFile(this, request);
  if (!file) return;
  repaint();
  PlaySession(fromQString(*file));
  RedrawScene();
}

void Tzelmap::PlaySession(const std::string& fileName) {
  if (playBtnTag == 0) {
    playBtn->setIcon(TransparentPixmap(BuiltinBitmap("ACTPLAY")));
    playBtnTag = 1;
    playBtn->setToolTip("Play session");
    replayTimer->stop();
    ReplayActive = false;
    replayBacklog_ = false;
    Replay->Stop();
    sliderPanel->hide();
    HideObjects(TObjetoEscena::kAllMaps);
    return;
  }
  if (SessionLogActive && fileName == SessionFileName()) {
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
  replaySlider->SetRange(0, 1);
  replaySlider->SetValue(0);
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

  ReplayActive = true;
  Engine.ClearTrails();  // the replay draws its own
  StopFollowing();
  playBtn->setIcon(TransparentPixmap(BuiltinBitmap("ACTPAUSE")));
  playBtnTag = 0;
  playBtn->setToolTip("Stop");
  {
    // Every recorded object is made, hidden, before the clock starts.
    WaitCursor wait;
    View.ViewBusy = true;
    const bool opened = Replay->Start(fileName);
    View.ViewBusy = false;
    if (!opened) {
      PlaySession("STOP");
      ShowMessageBox("Error opening or is not a session file.", mkWarning);
      return;
    }
  }
  replaySlider->SetRange(Replay->MinValue(), Replay->MaxValue());
  replaySlider->SetValue(0);  // raised to the minimum
  replayTimer->stop();
  replayTimer->setInterval(Replay->IntervalMs());
  ReplayPaused = false;
  ShowReplayClock();
  sliderPanel->show();
  replayTimer->start();
}

void Tzelmap::ReplayTick() {
  if (!Replay->Running()) return;
  const int interval = replayTimer->interval();
  // A map being loaded holds the clock as a busy view does.
  if (Replay->AtEnd() || View.ViewBusy || MapLoading()) {
    if (replaySlider->Value() < Replay->ReplayPosition - 5) {
      CatchUpReplay(replaySlider->Value());
      Replay->ReplayPosition = replaySlider->Value();
    }
    return;
  }
  // Still sending the last step's records: the clock waits for them.
  if (replayBacklog_) return;
  if (!ReplayPaused) replaySlider->SetValue(replaySlider->Value() + interval * ReplaySpeed);
  const int clock = replaySlider->Value();
  if (clock < Replay->ReplayPosition - 5) CatchUpReplay(clock);
  Replay->ReplayPosition = clock;
  SendReplayDue();
  ShowReplayClock();
}

void Tzelmap::SendReplayDue() {
  // A datagram that finds the loopback socket full is lost: no more go out
  // than its receive buffer surely holds (2 kB each, the system's count of
  // a record's worth) before the earlier ones have come back in.
  const int buffer = DataSockets ? DataSockets->udpReceiveBufferBytes(Tdatasockets::kLoopback2) : 0;
  const std::uint64_t window = static_cast<std::uint64_t>(std::clamp(buffer / 2048, 64, 8192));
  const std::uint64_t inFlight = ReplayRecordsSent - std::min(ReplayRecordsSent, Engine.ReplayRecordsApplied);
  const std::size_t room = static_cast<std::size_t>(window - std::min(inFlight, window));
  replayBacklog_ = !Replay->SendDue(replaySlider->Value(), room);
  if (!replayOut_.empty()) {
    std::vector<std::span<const uint8_t>> datagrams(replayOut_.begin(), replayOut_.end());
    if (DataSockets && DataSockets->SendUdpBatch("LOCAL1", datagrams) == SendResult::Sent)
      ReplayRecordsSent += datagrams.size();
    replayOut_.clear();
  }
  if (replayBacklog_)
    QTimer::singleShot(0, this, [this] {
      if (replayBacklog_ && Replay->Running()) SendReplayDue();
    });
}

void Tzelmap::CatchUpReplay(int clock) {
  replayBacklog_ = false;
  const bool running = replayTimer->isActive();
  replayTimer->stop();
  Replay->CatchUp(clock);
  // The objects show where they were at once, not at their next update.
  RedrawScene();
  if (running) replayTimer->start();
}

void Tzelmap::SliderMouseDown() {
  SliderDragging = true;
  Replay->ReplayPosition = replaySlider->Value();
}

void Tzelmap::SliderMouseUp() { SliderDragging = false; }

void Tzelmap::SetReplaySpeed(int speed) {
  ReplaySpeed = std::max(speed, 1);
  ShowReplayClock();
}

void Tzelmap::ShowReplayClock() {
  replaySlider->setToolTip(QString("%1  %2\n+ faster, - slower, space pauses")
                               .arg(clockText(replaySlider->Value()),
                                    ReplayPaused ? QString("paused") : QString("%1\u00D7").arg(ReplaySpeed)));
}

void Tzelmap::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !followName_.empty()) {
    StopFollowing();
    event->accept();
    return;
  }
  if (!ReplayActive) {
    QWidget::keyPressEvent(event);
    return;
  }
  const auto speeds = std::begin(kReplaySpeeds), end = std::end(kReplaySpeeds);
  const auto at = std::find(speeds, end, ReplaySpeed);
  switch (event->key()) {
    case Qt::Key_Plus:
      if (at != end && at + 1 != end) SetReplaySpeed(*(at + 1));
      break;
    case Qt::Key_Minus:
      if (at != speeds && at != end) SetReplaySpeed(*(at - 1));
      break;
    case Qt::Key_Space:
      ReplayPaused = !ReplayPaused;
      ShowReplayClock();
      break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void Tzelmap::SendReplayRecord(std::span<const uint8_t> record) {
  // Gathered, and sent together when the step is done (SendReplayDue).
  replayOut_.emplace_back(record.begin(), record.end());
}

void Tzelmap::OpenReplayMap(const std::string& name, int32_t type) { OpenMap(name, type, -1, false); }

}  // namespace orvanta
