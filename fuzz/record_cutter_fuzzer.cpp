// Feeds arbitrary bytes to what a channel does with received bytes: a
// datagram cut into its record, a TCP stream cut at random read boundaries,
// every complete record decoded, and the session log and object-file lines
// built from what was decoded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tracking/object_file.h"
#include "tracking/record_cutter.h"
#include "tracking/session_log.h"
#include "tracking/wire_records.h"

using namespace orvanta;

namespace {

void decodeAndUse(const ReceivedRecord& r) {
  switch (r.code) {
    case MessageCode::DataRecord: {
      DataRecord d = decodeDataRecord(r.payload);
      DataEntry(d, "h", "00:00:00:000");
      ObjectLines(ObjectNameFor(d.type, d.id), d);
      RecordBuffer out{};
      encodeRecord(d, out);
      break;
    }
    case MessageCode::PositionRecord: PositionEntry(decodePositionRecord(r.payload), "h", "00:00:00:000"); break;
    case MessageCode::MessageRecord: MessageEntry(decodeMessageRecord(r.payload), "h", "00:00:00:000"); break;
    case MessageCode::MapRecord: MapEntry(decodeMapRecord(r.payload), "h"); break;
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  RecordBuffer buffer{};
  ReceivedRecord record;
  if (cutDatagram(bytes.first(std::min<size_t>(size, 4096)), buffer, record)) decodeAndUse(record);

  // The first byte chooses the read sizes, so records straddle reads.
  const size_t step = size > 0 ? 1 + data[0] % 97 : 1;
  StreamCutter cutter;
  for (size_t at = 0; at < size; at += step) {
    cutter.feed(bytes.subspan(at, std::min(step, size - at)), [](const ReceivedRecord& r) {
      decodeAndUse(r);
      return true;
    });
  }
  return 0;
}
