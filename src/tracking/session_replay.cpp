#include "tracking/session_replay.h"

#include <algorithm>
#include <utility>

#include "base/files.h"
#include "base/cp1252.h"
#include "tracking/session_log.h"

namespace orvanta {

namespace {

bool contains(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// Whether StoreData or StorePosition would take the entry: its X, Y and Z
// convert.
bool Applies(const SessionEntry& e) {
  double x = 0, y = 0;
  if (e.kind == SessionEntry::Kind::Data) return ConvertPosition(e.data.x, e.data.y, e.data.z, x, y);
  if (e.kind == SessionEntry::Kind::Position) return ConvertPosition(e.position.x, e.position.y, e.position.z, x, y);
  return false;
}

int32_t TypeOf(const SessionEntry& e) { return e.kind == SessionEntry::Kind::Data ? e.data.type : e.position.type; }
int32_t IdOf(const SessionEntry& e) { return e.kind == SessionEntry::Kind::Data ? e.data.id : e.position.id; }

}  // namespace

// Entries gathered as records and handed to the engine together.
class SessionReplay::CatchUpBatch {
 public:
  explicit CatchUpBatch(TrackingSession& engine) : engine_(engine) {}
  ~CatchUpBatch() { Flush(); }

  void Add(const SessionEntry& e) {
    RecordBuffer buffer;
    std::size_t n = 0;
    if (e.kind == SessionEntry::Kind::Data) n = encodeRecord(e.data, buffer);
    if (e.kind == SessionEntry::Kind::Position) n = encodeRecord(e.position, buffer);
    if (n <= kCodeSize) return;
    bytes_.insert(bytes_.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    sizes_.push_back(n);
    if (sizes_.size() >= 4096) Flush();
  }
  void Flush() {
    if (sizes_.empty()) return;
    std::vector<ReceivedRecord> records;
    records.reserve(sizes_.size());
    std::size_t at = 0;
    for (const std::size_t n : sizes_) {
      const std::span<const std::uint8_t> record(bytes_.data() + at, n);
      records.push_back({readRecordCode(record), record.subspan(kCodeSize)});
      at += n;
    }
    NoReplies none;
    engine_.Process({RecordOrigin::Source::CatchUp, {}}, records, none);
    bytes_.clear();
    sizes_.clear();
  }

 private:
  TrackingSession& engine_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> sizes_;
};

SessionFileCheck CheckSessionFile(const std::string& path) {
  SessionFileCheck check;
  if (!fileExists(path)) {
    check.result = SessionFileCheck::Result::Missing;
    return check;
  }
  SessionCursor cursor;
  std::string_view line;
  if (!cursor.Open(path) || !cursor.NextLine(line) || !contains(line, "ORVANTA BEGIN SESSION:")) return check;
  check.beginLine = line;
  // The last of each wins.
  bool timed = false, ended = false;
  while (cursor.NextLine(line)) {
    if (contains(line, "TIME: ")) {
      check.duration = line.size() > 6 ? std::string(line.substr(6)) : std::string();
      timed = true;
    }
    if (contains(line, "ORVANTA END SESSION:")) {
      check.endLine = line;
      ended = true;
    }
  }
  if (timed && ended) {
    check.result = SessionFileCheck::Result::Ok;
    return check;
  }
  // Cut short: the time of the last entry that is there whole.
  int32_t lastMs = 0;
  SessionEntry entry;
  std::uint64_t at = 0;
  cursor.Seek(0);
  while (cursor.NextEntry(entry, at))
    if (entry.stampMs >= 0) lastMs = entry.stampMs;
  check.result = SessionFileCheck::Result::CutShort;
  check.endLine.clear();
  check.duration = SessionStamp(static_cast<std::int64_t>(lastMs) * 1000);
  return check;
}

SessionReplay::SessionReplay(TrackingSession& engine, ReplayHost& host) : engine_(engine), host_(host) {}

bool SessionReplay::Start(const std::string& path) {
  Stop();
  if (!cursor_.Open(path)) return false;
  fileName_ = path;
  Prepare();
  ReplayDueTime = ReplayPosition = minValue_;
  ReplayPending = 0;
  cursor_.Seek(0);
  return true;
}

void SessionReplay::Stop() {
  cursor_.Close();
  fileName_.clear();
  ReplayDueTime = ReplayPosition = 0;
  ReplayPending = 0;
  checkpoints_.clear();
  names_.clear();
  nameIndex_.clear();
  building_ = Checkpoint{};
  // Hidden replay landmarks must not go on raising alerts for live objects.
  std::vector<std::string> replayLandmarks;
  for (const auto& [name, placedAt] : engine_.PlacedObjects())
    if (name.rfind(TObjetoEscena::kReplayPrefix, 0) == 0) replayLandmarks.push_back(name);
  for (const std::string& name : replayLandmarks) engine_.RemovePlaced(name);
}

// The clock's range and step come from every line that looks like a stamp;
// the first data entry stamped after 3 s starts the range 3 s before it.
// Worked out from the lines as Prepare reads them.
class SessionReplay::RangeScan final : public LineWatcher {
 public:
  void OnLine(std::string_view line) override {
    if (takesDataStamp_) {
      // The line after a data entry's first line stands in its place.
      takesDataStamp_ = false;
      if (IsStampLine(line)) first = StampToMilliseconds(line) - 3000;
    } else if (first <= 0 && contains(line, "DATA #")) {
      takesDataStamp_ = true;
      return;
    }
    if (IsStampLine(line)) {
      const int32_t t = StampToMilliseconds(line);
      last = t;
      if (t - previous < gap) gap = t - previous;
      previous = t;
    }
  }
  int32_t previous = 0, last = 25, first = 0, gap = 1000;

 private:
  bool takesDataStamp_ = false;
};

// Every recorded object exists, hidden, with its last recorded data before
// the replay starts, and the map of the last map entry is asked for. The
// same reading keeps the checkpoints for moving the clock back.
void SessionReplay::Prepare() {
  cursor_.Seek(0);
  RangeScan range;
  cursor_.Watch(&range);
  nextCheckpoint_ = checkpointSpacing_;
  SessionEntry e;
  std::uint64_t at = 0;
  {
    CatchUpBatch objects(engine_);
    while (cursor_.NextEntry(e, at)) {
      if (e.kind == SessionEntry::Kind::Map) host_.OpenReplayMap(cp1252::toUtf8(e.map.mapName.view()), e.map.mapType);
      if (e.kind == SessionEntry::Kind::Data) objects.Add(e);
      NoteForCheckpoints(e, at, cursor_.Offset());
    }
  }
  // Made, and out of sight until the replay reaches them.
  engine_.HideReplayObjects();
  // Lines after the last entry count too.
  std::string_view line;
  while (cursor_.NextLine(line)) {
  }
  cursor_.Watch(nullptr);
  maxValue_ = range.last + 1000;
  minValue_ = range.first >= 0 ? range.first : 0;
  intervalMs_ = std::clamp<int32_t>(range.gap, 15, 1000);
}

void SessionReplay::NoteForCheckpoints(const SessionEntry& e, std::uint64_t at, std::uint64_t next) {
  if (e.kind == SessionEntry::Kind::Map) building_.mapAt = static_cast<std::int64_t>(at);
  if (e.kind == SessionEntry::Kind::Data || e.kind == SessionEntry::Kind::Position) {
    building_.latestStamp = std::max(building_.latestStamp, e.stampMs);
    building_.lastStamp = e.stampMs;
    bool added = false;
    std::uint32_t& index = nameIndex_.find(TypeOf(e), IdOf(e), added);
    if (added) {
      index = static_cast<std::uint32_t>(names_.size());
      names_.push_back(TObjetoEscena::ObjectName(TypeOf(e), IdOf(e), true));
      building_.marks.push_back({index});
    }
    Mark& mark = building_.marks[index];
    if (e.kind == SessionEntry::Kind::Data) {
      mark.hasData = true;
      if (Applies(e)) {
        mark.dataAt = at;
        mark.positionAt = kNone;
      }
    } else if (Applies(e)) {
      mark.positionAt = at;
    }
  }
  if (next >= nextCheckpoint_) {
    building_.offset = next;
    checkpoints_.push_back(building_);
    nextCheckpoint_ = next + checkpointSpacing_;
  }
}

std::uint32_t& SessionReplay::ObjectIndex::find(std::int32_t type, std::int32_t id, bool& added) {
  if (2 * (used_ + 1) > slots_.size()) {
    // Half full at most, so probes stay short.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
    used_ = 0;
    for (const Slot& s : old) {
      if (!s.used) continue;
      bool dummy = false;
      find(static_cast<std::int32_t>(s.key >> 32), static_cast<std::int32_t>(s.key & 0xFFFFFFFFu), dummy) = s.value;
    }
  }
  const std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(type)} << 32) | static_cast<std::uint32_t>(id);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.used && slot.key == key) {
      added = false;
      return slot.value;
    }
    if (!slot.used) {
      slot.used = true;
      slot.key = key;
      ++used_;
      added = true;
      return slot.value;
    }
  }
}

std::size_t SessionReplay::CheckpointBytes() const {
  std::size_t bytes = 0;
  for (const Checkpoint& c : checkpoints_) bytes += sizeof c + c.marks.capacity() * sizeof(Mark);
  for (const std::string& n : names_) bytes += sizeof n + n.capacity();
  return bytes;
}

void SessionReplay::Send(const SessionEntry& e) {
  RecordBuffer buffer;  // encoding zeroes every byte it sends
  std::size_t n = 0;
  switch (e.kind) {
    case SessionEntry::Kind::Data: n = encodeRecord(e.data, buffer); break;
    case SessionEntry::Kind::Position: n = encodeRecord(e.position, buffer); break;
    case SessionEntry::Kind::Message: n = encodeRecord(e.message, buffer); break;
    case SessionEntry::Kind::Map: break;
  }
  if (n > 0) host_.SendReplayRecord(std::span<const std::uint8_t>(buffer.data(), n));
}

bool SessionReplay::SendDue(int clock, std::size_t most) {
  int32_t t = 0;
  std::uint64_t at = 0;
  std::size_t sent = 0;
  while (!(clock < t)) {
    if (sent == most) return false;
    if (ReplayPending == 0) {
      if (!cursor_.NextEntry(pending_, at)) return true;
    }
    if (pending_.kind == SessionEntry::Kind::Map) {
      host_.OpenReplayMap(cp1252::toUtf8(pending_.map.mapName.view()), pending_.map.mapType);
      t = clock + 1;  // a map entry ends the step
      ReplayPending = 0;
      ReplayDueTime = t;
      continue;
    }
    const int kind = pending_.kind == SessionEntry::Kind::Data ? 1 : pending_.kind == SessionEntry::Kind::Position ? 2 : 3;
    t = ReplayPending == 0 ? pending_.stampMs : ReplayDueTime;
    if (clock < t) {
      ReplayDueTime = t;
      ReplayPending = kind;
    } else {
      Send(pending_);
      ++sent;
      ReplayPending = 0;
    }
  }
  return true;
}

bool SessionReplay::AtEnd() { return ReplayPending == 0 && cursor_.AtEnd(); }

void SessionReplay::CatchUpFromStart(int clock) {
  engine_.HideReplayObjects();
  cursor_.Seek(0);
  CatchUpFrom(clock, 0);
}

void SessionReplay::CatchUp(int clock) {
  // The last checkpoint before which every entry is earlier than the clock:
  // reading from the start would have gone through all of them.
  auto usable = std::find_if(checkpoints_.rbegin(), checkpoints_.rend(),
                             [clock](const Checkpoint& c) { return c.latestStamp < clock; });
  if (usable == checkpoints_.rend()) {
    CatchUpFromStart(clock);
    return;
  }
  const Checkpoint& cp = *usable;
  engine_.HideReplayObjects();
  SessionEntry e;
  if (cp.mapAt >= 0 && EntryAt(static_cast<std::uint64_t>(cp.mapAt), e))
    host_.OpenReplayMap(cp1252::toUtf8(e.map.mapName.view()), e.map.mapType);
  // Each object's last data that applied, then its last position after it,
  // read in file order.
  std::vector<std::uint64_t> data, positions;
  for (const Mark& mark : cp.marks) {
    if (mark.dataAt != kNone) data.push_back(mark.dataAt);
    if (mark.positionAt != kNone) positions.push_back(mark.positionAt);
  }
  std::sort(data.begin(), data.end());
  std::sort(positions.begin(), positions.end());
  {
    CatchUpBatch objects(engine_);
    for (const std::uint64_t at : data)
      if (EntryAt(at, e)) objects.Add(e);
    for (const std::uint64_t at : positions)
      if (EntryAt(at, e)) objects.Add(e);
  }
  cursor_.Seek(cp.offset);
  CatchUpFrom(clock, cp.lastStamp);
}

bool SessionReplay::EntryAt(std::uint64_t at, SessionEntry& e) {
  cursor_.Seek(at);
  std::uint64_t found = 0;
  return cursor_.NextEntry(e, found) && found == at;
}

void SessionReplay::CatchUpFrom(int clock, int32_t t) {
  CatchUpBatch objects(engine_);
  SessionEntry e;
  std::uint64_t at = 0;
  ReplayPending = 0;
  while (!(clock <= t) && cursor_.NextEntry(e, at)) {
    switch (e.kind) {
      case SessionEntry::Kind::Map: host_.OpenReplayMap(cp1252::toUtf8(e.map.mapName.view()), e.map.mapType); break;
      case SessionEntry::Kind::Position:
      case SessionEntry::Kind::Data:
        t = e.stampMs;
        if (clock < t) {
          // Not yet: it is sent when its time comes.
          pending_ = e;
          ReplayPending = e.kind == SessionEntry::Kind::Data ? 1 : 2;
          break;
        }
        objects.Add(e);
        break;
      case SessionEntry::Kind::Message: break;
    }
  }
  ReplayDueTime = t;
}

}  // namespace orvanta
