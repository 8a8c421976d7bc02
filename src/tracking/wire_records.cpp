/*
 * Converts tracking records to wire bytes and back. The decode functions go through decodeFields
 * and the encodeRecord overloads through encodeFields; both walk the same field list with
 * forEachField, so reading and writing share one set of offsets. The C++ type of each member picks
 * the load or store overload that handles its bytes. withFullPayload and encodeWith stand around
 * that walk and deal with short input, small output buffers and zero filling.
 */
#include "tracking/wire_records.h"

#include "tracking/record_fields.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orvanta {
namespace {

// The sizes are written twice, in the record structs and in RecordSizes, and the build stops when
// they disagree: an IdentifyReply is 4 + 273 = 277 bytes long.
static_assert(kCodeSize + IdentifyReply::payloadSize == RecordSizes.identifyReplyLength);
static_assert(kCodeSize + ObjectAck::payloadSize == RecordSizes.objectAckLength);
static_assert(kCodeSize + LandmarkAlert::payloadSize == RecordSizes.landmarkAlertLength);
static_assert(DataRecord::payloadSize == RecordSizes.dataPayload);
static_assert(PositionRecord::payloadSize == RecordSizes.positionPayload);
static_assert(MessageRecord::payloadSize == RecordSizes.messagePayload);
static_assert(MapRecord::payloadSize == RecordSizes.mapPayload);
static_assert(kLargestReceivedRecord == kCodeSize + DataRecord::payloadSize);

// Copies with memcpy, so `p` needs no alignment, and swaps on a big-endian host: the bytes BC 02
// 00 00 read as 700 on either kind.
std::int32_t loadI32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return static_cast<std::int32_t>(v);
}

void storeI32(std::uint8_t* p, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

template <std::size_t N>
void loadStr(const std::uint8_t* field, ShortString<N>& out) {
  // The length byte comes from the wire and may exceed the field: 200 in a 16-character field
  // gives 16.
  const std::size_t length = std::min<std::size_t>(field[0], N);
  out.assign(std::string_view(reinterpret_cast<const char*>(field + 1), length));
}

// The destination field is already zero, so the unused tail stays zero.
template <std::size_t N>
void storeStr(std::uint8_t* field, const ShortString<N>& value) {
  // The length has to fit in one byte, which holds as long as no field is longer than 255
  // characters.
  field[0] = static_cast<std::uint8_t>(value.size());
  if (!value.empty()) std::memcpy(field + 1, value.view().data(), value.size());
}

// Runs `decode` on a complete payload: the caller's bytes when they are long
// enough, otherwise a zero-filled copy, so a short input is never read past.
template <std::size_t Size, class Decode>
auto withFullPayload(std::span<const std::uint8_t> payload, Decode decode) {
  if (payload.size() >= Size) return decode(payload.data());
  // Ten bytes for a 12-byte ObjectAck are copied here and the last two stay zero. The copy lives
  // only during the call, so `decode` must return a value and not a pointer into it.
  std::array<std::uint8_t, Size> padded{};
  if (!payload.empty()) std::memcpy(padded.data(), payload.data(), payload.size());
  return decode(padded.data());
}

// Zeroes the record's bytes, stores the code and hands the payload start to
// `fill`. Returns the total length, or 0 when `out` cannot hold it.
template <class Fill>
std::size_t encodeWith(std::int32_t code, std::size_t payloadSize, std::span<std::uint8_t> out, Fill fill) {
  const std::size_t total = kCodeSize + payloadSize;
  if (out.size() < total) return 0;
  // Has to run before `fill`, which writes only bytes that belong to a field. A MapRecord has
  // members for 4 + 256 of its 280 payload bytes; the other 20 are zero only through this line.
  std::memset(out.data(), 0, total);
  storeI32(out.data(), code);
  fill(out.data() + kCodeSize);
  return total;
}

// One load and one store per member type. A member of another type needs its own pair here before
// its record can be decoded.
void load(const std::uint8_t* p, std::int32_t& v) { v = loadI32(p); }
// Any nonzero byte reads as true but true is written as 1, so a received 5 goes out again as 1.
void load(const std::uint8_t* p, bool& v) { v = p[0] != 0; }
template <std::size_t N>
void load(const std::uint8_t* p, ShortString<N>& v) { loadStr(p, v); }
void store(std::uint8_t* p, std::int32_t v) { storeI32(p, v); }
void store(std::uint8_t* p, bool v) { p[0] = v ? 1 : 0; }
template <std::size_t N>
void store(std::uint8_t* p, const ShortString<N>& v) { storeStr(p, v); }

// Starts from a default record and fills in each listed field. Offsets count from the payload, not
// from the code before it.
template <class Record>
Record decodeFields(std::span<const std::uint8_t> payload) {
  return withFullPayload<Record::payloadSize>(payload, [](const std::uint8_t* p) {
    Record r;
    forEachField<Record>([&](const auto& f) { load(p + f.offset, r.*(f.member)); });
    return r;
  });
}

// `p` is already past the code, so the offsets are the ones decodeFields uses.
template <class Record>
std::size_t encodeFields(const Record& r, std::span<std::uint8_t> out) {
  return encodeWith(Record::code, Record::payloadSize, out, [&r](std::uint8_t* p) {
    forEachField<Record>([&](const auto& f) { store(p + f.offset, r.*(f.member)); });
  });
}

}  // namespace

// Copies at most 4 bytes into a zeroed buffer, so the two bytes BC 02 alone still read as 700.
std::int32_t readRecordCode(std::span<const std::uint8_t> record) {
  std::uint8_t bytes[kCodeSize] = {};
  if (!record.empty()) std::memcpy(bytes, record.data(), std::min(record.size(), kCodeSize));
  return loadI32(bytes);
}

// These take the payload without its code and cannot tell whether it belongs to the type; the
// caller chooses by readRecordCode.
DataRecord decodeDataRecord(std::span<const std::uint8_t> payload) { return decodeFields<DataRecord>(payload); }
PositionRecord decodePositionRecord(std::span<const std::uint8_t> payload) {
  return decodeFields<PositionRecord>(payload);
}
MessageRecord decodeMessageRecord(std::span<const std::uint8_t> payload) { return decodeFields<MessageRecord>(payload); }
MapRecord decodeMapRecord(std::span<const std::uint8_t> payload) { return decodeFields<MapRecord>(payload); }
IdentifyReply decodeIdentifyReply(std::span<const std::uint8_t> payload) { return decodeFields<IdentifyReply>(payload); }
ObjectAck decodeObjectAck(std::span<const std::uint8_t> payload) { return decodeFields<ObjectAck>(payload); }
LandmarkAlert decodeLandmarkAlert(std::span<const std::uint8_t> payload) { return decodeFields<LandmarkAlert>(payload); }

std::size_t encodeRecord(const DataRecord& r, std::span<std::uint8_t> out) { return encodeFields(r, out); }
std::size_t encodeRecord(const PositionRecord& r, std::span<std::uint8_t> out) { return encodeFields(r, out); }
std::size_t encodeRecord(const MessageRecord& r, std::span<std::uint8_t> out) { return encodeFields(r, out); }
std::size_t encodeRecord(const MapRecord& r, std::span<std::uint8_t> out) { return encodeFields(r, out); }
std::size_t encodeRecord(const IdentifyReply& r, std::span<std::uint8_t> out) { return encodeFields(r, out); }
std::size_t encodeRecord(const ObjectAck& r, std::span<std::uint8_t> out) { return encodeFields(r, out); }
std::size_t encodeRecord(const LandmarkAlert& r, std::span<std::uint8_t> out) { return encodeFields(r, out); }

// `fill` does nothing because encodeWith has already zeroed the request payload. The code itself
// is not checked.
std::size_t encodeCodeOnly(std::int32_t code, std::span<std::uint8_t> out, bool withRequestPayload) {
  const std::size_t payload = withRequestPayload ? RecordSizes.identifyRequestPayload : 0;
  return encodeWith(code, payload, out, [](std::uint8_t*) {});
}

IdentifyReply makeIdentifyReply(std::string_view channelKey, std::string_view mapName) {
  IdentifyReply r;
  r.channelKey.assign(channelKey);
  // Only an empty name is replaced; a single space is sent as it is.
  r.mapName.assign(mapName.empty() ? std::string_view("NINGUNO") : mapName);
  return r;
}

}  // namespace orvanta
