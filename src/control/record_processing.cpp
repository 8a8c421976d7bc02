// What the control does with each record from a tracking server: reply, log,
// apply, check, in that order, one record at a time on the user-interface
// thread. Also the session log and the channels' set-up.
#include <cmath>

#include <QToolButton>

#include "config/config_data.h"
#include "config/message_box.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "platform/data_folder.h"
#include "tracking/messages_center.h"

namespace orvanta {

void Tzelmap::CreateChannels() {
  if (!DataSockets) return;
  DataSockets->CreateChannels(Paths(), ConfigData.Tcp, ConfigData.Udp);
}

bool Tzelmap::BeginSessionLog() {
  if (designing()) return false;
  return SessionLog.Begin(Paths().DataDir, LocalDateTime::Now());
}

void Tzelmap::EndSessionLog() {
  if (designing() || !SessionLogActive) return;
  SessionLogActive = false;
  SessionLog.End(LocalDateTime::Now());
}

void Tzelmap::CutSession() {
  if (!CancelPathIfAny()) return;
  if (ShowMessageBox("Do you want to cut the active session?", mkQuestion) != kResultYes) return;
  EndSessionLog();
  std::string text = "Saved session: " + SessionFileName() + "\r";
  SessionLogActive = SessionLog.Begin(Paths().DataDir, LocalDateTime::Now());
  text += "Active session: " + SessionFileName() + "\r";
  ShowMessageBox(text, mkInformation);
}

bool Tzelmap::CancelPathIfAny() {
  if (!PathActive) return true;
  if (PathCount >= 4 && ShowMessageBox("Do you want to cancel the actual path?", mkQuestion) != kResultYes)
    return false;
  PathActive = false;
  PathLastX = PathLastY = PathRubberX = PathRubberY = -1;
  PathCount = 0;
  pathBtnTag = 0;
  pathBtn->setToolTip("Path");
  pathBtn->setIcon(TransparentPixmap(BuiltinBitmap("BEGINPATH")));
  RedrawScene();
  return true;
}

std::string Tzelmap::CurrentMapForAnnounce() { return ConfigData.CurrentMap; }

void Tzelmap::RecordsDelivered() {
  if (!SessionLog.Release()) SessionLogActive = SessionLog.Active();
}

void Tzelmap::PostMessage(const std::string& text, bool noRepeat) {
  if (!MessagesCenter) return;
  MessagesCenter->ShowWindow();
  MessagesCenter->AddMessage(text, noRepeat);
}

void Tzelmap::AddPlaced(const std::string& name) {
  if (PlacedObjects.insert(name).second) landmarksDirty_ = true;
}

void Tzelmap::RemovePlaced(const std::string& name) {
  if (PlacedObjects.erase(name)) landmarksDirty_ = true;
}

const std::vector<Tzelmap::LandmarkSpot>& Tzelmap::Landmarks() {
  if (landmarksDirty_) {
    landmarkCache_.clear();
    for (const std::string& name : PlacedObjects) {
      TObjetoEscena* l = Objects.find(name);
      if (!l) continue;
      const double reach = l->Data.distance;
      const bool onMap = l->MapName == TObjetoEscena::kAllMaps || l->MapName == ConfigData.CurrentMap;
      landmarkCache_.push_back({l, l->WorldX, l->WorldY, reach * reach, l->PositionValid && onMap && reach >= 0});
    }
    landmarksDirty_ = false;
  }
  return landmarkCache_;
}

bool Tzelmap::SendReply(const ChannelRef& channel, std::span<const uint8_t> bytes) {
  if (!DataSockets) return true;
  SendResult result = channel.kind == ChannelRef::Kind::Tcp ? DataSockets->SendTcp(channel.key, bytes)
                                                            : DataSockets->SendUdp(channel.key, bytes);
  return result != SendResult::Failed;
}

bool Tzelmap::ProcessLiveRecord(const ChannelRef& channel, int32_t code, std::span<const uint8_t> payload) {
  RecordBuffer reply{};
  auto replyBytes = [&reply](size_t length) { return std::span<const uint8_t>(reply.data(), length); };
  auto logFailed = [this] { SessionLogActive = SessionLog.Active(); };

  switch (code) {
    case MessageCode::IdentifyRequest: {
      return SendReply(channel, replyBytes(encodeRecord(makeIdentifyReply(channel.key, ConfigData.CurrentMap), reply)));
    }
    case MessageCode::DataRecord: {
      DataRecord r = decodeDataRecord(payload);
      if (!ConfigData.Silent && !SendReply(channel, replyBytes(encodeRecord(objectAckFor(r), reply))))
        return false;
      if (SessionLogActive && !SessionLog.LogData(r, channel.host)) logFailed();
      std::string name = TObjetoEscena::ObjectName(r.type, r.id);
      TObjetoEscena* object = Objects.find(name);
      if (!object) {
        try {
          object = &CreateSceneObject(false, r);
        } catch (const DuplicateNameError&) {
          // During a replay the new object takes the replay name, which a
          // recorded object of the same type and id may hold already.
          return false;
        }
      }
      ApplyData(*object, name, r, View.ViewBusy || ReplayActive);
      return true;
    }
    case MessageCode::MessageRecord: {
      MessageRecord m = decodeMessageRecord(payload);
      if (!ConfigData.Silent) {
        size_t n = encodeCodeOnly(MessageCode::MessageAck, reply);
        if (!SendReply(channel, replyBytes(n))) return false;
      }
      if (SessionLogActive && !SessionLog.LogMessage(m, channel.host)) logFailed();
      PostMessage(MessageLine(m), false);
      return true;
    }
    case MessageCode::PositionRecord: {
      PositionRecord p = decodePositionRecord(payload);
      if (!ConfigData.Silent && !SendReply(channel, replyBytes(encodeRecord(objectAckFor(p), reply))))
        return false;
      if (SessionLogActive && !SessionLog.LogPosition(p, channel.host)) logFailed();
      TObjetoEscena::NameBuffer name;
      TObjetoEscena* object = Objects.find(TObjetoEscena::ObjectName(p.type, p.id, false, name));
      if (!object) return true;  // a position never creates an object
      ApplyPosition(*object, p, View.ViewBusy || ReplayActive);
      return true;
    }
    case MessageCode::MapRecord: {
      MapRecord m = decodeMapRecord(payload);
      if (SessionLogActive && !SessionLog.LogMap(m, channel.host)) logFailed();
      if (ConfigData.ChangeMap && !ReplayActive) OpenMap(m.mapName.str(), m.mapType, -1, false);
      return true;
    }
    default:
      return false;
  }
}

void Tzelmap::ProcessReplayRecord(int32_t code, std::span<const uint8_t> payload) {
  switch (code) {
    case MessageCode::DataRecord: {
      DataRecord r = decodeDataRecord(payload);
      std::string name = TObjetoEscena::ObjectName(r.type, r.id, true);
      TObjetoEscena* object = Objects.find(name);
      try {
        if (!object) {
          object = &CreateSceneObject(false, r);
          Objects.rename(*object, name);
        }
      } catch (const DuplicateNameError&) {
        return;
      }
      ApplyData(*object, name, r, View.ViewBusy);
      return;
    }
    case MessageCode::MessageRecord: {
      MessageRecord m = decodeMessageRecord(payload);
      PostMessage(MessageLine(m), false);
      return;
    }
    case MessageCode::PositionRecord: {
      PositionRecord p = decodePositionRecord(payload);
      TObjetoEscena* object = Objects.find(TObjetoEscena::ObjectName(p.type, p.id, true));
      if (!object) return;
      ApplyPosition(*object, p, View.ViewBusy);
      return;
    }
    case MessageCode::MapRecord: {
      MapRecord m = decodeMapRecord(payload);
      if (ConfigData.ChangeMap) OpenMap(m.mapName.str(), m.mapType, -1, false);
      return;
    }
    default:
      return;
  }
}

std::string Tzelmap::MessageLine(const MessageRecord& m) { return "IP: " + m.sender.str() + "  " + m.text.str(); }

void Tzelmap::ApplyData(TObjetoEscena& object, const std::string& name, const DataRecord& r, bool storeOnly) {
  const bool wasLandmark = object.State == osLandmark;
  if (storeOnly)
    object.StoreData(r, *this);
  else
    object.UpdateData(r, true, *this);
  if (wasLandmark) landmarksDirty_ = true;
  LandmarkChanged(object);
  if (object.Data.landmark)
    AddPlaced(name);
  else
    RemovePlaced(name);
  CheckLandmarks(object);
  SceneChanged();
}

void Tzelmap::ApplyPosition(TObjetoEscena& object, const PositionRecord& p, bool storeOnly) {
  if (storeOnly)
    object.StorePosition(p);
  else
    object.UpdatePosition(p, true, *this);
  LandmarkChanged(object);
  CheckLandmarks(object);
  SceneChanged();
}

void Tzelmap::CheckLandmarks(TObjetoEscena& o) {
  if (SliderDragging || o.State != osOrdinary) return;
  if (!o.PositionValid) return;
  for (const LandmarkSpot& spot : Landmarks()) {
    // Squared distances: the same test without a square root per landmark.
    const double dx = spot.x - o.WorldX, dy = spot.y - o.WorldY;
    const double d2 = dx * dx + dy * dy;
    if (!spot.usable || d2 <= 0 || d2 > spot.reach2) continue;
    TObjetoEscena* l = spot.landmark;
    PostMessage("Overtaking: " + o.Data.description.str() + " - " + l->Data.description.str(), true);
    if (l->UserObject || ReplayActive || !DataSockets) continue;
    RecordBuffer buffer{};
    size_t n = encodeRecord(makeLandmarkAlert(l->Data, o.Data), buffer);
    DataSockets->SendToAllServers(std::span<const uint8_t>(buffer.data(), n));
  }
}

}  // namespace orvanta
