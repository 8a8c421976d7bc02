// The control's side of tracking: the channels' set-up, the session log
// commands and the messages center. The records themselves are the
// tracking engine's.
#include <QToolButton>

#include "settings/config_data.h"
#include "platform/message_box.h"
#include "control/zelmap.h"
#include "platform/qt_text.h"
#include "base/data_folder.h"
#include "windows/messages_center.h"

namespace orvanta {

void Tzelmap::CreateChannels() {
  if (!DataSockets) return;
  DataSockets->CreateChannels(Paths(), settings_.Tcp, settings_.Udp);
}

bool Tzelmap::BeginSessionLog() {
  if (designing()) return false;
  return Engine.BeginSessionLog(Paths().DataDir);
}

void Tzelmap::EndSessionLog() {
  if (!designing()) Engine.EndSessionLog();
}

void Tzelmap::CutSession() {
  if (!CancelPathIfAny()) return;
  if (ShowMessageBox("Do you want to cut the active session?", mkQuestion) != kResultYes) return;
  EndSessionLog();
  std::string text = "Saved session: " + SessionFileName() + "\r";
  BeginSessionLog();
  text += "Active session: " + SessionFileName() + "\r";
  ShowMessageBox(text, mkInformation);
}

bool Tzelmap::CancelPathIfAny() {
  if (!PathActive) return true;
  if (PathCount >= 4 && ShowMessageBox("Do you want to cancel the actual path?", mkQuestion) != kResultYes)
    return false;
  DropPath();
  RedrawScene();
  return true;
}

void Tzelmap::PostMessage(const std::string& text, bool noRepeat) {
  if (!MessagesCenter) {
    if (!designing() && earlyMessages_.size() < 100) earlyMessages_.emplace_back(text, noRepeat);
    return;
  }
  MessagesCenter->ShowWindow();
  MessagesCenter->AddMessage(text, noRepeat);
}

void Tzelmap::ShowMessagesCenter() {
  if (MessagesCenter) MessagesCenter->ShowWindow();
}

}  // namespace orvanta
