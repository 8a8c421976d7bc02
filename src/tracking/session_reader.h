// Reading a session log back: its entries as records, with their stamps in
// milliseconds of session time. The replay and the renderer use it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/wire_records.h"

namespace orvanta {

// hh:mm:ss:zzz (characters 1-2, 4-5, 7-8, 10-12) to milliseconds; -1 when
// any part is not a number.
int32_t StampToMilliseconds(std::string_view stamp);
// A stamp line has its first ":" as its third character.
bool IsStampLine(std::string_view line);

struct SessionEntry {
  enum class Kind { Data, Position, Message, Map };
  Kind kind = Kind::Data;
  std::string host;
  int32_t stampMs = -1;  // map entries have no stamp
  DataRecord data;
  PositionRecord position;
  MessageRecord message;
  MapRecord map;
};

// How many lines the entry that `header` begins takes, header included
// (0 for a line that begins no entry).
size_t EntryLineCount(std::string_view header);
// The entry in `lines` (its header first); false when it is malformed: too
// few lines, or an integer line without a number.
bool ParseEntry(std::span<const std::string_view> lines, SessionEntry& entry);

// Walks the entries of the log's lines in order. A malformed entry is
// skipped; reading goes on with the next line. `onEntry` returns false to
// stop.
void ReadSessionEntries(const std::vector<std::string>& lines,
                        const std::function<bool(const SessionEntry&)>& onEntry);

}  // namespace orvanta
