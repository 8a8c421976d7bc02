// The control's side of tracking: the channels' set-up, the session log
// commands and the messages center. The records themselves are the
// tracking engine's.
#include <QMetaObject>
#include <QToolButton>

#include "channels/datasockets.h"
#include "control/path_tool.h"
#include "control/zelmap.h"
#include "platform/message_box.h"
#include "windows/messages_center.h"
#include "base/cp1252.h"

namespace orvanta {

void Tzelmap::CreateChannels() {
  WithChannels([&](Tdatasockets& channels) {
    channels.CreateChannels(paths_, settings_.Tcp, settings_.Udp);
    channels.ConfigureGpsd({settings_.Gps, settings_.Gpsd, settings_.GpsType,
                            paths_.DataDir + AisTypeTable::kFileName});
  });
}

// While designing, the engine is left alone and the answer is false, the same as for a log that
// did not start.
bool Tzelmap::BeginSessionLog() {
  if (designing()) return false;
  return Engine()->BeginSessionLog();
}

void Tzelmap::EndSessionLog() {
  if (!designing()) Engine()->EndSessionLog();
}

bool Tzelmap::SessionLogActive() { return Engine()->SessionLogActive; }

std::string Tzelmap::SessionFileName() { return Engine()->SessionLog.FileName(); }

// An unfinished path is settled first, and refusing to give it up also calls off the cut. Both
// names come from the engine's one SessionLog, so the old one must be read after the log is ended
// and before the next is begun.
void Tzelmap::CutSession() {
  if (!CancelPathIfAny()) return;
  if (ShowMessageBox("Do you want to cut the active session?", mkQuestion) != kResultYes) return;
  EndSessionLog();
  std::string text = "Saved session: " + cp1252::shownName(SessionFileName()) + "\r";
  BeginSessionLog();
  text += "Active session: " + cp1252::shownName(SessionFileName()) + "\r";
  ShowMessageBox(text, mkInformation);
}

// True means the caller may go on: there was no path, or it has been dropped. A count below 4 is
// dropped without asking; from 4 on, any answer but yes keeps the path and returns false.
bool Tzelmap::CancelPathIfAny() {
  if (!path_->Active()) return true;
  if (path_->Count() >= 4 && ShowMessageBox("Do you want to cancel the actual path?", mkQuestion) != kResultYes)
    return false;
  path_->Drop();
  RedrawScene();
  return true;
}

void Tzelmap::PostMessage(const std::string& text, bool noRepeat) {
  if (!messagesCenter_) {
    // Lines that come before the window exists are kept with their flag, up to 100; the 101st and
    // later ones are lost.
    if (!designing() && earlyMessages_.size() < 100) earlyMessages_.emplace_back(text, noRepeat);
    return;
  }
  messagesCenter_->ShowWindow();
  messagesCenter_->AddMessage(text, noRepeat);
}

void Tzelmap::GeofenceCrossed(const GeofenceCrossing& crossing) {
  if (events_.OnGeofence) events_.OnGeofence(crossing.object, crossing.fence, crossing.entering);
}

void Tzelmap::MapRequested(const MapRequest& request) {
  // Never inside the batch that asked: the load starts once the records in
  // hand are answered and logged. Requests made meanwhile replace it.
  const bool scheduled = pendingRequest_.has_value();
  pendingRequest_ = request;
  if (scheduled) return;
  // A filled pendingRequest_ means a call is already queued, so only the first request posts one.
  // If A and then B arrive before the event loop runs, the single call opens B. With `this` as
  // context, Qt drops the call if the control is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!pendingRequest_) return;
        // The slot is emptied before the map is opened, so a request that arrives during the
        // opening posts a call of its own.
        const MapRequest request = *std::exchange(pendingRequest_, std::nullopt);
        OpenMap(request.name, request.type, -1, false, MapAsker{true, request.placedUpTo});
      },
      Qt::QueuedConnection);
}

}  // namespace orvanta
