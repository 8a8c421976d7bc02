#include "tracking/tracking_session.h"

#include <chrono>
#include <cmath>
#include "tracking/object_file.h"

namespace orvanta {

namespace {

std::string MessageLine(const MessageRecord& m) { return "IP: " + m.sender.str() + "  " + m.text.str(); }

std::span<const std::uint8_t> bytesOf(const RecordBuffer& buffer, std::size_t length) {
  return std::span<const std::uint8_t>(buffer.data(), length);
}

}  // namespace

TrackingSession::TrackingSession(TrackingHost& host, std::function<std::unique_ptr<SessionClock>()> clockFactory)
    : SessionLog(std::move(clockFactory)), host_(host) {
  Clock = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

void TrackingSession::SetOptions(const Options& options) {
  const bool trailsChanged = options.trailPoints != options_.trailPoints;
  options_ = options;
  if (trailsChanged)
    for (const auto& object : Objects) object->Track.SetCapacity(options_.trailPoints);
  if (options_.alertQuietMs == 0) alertShownAt_.clear();
}

void TrackingSession::ClearTrails() {
  for (const auto& object : Objects) object->Track.Clear();
}

void TrackingSession::NoteReport(TObjetoEscena& o) {
  o.LastReportMs = Clock();
  if (!o.PositionValid) return;
  if (options_.trailPoints > 0) {
    if (o.Track.Capacity() != options_.trailPoints) o.Track.SetCapacity(options_.trailPoints);
    o.Track.Add(o.WorldX, o.WorldY);
  }
  if (!options_.heading) return;
  if (!o.HeadingAnchored) {
    o.HeadingFromX = o.WorldX;
    o.HeadingFromY = o.WorldY;
    o.HeadingAnchored = true;
    return;
  }
  // A move counts once it shows: 3 pixels or more on the screen.
  int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
  if (!host_.WorldToScreen(o.HeadingFromX, o.HeadingFromY, fromX, fromY) ||
      !host_.WorldToScreen(o.WorldX, o.WorldY, toX, toY))
    return;
  const int64_t dx = toX - fromX, dy = toY - fromY;
  if (dx * dx + dy * dy < 9) return;
  const double wx = o.WorldX - o.HeadingFromX, wy = o.WorldY - o.HeadingFromY;
  const double length = std::hypot(wx, wy);
  if (length <= 0) return;
  o.HeadingX = wx / length;
  o.HeadingY = wy / length;
  o.HasHeading = true;
  o.HeadingFromX = o.WorldX;
  o.HeadingFromY = o.WorldY;
}

bool TrackingSession::AlertLineDue(const TObjetoEscena& o, const TObjetoEscena& l) {
  if (options_.alertQuietMs <= 0) return true;
  const std::uint64_t key = (reinterpret_cast<std::uintptr_t>(&o) * 31) ^ reinterpret_cast<std::uintptr_t>(&l);
  const std::int64_t now = Clock();
  auto [it, added] = alertShownAt_.try_emplace(key, now);
  if (added) return true;
  if (now - it->second < options_.alertQuietMs) return false;
  it->second = now;
  return true;
}

// ------------------------------------------------------------------ records

void TrackingSession::ProcessLiveBatch(const ChannelRef& channel, std::span<const ReceivedRecord> records,
                                       ReplySink& replies) {
  // The log entries of the whole batch go to the system in one write, and
  // only then do its replies leave.
  SessionLog.Hold();
  batchReplies_ = &replies;
  for (const ReceivedRecord& record : records) {
    try {
      ProcessLiveRecord(channel, record.code, record.payload, replies);
    } catch (...) {
      // Dropped alone: the records after it are sound and go on.
    }
  }
  batchReplies_ = nullptr;
  if (!SessionLog.Release()) LogFailed();
  replies.Flush();
}

bool TrackingSession::ProcessLiveRecord(const ChannelRef& channel, std::int32_t code,
                                        std::span<const std::uint8_t> payload, ReplySink& replies) {
  RecordBuffer reply{};
  switch (code) {
    case MessageCode::IdentifyRequest:
      return replies.Reply(bytesOf(reply, encodeRecord(makeIdentifyReply(channel.key, mapOnShow_), reply)));
    case MessageCode::DataRecord: {
      const DataRecord r = decodeDataRecord(payload);
      if (!settings_.Silent && !replies.Reply(bytesOf(reply, encodeRecord(objectAckFor(r), reply)))) return false;
      if (SessionLogActive && !SessionLog.LogData(r, channel.host)) LogFailed();
      const std::string name = TObjetoEscena::ObjectName(r.type, r.id);
      TObjetoEscena* object = Objects.find(name);
      if (!object) {
        // A live object keeps its live name during a replay too, so that the
        // records after this one find it (and it shows once the replay ends).
        object = &CreateSceneObject(false, r);
        Objects.rename(*object, name);
      }
      ApplyData(*object, name, r, host_.ViewBusy() || ReplayActive);
      return true;
    }
    case MessageCode::MessageRecord: {
      const MessageRecord m = decodeMessageRecord(payload);
      if (!settings_.Silent && !replies.Reply(bytesOf(reply, encodeCodeOnly(MessageCode::MessageAck, reply))))
        return false;
      if (SessionLogActive && !SessionLog.LogMessage(m, channel.host)) LogFailed();
      host_.PostMessage(MessageLine(m), false);
      return true;
    }
    case MessageCode::PositionRecord: {
      const PositionRecord p = decodePositionRecord(payload);
      if (!settings_.Silent && !replies.Reply(bytesOf(reply, encodeRecord(objectAckFor(p), reply)))) return false;
      if (SessionLogActive && !SessionLog.LogPosition(p, channel.host)) LogFailed();
      TObjetoEscena::NameBuffer name;
      TObjetoEscena* object = Objects.find(TObjetoEscena::ObjectName(p.type, p.id, false, name));
      if (!object) return true;  // a position never creates an object
      ApplyPosition(*object, p, host_.ViewBusy() || ReplayActive);
      return true;
    }
    case MessageCode::MapRecord: {
      const MapRecord m = decodeMapRecord(payload);
      if (SessionLogActive && !SessionLog.LogMap(m, channel.host)) LogFailed();
      if (settings_.ChangeMap && !ReplayActive) host_.MapRequested(m.mapName.str(), m.mapType);
      return true;
    }
    default:
      return false;
  }
}

void TrackingSession::ProcessReplayBatch(std::span<const ReceivedRecord> records) {
  ReplayRecordsApplied += records.size();
  for (const ReceivedRecord& record : records) {
    try {
      ProcessReplayRecord(record.code, record.payload);
    } catch (...) {
      // as for live records
    }
  }
}

std::string TrackingSession::CurrentMapForAnnounce() { return mapOnShow_; }

void TrackingSession::SetMapOnShow(const std::string& path) {
  if (path == mapOnShow_) return;
  mapOnShow_ = path;
  landmarksDirty_ = true;  // which landmarks count depends on the map on show
}

void TrackingSession::ProcessReplayRecord(std::int32_t code, std::span<const std::uint8_t> payload) {
  switch (code) {
    case MessageCode::DataRecord: {
      const DataRecord r = decodeDataRecord(payload);
      const std::string name = TObjetoEscena::ObjectName(r.type, r.id, true);
      TObjetoEscena* object = Objects.find(name);
      try {
        if (!object) {
          object = &CreateSceneObject(false, r);
          Objects.rename(*object, name);
        }
      } catch (const DuplicateNameError&) {
        return;
      }
      ApplyData(*object, name, r, host_.ViewBusy());
      return;
    }
    case MessageCode::MessageRecord:
      host_.PostMessage(MessageLine(decodeMessageRecord(payload)), false);
      return;
    case MessageCode::PositionRecord: {
      const PositionRecord p = decodePositionRecord(payload);
      TObjetoEscena* object = Objects.find(TObjetoEscena::ObjectName(p.type, p.id, true));
      if (!object) return;
      ApplyPosition(*object, p, host_.ViewBusy());
      return;
    }
    case MessageCode::MapRecord: {
      const MapRecord m = decodeMapRecord(payload);
      if (settings_.ChangeMap) host_.MapRequested(m.mapName.str(), m.mapType);
      return;
    }
    default:
      return;
  }
}

void TrackingSession::ApplyData(TObjetoEscena& object, const std::string& name, const DataRecord& r,
                                bool storeOnly) {
  const bool wasLandmark = object.State == osLandmark;
  if (storeOnly)
    object.StoreData(r, host_);
  else
    object.UpdateData(r, true, host_);
  if (wasLandmark || object.State == osLandmark) landmarksDirty_ = true;
  NoteReport(object);
  if (object.Data.landmark)
    AddPlaced(name);
  else
    RemovePlaced(name);
  CheckLandmarks(object);
  host_.SceneChanged();
}

void TrackingSession::ApplyPosition(TObjetoEscena& object, const PositionRecord& p, bool storeOnly) {
  if (storeOnly)
    object.StorePosition(p);
  else
    object.UpdatePosition(p, true, host_);
  if (object.State == osLandmark) landmarksDirty_ = true;
  NoteReport(object);
  CheckLandmarks(object);
  host_.SceneChanged();
}

// ---------------------------------------------------------------- landmarks

void TrackingSession::AddPlaced(const std::string& name) {
  if (placed_.insert(name).second) landmarksDirty_ = true;
}

void TrackingSession::RemovePlaced(const std::string& name) {
  if (placed_.erase(name)) landmarksDirty_ = true;
}

void TrackingSession::ClearPlaced() {
  placed_.clear();
  landmarksDirty_ = true;
}

const std::vector<TrackingSession::LandmarkSpot>& TrackingSession::Landmarks() {
  if (landmarksDirty_) {
    landmarkCache_.clear();
    const std::string& onShow = mapOnShow_;
    for (const std::string& name : placed_) {
      TObjetoEscena* l = Objects.find(name);
      if (!l) continue;
      const double reach = l->Data.distance;
      const bool onMap = l->MapName == TObjetoEscena::kAllMaps || l->MapName == onShow;
      landmarkCache_.push_back({l, l->WorldX, l->WorldY, reach * reach, l->PositionValid && onMap && reach >= 0});
    }
    landmarksDirty_ = false;
  }
  return landmarkCache_;
}

void TrackingSession::CheckLandmarks(TObjetoEscena& o) {
  if (SliderDragging || o.State != osOrdinary || !o.PositionValid) return;
  for (const LandmarkSpot& spot : Landmarks()) {
    // Squared distances: the same test without a square root per landmark.
    const double dx = spot.x - o.WorldX, dy = spot.y - o.WorldY;
    const double d2 = dx * dx + dy * dy;
    if (!spot.usable || d2 <= 0 || d2 > spot.reach2) continue;
    TObjetoEscena* l = spot.landmark;
    if (AlertLineDue(o, *l))
      host_.PostMessage("Overtaking: " + o.Data.description.str() + " - " + l->Data.description.str(), true);
    ReplySink* alerts = batchReplies_ ? batchReplies_ : idleReplies_;
    if (l->UserObject || ReplayActive || !alerts) continue;
    RecordBuffer buffer{};
    alerts->SendToAllServers(bytesOf(buffer, encodeRecord(makeLandmarkAlert(l->Data, o.Data), buffer)));
  }
}

// ------------------------------------------------------------ scene objects

TObjetoEscena& TrackingSession::CreateSceneObject(bool userObject, const DataRecord& record) {
  auto object = std::make_unique<TObjetoEscena>(userObject, record, host_);
  object->setComponentName(TObjetoEscena::ObjectName(record.type, record.id, !userObject && ReplayActive));
  const ObjectPicture picture = host_.PictureFor(record.type, record.id);
  object->PictureId = picture.id;
  object->Width = picture.width;
  object->Height = picture.height;
  landmarksDirty_ = true;
  return Objects.add(std::move(object));
}

void TrackingSession::HideObjects(const std::string& mapName) {
  for (const auto& object : Objects)
    if (mapName == TObjetoEscena::kAllMaps || mapName == object->MapName) object->Visible = false;
  host_.SceneChanged();
}

void TrackingSession::HideReplayObjects() {
  for (const auto& object : Objects) {
    if (object->componentName().find(TObjetoEscena::kReplayPrefix) == std::string::npos) continue;
    object->Visible = false;
    object->ReplayShown = false;
  }
  host_.SceneChanged();
}

void TrackingSession::ShowObjects(const std::string& mapName) {
  for (const auto& object : Objects) {
    TObjetoEscena& o = *object;
    if (o.UserObject && o.MapName == mapName) {
      o.PlaceOnMap(true, host_);
    } else if (o.MapName == TObjetoEscena::kAllMaps || o.MapName == mapName) {
      const std::string& name = o.componentName();
      if (ReplayActive) {
        if (name.find(TObjetoEscena::kReplayPrefix) != std::string::npos) o.PlaceOnMap(o.ReplayShown, host_);
      } else if (name.find(TObjetoEscena::kLivePrefix) != std::string::npos) {
        o.PlaceOnMap(true, host_);
      }
    }
  }
  host_.SceneChanged();
}

void TrackingSession::DeleteObject(TObjetoEscena& object) {
  RemovePlaced(object.componentName());
  object.MarkDeleted(Objects, random_);
  landmarksDirty_ = true;
  host_.SceneChanged();
}

void TrackingSession::ReadObjectFile(const std::string& dataDir, const std::string& mapPath) {
  const std::string file = ObjectFileNameFor(dataDir, mapPath);
  auto entries = ReadObjectEntries(file, mapPath, [this](const std::string& name) { return Objects.contains(name); });
  for (const ObjectFileEntry& entry : entries) {
    if (entry.alreadyPresent) {
      AddPlaced(entry.name);
      continue;
    }
    try {
      TObjetoEscena& object = CreateSceneObject(true, entry.record);
      object.StoreData(entry.record, host_);
      AddPlaced(entry.name);
    } catch (const DuplicateNameError&) {
      // the object is abandoned; reading goes on
    }
  }
}

void TrackingSession::WriteObjectFile(const std::string& dataDir, const std::string& mapPath) {
  if (mapPath.find_first_not_of(' ') == std::string::npos) return;
  std::vector<ObjectFileEntry> entries;
  for (const auto& object : Objects)
    if (object->UserObject && object->MapName == mapPath)
      entries.push_back({object->componentName(), object->Data, false});
  WriteObjectEntries(ObjectFileNameFor(dataDir, mapPath), entries);
}

// -------------------------------------------------------------- session log

bool TrackingSession::BeginSessionLog(const std::string& dataDir) {
  SessionLogActive = SessionLog.Begin(dataDir, LocalDateTime::Now());
  return SessionLogActive;
}

void TrackingSession::EndSessionLog() {
  if (!SessionLogActive) return;
  SessionLogActive = false;
  SessionLog.End(LocalDateTime::Now());
}

}  // namespace orvanta
