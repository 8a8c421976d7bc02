#include "tracking/session_reader.h"

#include "base/number_format.h"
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

// The record's fields from consecutive lines, in the record's order; false
// when an integer line does not hold a number.
template <class Record>
bool readFields(const std::string_view* lines, Record& r) {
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

bool IsStampLine(std::string_view line) {
  // Its first ":" is its third character.
  return line.size() > 2 && line[2] == ':' && line[0] != ':' && line[1] != ':';
}

size_t EntryLineCount(std::string_view header) {
  // Every entry's first line holds a "#"; most lines of a log do not.
  if (header.size() < 5 || header.find('#') == std::string_view::npos) return 0;
  if (startsWith(header, "DATA #")) return 2 + fieldCount<DataRecord>();
  if (startsWith(header, "POSITION #")) return 2 + fieldCount<PositionRecord>();
  if (startsWith(header, "MSG #") || startsWith(header, "MAP #")) return 3;
  return 0;
}

bool ParseEntry(std::span<const std::string_view> lines, SessionEntry& e) {
  if (lines.empty() || lines.size() < EntryLineCount(lines[0])) return false;
  const std::string_view header = lines[0];
  // Every field of the entry's record is set from its lines, so the entry
  // is not cleared first: a log holds millions of them.
  e.stampMs = -1;
  if (startsWith(header, "DATA #")) {
    if (!readFields(lines.data() + 2, e.data)) return false;
    e.kind = SessionEntry::Kind::Data;
  } else if (startsWith(header, "POSITION #")) {
    if (!readFields(lines.data() + 2, e.position)) return false;
    e.kind = SessionEntry::Kind::Position;
  } else if (startsWith(header, "MSG #")) {
    e.message.sender = "LOCAL1";
    e.message.text = lines[2];
    e.kind = SessionEntry::Kind::Message;
  } else if (startsWith(header, "MAP #")) {
    if (!parseInt32(lines[1], e.map.mapType)) return false;
    e.map.mapName = lines[2];
    e.kind = SessionEntry::Kind::Map;
  } else {
    return false;
  }
  const size_t hash = header.find('#');
  e.host.assign(hash == std::string_view::npos ? std::string_view() : header.substr(hash + 1));
  if (e.kind != SessionEntry::Kind::Map) e.stampMs = StampToMilliseconds(lines[1]);
  return true;
}

void ReadSessionEntries(const std::vector<std::string>& lines,
                        const std::function<bool(const SessionEntry&)>& onEntry) {
  std::vector<std::string_view> views;
  SessionEntry e;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t n = EntryLineCount(lines[i]);
    if (n == 0 || i + n > lines.size()) continue;
    views.assign(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(i + n));
    if (!ParseEntry(views, e)) continue;  // reading goes on with the next line
    if (!onEntry(e)) return;
    i += n - 1;
  }
}

}  // namespace orvanta
