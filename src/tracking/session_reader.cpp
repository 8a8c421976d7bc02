#include "tracking/session_reader.h"

#include "platform/number_format.h"
#include "tracking/record_fields.h"

namespace orvanta {

namespace {

bool startsWith(std::string_view line, std::string_view prefix) { return line.find(prefix) != std::string_view::npos; }

bool digits(std::string_view s, size_t from, size_t count, int32_t& out) {
  if (s.size() < from + count) return false;
  int32_t v = 0;
  for (size_t i = from; i < from + count; ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool intLine(const std::string& line, int32_t& out) { return parseInt32(line, out); }

// The record's fields from consecutive lines, in the record's order; false
// when an integer line does not hold a number.
template <class Record>
bool readFields(const std::string* lines, Record& r) {
  bool ok = true;
  forEachField<Record>([&](const auto& f) { ok = ok && setFieldText(r, f, lines[f.index]); });
  return ok;
}

}  // namespace

int32_t StampToMilliseconds(std::string_view s) {
  int32_t h = 0, m = 0, sec = 0, ms = 0;
  if (!digits(s, 0, 2, h) || !digits(s, 3, 2, m) || !digits(s, 6, 2, sec) || !digits(s, 9, 3, ms)) return -1;
  return h * 3600000 + m * 60000 + sec * 1000 + ms;
}

bool IsStampLine(std::string_view line) { return line.find(':') == 2; }

void ReadSessionEntries(const std::vector<std::string>& lines,
                        const std::function<bool(const SessionEntry&)>& onEntry) {
  const size_t n = lines.size();
  auto hostOf = [](const std::string& line) {
    size_t hash = line.find('#');
    return hash == std::string::npos ? std::string() : line.substr(hash + 1);
  };
  for (size_t i = 0; i < n; ++i) {
    const std::string& line = lines[i];
    SessionEntry e;
    size_t used = 0;
    if (startsWith(line, "DATA #")) {
      if (i + 2 + fieldCount<DataRecord>() > n || !readFields(&lines[i + 2], e.data)) continue;
      e.kind = SessionEntry::Kind::Data;
      used = 2 + fieldCount<DataRecord>();
    } else if (startsWith(line, "POSITION #")) {
      if (i + 2 + fieldCount<PositionRecord>() > n || !readFields(&lines[i + 2], e.position)) continue;
      e.kind = SessionEntry::Kind::Position;
      used = 2 + fieldCount<PositionRecord>();
    } else if (startsWith(line, "MSG #")) {
      if (i + 3 > n) continue;
      e.message.sender = "LOCAL1";
      e.message.text = lines[i + 2];
      e.kind = SessionEntry::Kind::Message;
      used = 3;
    } else if (startsWith(line, "MAP #")) {
      if (i + 3 > n || !intLine(lines[i + 1], e.map.mapType)) continue;
      e.map.mapName = lines[i + 2];
      e.kind = SessionEntry::Kind::Map;
      used = 3;
    } else {
      continue;
    }
    e.host = hostOf(line);
    if (e.kind != SessionEntry::Kind::Map) e.stampMs = StampToMilliseconds(lines[i + 1]);
    if (!onEntry(e)) return;
    i += used - 1;
  }
}

}  // namespace orvanta
