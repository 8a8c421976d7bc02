/*
 * Applies records from servers and replays to the scene's objects and keeps what follows from
 * their positions: trails, headings, landmark alerts and geofence crossings. Process takes a
 * batch; a stored position is placed on the map first and only then checked, and the object is
 * touched last. A change of map, coordinate system or fences rebuilds the derived state from the
 * objects' last records and the fence file. UpdateSnapshot copies the touched objects for the
 * screen. An object's Slot indexes Objects, isTouched_ and the snapshot alike, so these must grow
 * in step.
 */
#include "tracking/tracking_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include "settings/object_types.h"
#include "tracking/object_file.h"
#include "base/cp1252.h"

namespace orvanta {

namespace {

// A record's map field is code page 1252, as on the wire and in the log;
// inside, a map is named as the file system spells it. Turned once, as the
// record comes in.
void NameMapAsFileSystem(DataRecord& r) {
  const std::string_view field = r.map.view();
  // Plain ASCII is the same in both encodings, so just fields with a byte from 0x80 up are
  // converted. One such letter takes two or three bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
  if (std::any_of(field.begin(), field.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    r.map = cp1252::toUtf8(field);
}

std::string MessageLine(const MessageRecord& m) { return "IP: " + m.sender.str() + "  " + m.text.str(); }

// The span borrows the buffer, so it must be used before the buffer is written again or goes out
// of scope.
std::span<const std::uint8_t> bytesOf(const RecordBuffer& buffer, std::size_t length) {
  return std::span<const std::uint8_t>(buffer.data(), length);
}

}  // namespace

TrackingSession::TrackingSession(TrackingHost& host, std::string dataDir,
                                 std::function<std::unique_ptr<SessionClock>()> clockFactory)
    : SessionLog(std::move(clockFactory)), host_(host), dataDir_(std::move(dataDir)) {
  // A steady clock has no fixed date, so its values serve for differences only, but setting the
  // machine's time doesn't disturb the quiet times measured with it.
  Clock = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

void TrackingSession::SetOptions(const Options& options) {
  const bool trailsChanged = options.trailPoints != options_.trailPoints;
  options_ = options;
  if (trailsChanged) {
    for (const auto& object : Objects) object->Track.SetCapacity(options_.trailPoints);
    TouchAll();
  }
  // With the quiet time off nothing is held back, and forgetting the old times means that the
  // first line of each pair shows at once when it is turned on again.
  if (options_.alertQuietMs == 0) alertShownAt_.clear();
}

void TrackingSession::ClearTrails() {
  for (const auto& object : Objects) object->Track.Clear();
  TouchAll();
}

void TrackingSession::SetMapOnShow(const std::string& path) {
  if (path == mapOnShow_) return;
  mapOnShow_ = path;
  // announcedMap_ is what the identify reply carries. When the path doesn't fit the code page, the
  // substitute is used there and the operator is told which name the servers hear.
  if (!cp1252::fromUtf8(path, announcedMap_)) {
    announcedMap_ = cp1252::shownName(path);
    host_.PostMessage("The map's name has letters that servers can't be told; they hear it as " + announcedMap_,
                      true);
  }
  landmarksDirty_ = true;  // which landmarks count depends on the map on show
  TouchAll();
}

void TrackingSession::SetSettings(const struct_CONFIG_DATA& settings) {
  // Compared before settings_ is overwritten. Settings that leave the positions' system alone
  // don't cost a new placing of every object.
  const bool crsChanged = settings.PositionCrs != settings_.PositionCrs;
  settings_ = settings;
  if (!crsChanged) return;
  RebuildTransform();
  TellIfMapHasNoCrs();
}

// A definition that failed to build is tried again even when it is unchanged, because mapCrs_ is
// still empty then. The text is kept after a failure too, so TellIfMapHasNoCrs stays quiet about a
// map that names a system which can't be used; that case has its own message.
void TrackingSession::SetMapCrs(const std::string& definition) {
  // The same system again (the same map reloaded): nothing to place again.
  if (definition != mapCrsDefinition_ || (!definition.empty() && !mapCrs_)) {
    mapCrsDefinition_ = definition;
    mapCrs_.reset();
    if (!definition.empty()) {
      std::string error;
      mapCrs_ = MapCrs::Create(definition, error);
      if (!mapCrs_) host_.PostMessage(error + "; the map is shown in its own units", false);
    }
    RebuildTransform();
  }
  TellIfMapHasNoCrs();
}

void TrackingSession::TellIfMapHasNoCrs() {
  if (!settings_.PositionCrs.empty() && !mapOnShow_.empty() && mapCrsDefinition_.empty())
    host_.PostMessage("The map has no coordinate system; positions are placed as map units", false);
}

// toMap_ stays empty when no positions' system is set, when the map has none, or when the two are
// the same; positions then count as map units. geodesic_ depends on the map alone and says whether
// distances are measured in metres over degrees.
void TrackingSession::RebuildTransform() {
  toMap_.reset();
  geodesic_ = mapCrs_ && mapCrs_->Geographic();
  const std::string& positions = settings_.PositionCrs;
  if (!positions.empty() && mapCrs_ && positions != mapCrs_->Definition()) {
    std::string error;
    toMap_ = CrsTransform::Create(positions, mapCrs_->Definition(), error);
    if (!toMap_) host_.PostMessage(error + "; positions are placed as map units", false);
  }
  // Every object again, from what its last record said.
  for (const auto& object : Objects) {
    // WorldX and WorldY already hold map units, so they can't be transformed again; the record's
    // own text is converted afresh. The heading's anchor is in the old units and is dropped.
    // Clearing OffMapTold lets each object be reported once more under the new system.
    TObjetoEscena& o = *object;
    o.OffMapTold = false;
    o.HeadingAnchored = false;
    o.PositionValid = ConvertPosition(o.Data.x.view(), o.Data.y.view(), o.Data.z.view(), o.WorldX, o.WorldY);
    PlaceOnMap(o);
  }
  // Fences come last: PlaceFences needs the new mapCrs_ and geodesic_, and it notes which objects
  // are inside from the positions just placed.
  landmarksDirty_ = true;
  if (!Objects.empty()) TouchAll();
  PlaceFences();
}

// PlaceOnMap transforms WorldX and WorldY in place, so it may run just once for each position
// read; a second run would move the object again. That is why it hangs on the result of storing.
void TrackingSession::StoreData(TObjetoEscena& object, const DataRecord& r) {
  if (object.StoreData(r, dataDir_)) PlaceOnMap(object);
}

void TrackingSession::StorePosition(TObjetoEscena& object, const PositionRecord& p) {
  if (object.StorePosition(p)) PlaceOnMap(object);
}

void TrackingSession::PlaceOnMap(TObjetoEscena& o) {
  if (!toMap_ || !o.PositionValid) return;
  // Arrays of one, because the transform works on whole columns in place.
  double x[1] = {o.WorldX}, y[1] = {o.WorldY};
  toMap_->Transform(x, y);
  if (!std::isnan(x[0])) {
    o.WorldX = x[0];
    o.WorldY = y[0];
    return;
  }
  // An invalid position keeps the object out of trails, landmark checks and fence checks. The
  // message comes once per object until the transform is rebuilt, even if good positions arrive in
  // between.
  o.PositionValid = false;  // hidden until a position that places
  if (o.OffMapTold) return;
  o.OffMapTold = true;
  host_.PostMessage("Position off the map's coordinate system: " + o.componentName() + " at " + o.Data.x.str() +
                        ", " + o.Data.y.str(),
                    false);
}

std::optional<TrackingSession::PositionsPoint> TrackingSession::MapPointToPositions(double x, double y,
                                                                                    int numDec) const {
  // The way back from PlaceOnMap. Without a transform the point is already in the positions' units
  // and keeps the caller's decimals; a point with no counterpart gives an empty result.
  if (!toMap_) return PositionsPoint{x, y, numDec};
  double xs[1] = {x}, ys[1] = {y};
  toMap_->TransformBack(xs, ys);
  if (std::isnan(xs[0])) return std::nullopt;
  // Degrees need seven decimals for a centimetre; metres keep the operator's choice.
  return PositionsPoint{xs[0], ys[0], toMap_->SourceIsGeographic() ? 7 : numDec};
}

void TrackingSession::SetReplayActive(bool active) {
  if (active == replayActive_) return;
  replayActive_ = active;
  TouchAll();
}

void TrackingSession::Touch(TObjetoEscena& object) {
  // isTouched_ lets a slot into touched_ just once between snapshots, however many records arrive,
  // so the list can't outgrow the object count. Once everything is touched, listing single slots
  // adds nothing.
  if (!allTouched_ && object.Slot < isTouched_.size() && !isTouched_[object.Slot]) {
    isTouched_[object.Slot] = true;
    touched_.push_back(object.Slot);
  }
  host_.SceneChanged();
}

void TrackingSession::TouchAll() {
  allTouched_ = true;
  host_.SceneChanged();
}

void TrackingSession::NoteReport(TObjetoEscena& o) {
  // The time of the report counts even when its position is unusable; trail and heading need a
  // valid one.
  o.LastReportMs = Now();
  if (!o.PositionValid) return;
  if (options_.trailPoints > 0) {
    // SetOptions reaches only the objects that exist at that moment. One created later gets its
    // trail capacity here, at its first valid report.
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
  // A move counts once it shows: a heading step or more.
  const double wx = o.WorldX - o.HeadingFromX, wy = o.WorldY - o.HeadingFromY;
  const double length = std::hypot(wx, wy);
  // The anchor stays where it is after a move that is too short, so slow movement adds up. With a
  // step of 5 and reports 2 apart along x, the third is 6 from the anchor and sets the heading to
  // (1, 0). The negated test also turns away NaN.
  if (!(length > 0) || length < options_.headingStep) return;
  o.HeadingX = wx / length;
  o.HeadingY = wy / length;
  o.HasHeading = true;
  o.HeadingFromX = o.WorldX;
  o.HeadingFromY = o.WorldY;
}

// The key is built from the addresses of both objects. The factor 31 makes their order count, so
// the pair taken the other way round gets a key of its own.
bool TrackingSession::AlertLineDue(const TObjetoEscena& o, const TObjetoEscena& l) {
  return QuietLineDue((reinterpret_cast<std::uintptr_t>(&o) * 31) ^ reinterpret_cast<std::uintptr_t>(&l));
}

bool TrackingSession::QuietLineDue(std::uint64_t key) {
  if (options_.alertQuietMs <= 0) return true;
  const std::int64_t now = Now();
  auto [it, added] = alertShownAt_.try_emplace(key, now);
  if (added) return true;
  // A line held back doesn't move the stored time, so a lasting alert still shows once per quiet
  // time. With 10000 ms and a line shown at 0, calls at 4000 and 9000 return false and the call at
  // 10000 returns true.
  if (now - it->second < options_.alertQuietMs) return false;
  it->second = now;
  return true;
}

// ------------------------------------------------------------------ records

void TrackingSession::Process(const RecordOrigin& origin, std::span<const ReceivedRecord> records,
                              ReplySink& replies) {
  // The data folder's pictures are looked at once for the whole batch, and
  // the clock read once.
  const PictureFiles::Batch pictures(pictureFiles_);
  // EndOfBatch puts -1 back on every way out of Process, the early return for replays included, so
  // a batch's time can't linger after it.
  batchMs_ = Clock();
  struct EndOfBatch {
    std::int64_t& ms;
    ~EndOfBatch() { ms = -1; }
  } endOfBatch{batchMs_};
  // Replayed and catch-up records return before the log is held and before batchReplies_ is set:
  // they are not logged again and not acknowledged. The replay count takes in the whole batch at
  // once, including records that then throw.
  if (origin.source != RecordOrigin::Source::Server) {
    if (origin.source == RecordOrigin::Source::Replay) replayRecordsApplied_ += records.size();
    for (const ReceivedRecord& record : records) {
      try {
        ProcessReplayRecord(record.code, record.payload, origin.source == RecordOrigin::Source::CatchUp);
      } catch (...) {
        // as for a server's records
      }
    }
    return;
  }
  // The log entries of the whole batch go to the system in one write, and
  // only then do its replies leave.
  SessionLog.Hold();
  // Lets CheckLandmark, several calls further down, send its alerts through this batch's sink. The
  // sink belongs to the caller, so the pointer is cleared after the loop; the catch inside the
  // loop makes sure that line is reached.
  batchReplies_ = &replies;
  for (const ReceivedRecord& record : records) {
    try {
      ProcessServerRecord(origin.channel, record.code, record.payload, replies);
    } catch (...) {
      // Dropped alone: the records after it are sound and go on.
    }
  }
  batchReplies_ = nullptr;
  // A failed write is reported but doesn't hold the replies back; they are flushed either way.
  if (!SessionLog.Release()) LogFailed();
  replies.Flush();
}

// Returns false for an unknown code or when the sink refuses a reply. For data, message and
// position records the acknowledgement comes first, so a refused one leaves the record neither
// logged nor applied. Silent skips the acknowledgement alone; identify requests are still
// answered.
bool TrackingSession::ProcessServerRecord(const ChannelRef& channel, std::int32_t code,
                                          std::span<const std::uint8_t> payload, ReplySink& replies) {
  // Not zeroed first: each encoding writes every byte of its record, and
  // this runs for every record.
  RecordBuffer reply;
  switch (code) {
    case MessageCode::IdentifyRequest:
      return replies.Reply(bytesOf(reply, encodeRecord(makeIdentifyReply(channel.key, announcedMap_), reply)));
    case MessageCode::DataRecord: {
      DataRecord r = decodeDataRecord(payload);
      if (!settings_.Silent && !replies.Reply(bytesOf(reply, encodeRecord(objectAckFor(r), reply)))) return false;
      if (SessionLogActive && !SessionLog.LogData(r, channel.host)) LogFailed();
      // Only after logging, because the log keeps the map's name in the code page of the wire.
      // From here on the name can be compared with mapOnShow_.
      NameMapAsFileSystem(r);
      const std::string name = TObjetoEscena::ObjectName(r.type, r.id);
      TObjetoEscena* object = Objects.find(name);
      // A live object keeps its live name during a replay too, so that the
      // records after this one find it (and it shows once the replay ends).
      if (!object) object = &CreateSceneObject(false, r, name);
      ApplyData(*object, name, r);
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
      ApplyPosition(*object, p);
      return true;
    }
    case MessageCode::MapRecord: {
      const MapRecord m = decodeMapRecord(payload);
      if (SessionLogActive && !SessionLog.LogMap(m, channel.host)) LogFailed();
      // A replay decides which map is on show, so a server's wish is logged but not followed
      // meanwhile. placings_ goes along as a mark in time: ClearPlaced can use it to tell
      // landmarks placed before the request from later ones.
      if (settings_.ChangeMap && !replayActive_) host_.MapRequested({cp1252::toUtf8(m.mapName.view()), m.mapType, placings_});
      return true;
    }
    default:
      return false;
  }
}

// The true passed to ObjectName gives replayed objects names of their own, so they never overwrite
// live ones. A catch-up brings objects to their state without a word: it stores positions and
// notes fences, but adds no trail, heading, landmark alert or message. Map requests are passed on
// in both cases.
void TrackingSession::ProcessReplayRecord(std::int32_t code, std::span<const std::uint8_t> payload, bool catchUp) {
  switch (code) {
    case MessageCode::DataRecord: {
      DataRecord r = decodeDataRecord(payload);
      NameMapAsFileSystem(r);
      const std::string name = TObjetoEscena::ObjectName(r.type, r.id, true);
      TObjetoEscena* object = Objects.find(name);
      if (!object) object = &CreateSceneObject(false, r, name);
      // What the replay has shown stays in sight, whatever the view does.
      object->ReplayShown = true;
      if (catchUp) {
        StoreData(*object, r);
        // The quiet check still records which fences the object is in. Without it, the first
        // record after the catch-up would report crossings that happened during it.
        CheckFences(*object, true);
        Touch(*object);
      } else {
        ApplyData(*object, name, r);
      }
      return;
    }
    case MessageCode::MessageRecord:
      if (!catchUp) host_.PostMessage(MessageLine(decodeMessageRecord(payload)), false);
      return;
    case MessageCode::PositionRecord: {
      const PositionRecord p = decodePositionRecord(payload);
      TObjetoEscena::NameBuffer name;
      TObjetoEscena* object = Objects.find(TObjetoEscena::ObjectName(p.type, p.id, true, name));
      if (!object) return;
      object->ReplayShown = true;
      if (catchUp) {
        StorePosition(*object, p);
        CheckFences(*object, true);
        Touch(*object);
      } else {
        ApplyPosition(*object, p);
      }
      return;
    }
    case MessageCode::MapRecord: {
      const MapRecord m = decodeMapRecord(payload);
      if (settings_.ChangeMap) host_.MapRequested({cp1252::toUtf8(m.mapName.view()), m.mapType, placings_});
      return;
    }
    default:
      return;
  }
}

void TrackingSession::ApplyData(TObjetoEscena& object, const std::string& name, const DataRecord& r) {
  // Read before storing, since the record can change the state. An object that becomes a landmark
  // and one that stops being one both make the cache stale.
  const bool wasLandmark = object.State == osLandmark;
  StoreData(object, r);
  if (wasLandmark || object.State == osLandmark) landmarksDirty_ = true;
  // Needs the position just stored and placed. The placed list is then brought up to date before
  // the checks, so this record is already tested against the new set of landmarks.
  NoteReport(object);
  if (object.Data.landmark)
    AddPlaced(name);
  else
    RemovePlaced(name);
  CheckLandmarks(object);
  CheckFences(object);
  Touch(object);
}

void TrackingSession::ApplyPosition(TObjetoEscena& object, const PositionRecord& p) {
  StorePosition(object, p);
  // The cache holds copies of the landmarks' coordinates, so a landmark that moves makes it stale.
  // An ordinary object's move doesn't, which keeps most position records from rebuilding it.
  if (object.State == osLandmark) landmarksDirty_ = true;
  NoteReport(object);
  CheckLandmarks(object);
  CheckFences(object);
  Touch(object);
}

// ---------------------------------------------------------------- landmarks

void TrackingSession::AddPlaced(const std::string& name) {
  // Placed again, it counts as placed now.
  auto [at, added] = placed_.insert_or_assign(name, ++placings_);
  // Placing a known name again changes its number alone, and the cache doesn't hold that number.
  if (added) landmarksDirty_ = true;
}

void TrackingSession::RemovePlaced(const std::string& name) {
  if (placed_.erase(name)) landmarksDirty_ = true;
}

// Numbers rise with each placing. If a map was requested at 7, a landmark placed as 5 goes and one
// placed again as 9 stays.
void TrackingSession::ClearPlaced(std::uint64_t placedUpTo) {
  std::erase_if(placed_, [&](const auto& entry) { return entry.second <= placedUpTo; });
  landmarksDirty_ = true;
}

// Rebuilt at the first use after a change, so a run of changes costs one rebuild. The reference
// and the landmark pointers in it hold until the next rebuild, and anything that changes a
// landmark's position, reach, map or presence must set landmarksDirty_.
const std::vector<TrackingSession::LandmarkSpot>& TrackingSession::Landmarks() {
  if (landmarksDirty_) {
    landmarkCache_.clear();
    const std::string& onShow = mapOnShow_;
    for (const auto& [name, placedAt] : placed_) {
      TObjetoEscena* l = Objects.find(name);
      if (!l) continue;
      const double reach = l->Data.distance;
      const bool onMap = l->MapName == TObjetoEscena::kAllMaps || l->MapName == onShow;
      // Squaring loses the sign, so a negative reach is ruled out here through the usable flag;
      // otherwise -5 would act like 5. Landmarks of other maps stay in the list but unusable.
      landmarkCache_.push_back({l, l->WorldX, l->WorldY, reach * reach, l->PositionValid && onMap && reach >= 0});
    }
    BuildLandmarkGrid();
    landmarksDirty_ = false;
  }
  return landmarkCache_;
}

bool TrackingSession::WithinReach(double lx, double ly, double reach2, double x, double y) const {
  if (!geodesic_) {
    // Squared distances: the same test without a square root per landmark.
    const double dx = lx - x, dy = ly - y;
    const double d2 = dx * dx + dy * dy;
    // A distance of zero doesn't count, which also keeps an object from meeting itself. The edge
    // of the reach does: 3 and 4 apart gives 25, within a reach of 5.
    return d2 > 0 && d2 <= reach2;
  }
  // Degrees, reach in metres. Two bounds from below rule out most
  // landmarks before the geodesic: a degree of latitude is never shorter
  // than 110.5 km, and the chord along the parallel nearer a pole.
  const double reach = std::sqrt(reach2);
  // With a reach of 1000 m, 0.01 degrees of latitude is at least 1105 m and is ruled out without
  // the geodesic.
  if (std::fabs(ly - y) * 110'500 > reach) return false;
  double dLon = std::fabs(lx - x);
  // The short way round: 179 and -179 are 358 apart as numbers but 2 degrees on the ground.
  if (dLon > 180) dLon = 360 - dLon;
  const double nearerPole = std::min(std::max(std::fabs(ly), std::fabs(y)), 90.0);
  // At latitude 60 with 0.02 degrees between them the chord is about 1109 m, so a reach of 1000 m
  // is ruled out. The factor of pi over 360 takes half the angle, and the cap at 90 keeps the
  // cosine from going negative.
  const double chord = 2 * 6'356'000 * std::cos(nearerPole * (M_PI / 180)) * std::sin(dLon * (M_PI / 360));
  if (chord > reach) return false;
  const double metres = GeodesicMetres({lx, ly}, {x, y});
  return metres > 0 && metres <= reach;
}

// Sorts landmarks into square cells, each listing every landmark whose reach may touch it, so
// CheckLandmarks looks at a single cell. The grid stays inactive on a map in degrees, with few
// landmarks, or when the extent isn't finite, and the whole list is walked instead. It stores
// indices into landmarkCache_, so the two must be rebuilt together.
void TrackingSession::BuildLandmarkGrid() {
  landmarkGrid_ = {};
  if (geodesic_ || landmarkCache_.size() <= kLandmarkGridFrom) return;
  // A landmark off the number line never alerts and stays out.
  auto placed = [](const LandmarkSpot& s) { return s.usable && std::isfinite(s.x) && std::isfinite(s.y); };
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY, longest = 0;
  for (const LandmarkSpot& s : landmarkCache_) {
    if (!placed(s)) continue;
    const double reach = std::sqrt(s.reach2);
    longest = std::max(longest, reach);
    // The reach is added on each side, so a point outside the grid is beyond every landmark on it.
    minX = std::min(minX, s.x - reach);
    minY = std::min(minY, s.y - reach);
    maxX = std::max(maxX, s.x + reach);
    maxY = std::max(maxY, s.y + reach);
  }
  const double width = maxX - minX, height = maxY - minY;
  if (!(longest > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  // Cells at least a reach wide (a landmark touches four at most), at most
  // 256 to a side.
  constexpr int kMostCells = 256;
  LandmarkGrid& g = landmarkGrid_;
  // With a longest reach of 100, a width of 10000 gives cells of 100 and 101 columns. A width of
  // 51200 gives cells of 200, and the 257 columns that follow are cut to 256.
  g.cell = std::max({longest, width / kMostCells, height / kMostCells});
  g.minX = minX;
  g.minY = minY;
  g.columns = std::min(kMostCells, static_cast<int>(width / g.cell) + 1);
  g.rows = std::min(kMostCells, static_cast<int>(height / g.cell) + 1);
  auto column = [&](double x) { return std::clamp(static_cast<int>((x - g.minX) / g.cell), 0, g.columns - 1); };
  auto row = [&](double y) { return std::clamp(static_cast<int>((y - g.minY) / g.cell), 0, g.rows - 1); };
  // Two passes: count each cell's spots, then fill them in the list's order.
  g.first.assign(static_cast<std::size_t>(g.columns) * g.rows + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::uint32_t> fill;
    if (pass == 1) {
      // Counts were entered one place up, so a running sum turns them into starts. Cells with 2, 0
      // and 3 spots give 0, 2, 0, 3 and then 0, 2, 2, 5: the third cell owns spots 2 to 4. fill is
      // a copy of the starts that moves on as spots are written, while first stays intact.
      for (std::size_t c = 1; c < g.first.size(); ++c) g.first[c] += g.first[c - 1];
      g.spots.resize(g.first.back());
      fill.assign(g.first.begin(), g.first.end() - 1);
    }
    for (std::size_t i = 0; i < landmarkCache_.size(); ++i) {
      const LandmarkSpot& s = landmarkCache_[i];
      if (!placed(s)) continue;
      const double reach = std::sqrt(s.reach2);
      for (int r = row(s.y - reach); r <= row(s.y + reach); ++r)
        for (int c = column(s.x - reach); c <= column(s.x + reach); ++c) {
          const std::size_t cell = static_cast<std::size_t>(r) * g.columns + c;
          if (pass == 0)
            ++g.first[cell + 1];
          else
            g.spots[fill[cell]++] = static_cast<std::uint32_t>(i);
        }
    }
  }
  g.active = true;
}

void TrackingSession::CheckLandmark(TObjetoEscena& o, const LandmarkSpot& spot) {
  if (!spot.usable || !WithinReach(spot.x, spot.y, spot.reach2, o.WorldX, o.WorldY)) return;
  TObjetoEscena* l = spot.landmark;
  // The quiet time holds back the operator's line alone; the servers get their alert for every
  // record within reach.
  if (AlertLineDue(o, *l))
    host_.PostMessage("Overtaking: " + o.Data.description.str() + " - " + l->Data.description.str(), true);
  // During a server batch the alert joins that batch's replies and leaves with its flush. Outside
  // one idleReplies_ is used, and without either nothing is sent. Landmarks set by the user and
  // anything seen during a replay are not passed to the servers.
  ReplySink* alerts = batchReplies_ ? batchReplies_ : idleReplies_;
  if (l->UserObject || replayActive_ || !alerts) return;
  RecordBuffer buffer{};
  alerts->SendToAllServers(bytesOf(buffer, encodeRecord(makeLandmarkAlert(l->Data, o.Data), buffer)));
}

// Only ordinary objects with a valid position are tested, so landmarks don't alert about each
// other. While the slider is dragged nothing is checked.
void TrackingSession::CheckLandmarks(TObjetoEscena& o) {
  if (sliderDragging_ || o.State != osOrdinary || !o.PositionValid) return;
  const std::vector<LandmarkSpot>& spots = Landmarks();
  if (!landmarkGrid_.active) {
    for (const LandmarkSpot& spot : spots) CheckLandmark(o, spot);
    return;
  }
  const LandmarkGrid& g = landmarkGrid_;
  // The position in cells: with minX 0 and a cell of 100, x 250 gives 2.5 and so column 2. The
  // range test is written as a negation so that NaN fails it before the cast to int.
  const double cx = (o.WorldX - g.minX) / g.cell, cy = (o.WorldY - g.minY) / g.cell;
  // Beyond every reach, or on the grid's far edge (which belongs to its last cells).
  if (!(cx >= 0 && cx <= g.columns && cy >= 0 && cy <= g.rows)) return;
  const std::size_t cell = static_cast<std::size_t>(std::min(static_cast<int>(cy), g.rows - 1)) * g.columns +
                           std::min(static_cast<int>(cx), g.columns - 1);
  // Spots were filled in the list's order, so alerts come in the same order with and without the
  // grid. The cell is just a first sieve; CheckLandmark still measures the distance.
  for (std::uint32_t k = g.first[cell]; k < g.first[cell + 1]; ++k) CheckLandmark(o, spots[g.spots[k]]);
}

// ---------------------------------------------------------------- geofences

void TrackingSession::SetGeofences(GeofenceFile file) {
  // The problems are told once and cleared before the file is kept, so later placings of the same
  // fences don't repeat them.
  for (const std::string& line : file.problems) host_.PostMessage(line, false);
  file.problems.clear();
  fenceFile_ = std::move(file);
  PlaceFences();
}

void TrackingSession::PlaceFences() {
  fencesToMap_.reset();
  std::vector<std::string> problems;
  bool placeable = true;
  // Fences in map units are used as they are. Those in latitude and longitude need a map with a
  // coordinate system; without one none is placed, and that is told only when a map is on show and
  // there are fences to miss.
  if (!fenceFile_.mapUnits && mapCrs_) {
    std::string error;
    fencesToMap_ = CrsTransform::Create("EPSG:4326", mapCrs_->Definition(), error);
    if (!fencesToMap_ && !fenceFile_.fences.empty()) problems.push_back(error + "; the geofences are not checked");
    placeable = fencesToMap_ != nullptr;
  } else if (!fenceFile_.mapUnits && !fenceFile_.fences.empty()) {
    if (!mapOnShow_.empty())
      problems.push_back("The geofences are in latitude and longitude and the map has no coordinate system: they are not checked");
    placeable = false;
  }
  std::vector<MapFence> placed;
  for (const Geofence& fence : placeable ? fenceFile_.fences : std::vector<Geofence>{}) {
    MapFence m{fence.name, fence.circle, fence.centre, fence.radius, fence.parts};
    bool inside = true;
    auto place = [&](FencePoint& p) {
      if (!fencesToMap_) return;
      double x[1] = {p.x}, y[1] = {p.y};
      fencesToMap_->Transform(x, y);
      // One point that can't be placed takes its whole fence out, since a ring short of a corner
      // would enclose another area. The other fences are still placed.
      if (std::isnan(x[0])) inside = false;
      p = {x[0], y[0]};
    };
    // A circle's radius stays in metres: measured on the ellipsoid on a map
    // in degrees, taken as the map's own units on a projected one.
    if (fence.circle) place(m.centre);
    for (auto& rings : m.parts)
      for (FenceRing& ring : rings)
        for (FencePoint& p : ring) place(p);
    if (!inside) {
      problems.push_back("The geofence " + fence.name + " lies outside the map's coordinate system and is not checked");
      continue;
    }
    placed.push_back(std::move(m));
  }
  // Distances in metres are used only for fences given in latitude and longitude on a map in
  // degrees; fences in map units are measured flat even there.
  fences_.Set(std::move(placed), geodesic_ && !fenceFile_.mapUnits, problems);
  for (const std::string& line : problems) host_.PostMessage(line, false);
  // The screen hears of it when there is something to draw or to take away.
  const bool redraw = !fenceShapes_->empty() || fences_.Size() > 0;
  // A new list each time, never a change to the old one: UpdateSnapshot notices new fences by
  // comparing pointers, and a snapshot that still holds the old list keeps it whole.
  fenceShapes_ = std::make_shared<const std::vector<FenceShape>>(fences_.Shapes());
  // Who is inside what now, without a word.
  insideFences_.clear();
  // The fence numbers kept so far pointed into the former list and mean nothing in the new one, so
  // they are taken afresh rather than compared.
  for (const auto& object : Objects) {
    const TObjetoEscena& o = *object;
    if (o.State != osOrdinary || o.UserObject || !o.PositionValid) continue;
    fences_.Containing(o.WorldX, o.WorldY, fenceScratch_);
    if (!fenceScratch_.empty()) insideFences_[o.Slot] = fenceScratch_;
  }
  if (redraw) host_.SceneChanged();
}

void TrackingSession::CheckFences(TObjetoEscena& o, bool quiet) {
  if (fences_.Size() == 0 || sliderDragging_ || o.State != osOrdinary || o.UserObject || !o.PositionValid) return;
  fences_.Containing(o.WorldX, o.WorldY, fenceScratch_);
  const auto it = insideFences_.find(o.Slot);
  // An object outside all fences has no entry, so a missing entry equals an empty list. In the
  // usual case nothing has changed and the check ends here.
  if (it == insideFences_.end() ? fenceScratch_.empty() : it->second == fenceScratch_) return;
  static const std::vector<std::uint32_t> kNone;
  const std::vector<std::uint32_t>& before = it == insideFences_.end() ? kNone : it->second;
  auto crossed = [&](std::uint32_t fence, bool entering) {
    const std::string& name = fences_.Fence(fence).name;
    // Fence and direction both go into the key: fence 0 gives 2 for leaving and 3 for entering,
    // fence 1 gives 4 and 5. An entering line therefore doesn't silence the leaving line after it.
    // The quiet time holds back the message only; GeofenceCrossed is called for each crossing.
    const std::uint64_t key = (reinterpret_cast<std::uintptr_t>(&o) * 31) ^ ((fence + 1ull) << 1 | entering) * 0x9E3779B97F4A7C15ull;
    if (QuietLineDue(key))
      host_.PostMessage((entering ? "Entering: " : "Leaving: ") + o.Data.description.str() + " - " + name, false);
    host_.GeofenceCrossed({o.componentName(), o.Data.description.str(), name, entering});
  };
  // Both lists are in fence order.
  if (!quiet) {
    // Binary search relies on both lists being sorted. Going from fences 1 and 3 to 3 and 4
    // reports leaving 1 first and then entering 4; fence 3 is in both and stays silent.
    for (const std::uint32_t f : before)
      if (!std::binary_search(fenceScratch_.begin(), fenceScratch_.end(), f)) crossed(f, false);
    for (const std::uint32_t f : fenceScratch_)
      if (!std::binary_search(before.begin(), before.end(), f)) crossed(f, true);
  }
  // The iterator is valid here: no entry together with an empty list has already returned above.
  // Erasing keeps the rule that a stored list is never empty.
  if (fenceScratch_.empty())
    insideFences_.erase(it);
  else
    insideFences_[o.Slot] = fenceScratch_;
}

// Where fences overlap, the first in fence order is given. The search overwrites fenceScratch_,
// which CheckFences and PlaceFences use too.
std::optional<std::size_t> TrackingSession::FenceAt(double x, double y) {
  fences_.Containing(x, y, fenceScratch_);
  if (fenceScratch_.empty()) return std::nullopt;
  return fenceScratch_.front();
}

// The reverse of PlaceFences, for a fence drawn on the map: the result is in the units of the
// fence file. On failure the result is empty and why holds the reason. A single point without a
// place in latitude and longitude fails the whole fence.
std::optional<Geofence> TrackingSession::FenceFromMap(const MapFence& drawn, std::string& why) const {
  Geofence fence{drawn.name, drawn.circle, drawn.centre, drawn.radius, drawn.parts};
  if (FencesInMapUnits()) return fence;
  if (!mapCrs_) {
    why = "The geofences are in latitude and longitude and this map has no coordinate system";
    return std::nullopt;
  }
  std::string error;
  const auto back = CrsTransform::Create("EPSG:4326", mapCrs_->Definition(), error);
  if (!back) {
    why = error;
    return std::nullopt;
  }
  bool placed = true;
  auto toWgs84 = [&](FencePoint& p) {
    double x[1] = {p.x}, y[1] = {p.y};
    back->TransformBack(x, y);
    if (std::isnan(x[0])) placed = false;
    p = {x[0], y[0]};
  };
  // On a map in degrees the drawn radius is in degrees along the parallel: 0.01 at the equator
  // becomes about 1113 m. On a projected map it is kept as it is, matching how PlaceFences takes
  // it.
  if (fence.circle) {
    // The radius in metres: along the ground on a map in degrees.
    if (geodesic_) fence.radius = GeodesicMetres({drawn.centre.x, drawn.centre.y}, {drawn.centre.x + drawn.radius, drawn.centre.y});
    toWgs84(fence.centre);
  }
  for (auto& rings : fence.parts)
    for (FenceRing& ring : rings)
      for (FencePoint& p : ring) toWgs84(p);
  if (!placed) {
    why = "The geofence has no place in latitude and longitude";
    return std::nullopt;
  }
  return fence;
}

// ------------------------------------------------------------ scene objects

std::int32_t TrackingSession::PictureIndex(const std::string& name) {
  // The size is read before the name is appended, so the number is the name's place in
  // pictureNames_. Names are only appended here, and UpdateSnapshot counts on a number keeping its
  // name.
  auto [at, added] = pictureIndex_.try_emplace(name, static_cast<std::int32_t>(pictureNames_.size()));
  if (added) pictureNames_.push_back(name);
  return at->second;
}

// Without a name given, one is made from type and id, with the replay form for non-user objects
// during a replay. The position is not placed on the map here, so callers store the record right
// afterwards.
TObjetoEscena& TrackingSession::CreateSceneObject(bool userObject, const DataRecord& record, std::string name) {
  auto object = std::make_unique<TObjetoEscena>(userObject, record, dataDir_);
  if (name.empty()) name = TObjetoEscena::ObjectName(record.type, record.id, !userObject && replayActive_);
  object->setComponentName(std::move(name));
  object->PictureId = PictureIndex(pictureFiles_.NameFor(record.type, record.id));
  // The slot is the object's place in Objects, so it is taken before adding. isTouched_ grows only
  // after the add, so an add that throws leaves both at the same length.
  object->Slot = static_cast<std::uint32_t>(Objects.size());
  TObjetoEscena& added = Objects.add(std::move(object));
  isTouched_.push_back(false);
  // A placed name without its object is passed over by the landmark
  // check; now it has one.
  if (placed_.contains(added.componentName())) landmarksDirty_ = true;
  Touch(added);
  return added;
}

TObjetoEscena& TrackingSession::AddUserLandmark(const DataRecord& record) {
  TObjetoEscena& landmark = CreateSceneObject(true, record);
  StoreData(landmark, record);
  // From now on every live object's record is checked against it.
  AddPlaced(landmark.componentName());
  Touch(landmark);
  return landmark;
}

// The replayed objects stay in the list and are merely taken out of sight; the next replay record
// for one shows it again.
void TrackingSession::HideReplayObjects() {
  for (const auto& object : Objects)
    if (object->IsReplayed()) object->ReplayShown = false;
  TouchAll();
}

void TrackingSession::DeleteObject(TObjetoEscena& object) {
  // The placed name goes first, while the object still surely bears it. The object keeps its slot,
  // so touching it afterwards brings the change to the screen.
  RemovePlaced(object.componentName());
  object.MarkDeleted(Objects, random_);
  landmarksDirty_ = true;
  Touch(object);
}

void TrackingSession::ReadObjectFile(const std::string& mapPath) {
  const std::string file = ObjectFileNameFor(dataDir_, mapPath);
  auto entries = ReadObjectEntries(file, mapPath, [this](const std::string& name) { return Objects.contains(name); });
  for (const ObjectFileEntry& entry : entries) {
    // An object that already exists keeps its current data, and the entry only places it again
    // with a new number.
    if (entry.alreadyPresent) {
      AddPlaced(entry.name);
      continue;
    }
    // The presence check ran before this loop created anything, so a name that stands twice in the
    // file can still collide here.
    try {
      TObjetoEscena& object = CreateSceneObject(true, entry.record);
      StoreData(object, entry.record);
      AddPlaced(entry.name);
    } catch (const DuplicateNameError&) {
      // the object is abandoned; reading goes on
    }
  }
  TouchAll();
}

bool TrackingSession::WriteObjectFile(const std::string& mapPath) {
  // An empty or blank path has no file to write and counts as success.
  if (mapPath.find_first_not_of(' ') == std::string::npos) return true;
  std::vector<ObjectFileEntry> entries;
  for (const auto& object : Objects)
    if (object->UserObject && object->MapName == mapPath)
      entries.push_back({object->componentName(), object->Data.Full(), false});
  return WriteObjectEntries(ObjectFileNameFor(dataDir_, mapPath), entries);
}

// ----------------------------------------------------------------- snapshot

void TrackingSession::UpdateSnapshot(SceneSnapshot& snapshot) {
  // With nothing changed the snapshot and its version stay as they are, so an equal version means
  // an equal scene.
  const bool any = allTouched_ || !touched_.empty() || snapshot.pictures.size() != pictureNames_.size() ||
                   snapshot.fences != fenceShapes_;
  if (!any) return;
  auto copy = [&](const TObjetoEscena& o, ObjectView& v) {
    v.name = o.componentName();
    v.type = o.Data.type;
    v.id = o.Data.id;
    v.x = o.WorldX;
    v.y = o.WorldY;
    v.positionValid = o.PositionValid;
    v.picture = o.PictureId;
    v.shown = o.ShownOn(mapOnShow_, replayActive_);
    v.landmark = o.State == osLandmark || o.UserObject;
    v.lastReportMs = o.LastReportMs;
    v.hasHeading = o.HasHeading;
    v.headingX = o.HeadingX;
    v.headingY = o.HeadingY;
    v.description = o.Data.description;
    v.trail.clear();
    o.Track.ForEach([&](const TrailPoint& p) { v.trail.push_back(p); });
  };
  // Sized before copying, since a touched slot may belong to an object added after the last
  // snapshot. The touched marks are used up below, so partial copies add up only if the same
  // snapshot is passed each time.
  snapshot.objects.resize(Objects.size());
  if (allTouched_) {
    for (std::size_t i = 0; i < Objects.size(); ++i) copy(Objects.at(i), snapshot.objects[i]);
  } else {
    for (const std::uint32_t slot : touched_) copy(Objects.at(slot), snapshot.objects[slot]);
  }
  // Needed after a full copy too: slots listed before TouchAll was called still have their flag
  // set, and a flag left behind would keep the object from ever being listed again.
  for (const std::uint32_t slot : touched_) isTouched_[slot] = false;
  touched_.clear();
  allTouched_ = false;
  snapshot.pictures.resize(pictureNames_.size());
  // Only new places are filled, as a picture's name never changes under its number.
  for (std::size_t i = 0; i < pictureNames_.size(); ++i)
    if (snapshot.pictures[i].empty()) snapshot.pictures[i] = pictureNames_[i];
  snapshot.fences = fenceShapes_;
  ++snapshot.version;
}

// -------------------------------------------------------------- session log

bool TrackingSession::BeginSessionLog() {
  // The flag takes the result, so after a failed start records are still applied and simply not
  // logged.
  SessionLogActive = SessionLog.Begin(dataDir_, LocalDateTime::Now());
  if (!SessionLogActive)
    host_.PostMessage("The session log can\xB4t be started in " + cp1252::shownName(dataDir_) + ": " +
                          SessionLog.Failure(),
                      true);
  return SessionLogActive;
}

void TrackingSession::EndSessionLog() {
  if (!SessionLogActive) return;
  // Cleared first, so a second call does nothing even when End fails.
  SessionLogActive = false;
  if (!SessionLog.End(LocalDateTime::Now()))
    host_.PostMessage("The session log " + cp1252::shownName(SessionLog.FileName()) + " ends without its last lines: " +
                          SessionLog.Failure(),
                      true);
}

void TrackingSession::LogFailed() {
  // Not every failure ends the log. The flag follows whether the log is still active, and the
  // operator is told only when it has stopped.
  SessionLogActive = SessionLog.Active();
  if (!SessionLogActive)
    host_.PostMessage("The session log " + cp1252::shownName(SessionLog.FileName()) +
                          " stopped: it can\xB4t be written: " + SessionLog.Failure(),
                      true);
}

}  // namespace orvanta
