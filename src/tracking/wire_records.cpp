#include "tracking/wire_records.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orvanta {
namespace {

// Size of a string field of capacity N: the length byte and N characters.
constexpr std::size_t str(std::size_t n) { return n + 1; }

// Payload offsets. Each table is checked below: fields follow one another,
// integers sit on multiples of 4, and the last field ends at the payload size.
namespace data {
constexpr std::size_t id = 0, type = 4, status = 8, landmark = 12, distance = 16, description = 20,
                      map = 85, x = 214, y = 231, z = 248, velocity = 265, userInt1 = 284, userInt2 = 288,
                      userInt3 = 292, userText1 = 296, userText2 = 361, userText3 = 490, end = 746;
static_assert(landmark + 1 + 3 == distance);  // 3 padding bytes
static_assert(distance + 4 == description && description + str(64) == map && map + str(128) == x);
static_assert(x + str(16) == y && y + str(16) == z && z + str(16) == velocity);
static_assert(velocity + str(16) + 2 == userInt1);  // 2 padding bytes
static_assert(userInt1 + 4 == userInt2 && userInt2 + 4 == userInt3 && userInt3 + 4 == userText1);
static_assert(userText1 + str(64) == userText2 && userText2 + str(128) == userText3);
static_assert(userText3 + str(255) == end && end + 2 == DataRecord::payloadSize);  // padded to 4
static_assert(id % 4 == 0 && type % 4 == 0 && status % 4 == 0 && distance % 4 == 0);
static_assert(userInt1 % 4 == 0 && userInt2 % 4 == 0 && userInt3 % 4 == 0 && DataRecord::payloadSize % 4 == 0);
}  // namespace data

namespace position {
constexpr std::size_t id = 0, type = 4, status = 8, x = 12, y = 29, z = 46, velocity = 63;
static_assert(x + str(16) == y && y + str(16) == z && z + str(16) == velocity);
static_assert(velocity + str(16) == PositionRecord::payloadSize && PositionRecord::payloadSize % 4 == 0);
}  // namespace position

namespace message {
constexpr std::size_t sender = 0, text = 17;
static_assert(sender + str(16) == text && text + str(255) == MessageRecord::payloadSize);
}  // namespace message

namespace map {
constexpr std::size_t leading = 0, mapType = 20, mapName = 24;
static_assert(leading + 20 == mapType && mapType % 4 == 0);
static_assert(mapType + 4 == mapName && mapName + str(255) == MapRecord::payloadSize);
}  // namespace map

namespace identify {
constexpr std::size_t channelKey = 0, mapName = 17;
static_assert(channelKey + str(16) == mapName && mapName + str(255) == IdentifyReply::payloadSize);
}  // namespace identify

namespace ack {
constexpr std::size_t id = 0, type = 4, status = 8;
static_assert(status + 4 == ObjectAck::payloadSize);
}  // namespace ack

namespace alert {
constexpr std::size_t landmarkId = 0, landmarkType = 4, objectId = 8, objectType = 12, x = 16, y = 33, z = 50,
                      velocity = 67;
static_assert(objectType + 4 == x && x + str(16) == y && y + str(16) == z && z + str(16) == velocity);
static_assert(velocity + str(16) == LandmarkAlert::payloadSize && LandmarkAlert::payloadSize % 4 == 0);
}  // namespace alert

static_assert(DataRecord::payloadSize == RecordSizes.dataPayload);
static_assert(PositionRecord::payloadSize == RecordSizes.positionPayload);
static_assert(MessageRecord::payloadSize == RecordSizes.messagePayload);
static_assert(MapRecord::payloadSize == RecordSizes.mapPayload);
static_assert(kCodeSize + IdentifyReply::payloadSize == RecordSizes.identifyReplyLength);
static_assert(kCodeSize + ObjectAck::payloadSize == RecordSizes.objectAckLength);
static_assert(kCodeSize + LandmarkAlert::payloadSize == RecordSizes.landmarkAlertLength);
static_assert(kLargestReceivedRecord == kCodeSize + DataRecord::payloadSize);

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
  const std::size_t length = std::min<std::size_t>(field[0], N);
  out.assign(std::string_view(reinterpret_cast<const char*>(field + 1), length));
}

// The destination field is already zero, so the unused tail stays zero.
template <std::size_t N>
void storeStr(std::uint8_t* field, const ShortString<N>& value) {
  field[0] = static_cast<std::uint8_t>(value.size());
  if (!value.empty()) std::memcpy(field + 1, value.view().data(), value.size());
}

// Runs `decode` on a complete payload: the caller's bytes when they are long
// enough, otherwise a zero-filled copy, so a short input is never read past.
template <std::size_t Size, class Decode>
auto withFullPayload(std::span<const std::uint8_t> payload, Decode decode) {
  if (payload.size() >= Size) return decode(payload.data());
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
  std::memset(out.data(), 0, total);
  storeI32(out.data(), code);
  fill(out.data() + kCodeSize);
  return total;
}

}  // namespace

std::int32_t readRecordCode(std::span<const std::uint8_t> record) {
  std::uint8_t bytes[kCodeSize] = {};
  if (!record.empty()) std::memcpy(bytes, record.data(), std::min(record.size(), kCodeSize));
  return loadI32(bytes);
}

DataRecord decodeDataRecord(std::span<const std::uint8_t> payload) {
  return withFullPayload<DataRecord::payloadSize>(payload, [](const std::uint8_t* p) {
    DataRecord r;
    r.id = loadI32(p + data::id);
    r.type = loadI32(p + data::type);
    r.status = loadI32(p + data::status);
    r.landmark = p[data::landmark] != 0;
    r.distance = loadI32(p + data::distance);
    loadStr(p + data::description, r.description);
    loadStr(p + data::map, r.map);
    loadStr(p + data::x, r.x);
    loadStr(p + data::y, r.y);
    loadStr(p + data::z, r.z);
    loadStr(p + data::velocity, r.velocity);
    r.userInt1 = loadI32(p + data::userInt1);
    r.userInt2 = loadI32(p + data::userInt2);
    r.userInt3 = loadI32(p + data::userInt3);
    loadStr(p + data::userText1, r.userText1);
    loadStr(p + data::userText2, r.userText2);
    loadStr(p + data::userText3, r.userText3);
    return r;
  });
}

PositionRecord decodePositionRecord(std::span<const std::uint8_t> payload) {
  return withFullPayload<PositionRecord::payloadSize>(payload, [](const std::uint8_t* p) {
    PositionRecord r;
    r.id = loadI32(p + position::id);
    r.type = loadI32(p + position::type);
    r.status = loadI32(p + position::status);
    loadStr(p + position::x, r.x);
    loadStr(p + position::y, r.y);
    loadStr(p + position::z, r.z);
    loadStr(p + position::velocity, r.velocity);
    return r;
  });
}

MessageRecord decodeMessageRecord(std::span<const std::uint8_t> payload) {
  return withFullPayload<MessageRecord::payloadSize>(payload, [](const std::uint8_t* p) {
    MessageRecord r;
    loadStr(p + message::sender, r.sender);
    loadStr(p + message::text, r.text);
    return r;
  });
}

MapRecord decodeMapRecord(std::span<const std::uint8_t> payload) {
  return withFullPayload<MapRecord::payloadSize>(payload, [](const std::uint8_t* p) {
    MapRecord r;
    r.mapType = loadI32(p + map::mapType);
    loadStr(p + map::mapName, r.mapName);
    return r;
  });
}

IdentifyReply decodeIdentifyReply(std::span<const std::uint8_t> payload) {
  return withFullPayload<IdentifyReply::payloadSize>(payload, [](const std::uint8_t* p) {
    IdentifyReply r;
    loadStr(p + identify::channelKey, r.channelKey);
    loadStr(p + identify::mapName, r.mapName);
    return r;
  });
}

ObjectAck decodeObjectAck(std::span<const std::uint8_t> payload) {
  return withFullPayload<ObjectAck::payloadSize>(payload, [](const std::uint8_t* p) {
    return ObjectAck{loadI32(p + ack::id), loadI32(p + ack::type), loadI32(p + ack::status)};
  });
}

LandmarkAlert decodeLandmarkAlert(std::span<const std::uint8_t> payload) {
  return withFullPayload<LandmarkAlert::payloadSize>(payload, [](const std::uint8_t* p) {
    LandmarkAlert r;
    r.landmarkId = loadI32(p + alert::landmarkId);
    r.landmarkType = loadI32(p + alert::landmarkType);
    r.objectId = loadI32(p + alert::objectId);
    r.objectType = loadI32(p + alert::objectType);
    loadStr(p + alert::x, r.x);
    loadStr(p + alert::y, r.y);
    loadStr(p + alert::z, r.z);
    loadStr(p + alert::velocity, r.velocity);
    return r;
  });
}

std::size_t encodeRecord(const DataRecord& r, std::span<std::uint8_t> out) {
  return encodeWith(r.code, r.payloadSize, out, [&r](std::uint8_t* p) {
    storeI32(p + data::id, r.id);
    storeI32(p + data::type, r.type);
    storeI32(p + data::status, r.status);
    p[data::landmark] = r.landmark ? 1 : 0;
    storeI32(p + data::distance, r.distance);
    storeStr(p + data::description, r.description);
    storeStr(p + data::map, r.map);
    storeStr(p + data::x, r.x);
    storeStr(p + data::y, r.y);
    storeStr(p + data::z, r.z);
    storeStr(p + data::velocity, r.velocity);
    storeI32(p + data::userInt1, r.userInt1);
    storeI32(p + data::userInt2, r.userInt2);
    storeI32(p + data::userInt3, r.userInt3);
    storeStr(p + data::userText1, r.userText1);
    storeStr(p + data::userText2, r.userText2);
    storeStr(p + data::userText3, r.userText3);
  });
}

std::size_t encodeRecord(const PositionRecord& r, std::span<std::uint8_t> out) {
  return encodeWith(r.code, r.payloadSize, out, [&r](std::uint8_t* p) {
    storeI32(p + position::id, r.id);
    storeI32(p + position::type, r.type);
    storeI32(p + position::status, r.status);
    storeStr(p + position::x, r.x);
    storeStr(p + position::y, r.y);
    storeStr(p + position::z, r.z);
    storeStr(p + position::velocity, r.velocity);
  });
}

std::size_t encodeRecord(const MessageRecord& r, std::span<std::uint8_t> out) {
  return encodeWith(r.code, r.payloadSize, out, [&r](std::uint8_t* p) {
    storeStr(p + message::sender, r.sender);
    storeStr(p + message::text, r.text);
  });
}

std::size_t encodeRecord(const MapRecord& r, std::span<std::uint8_t> out) {
  return encodeWith(r.code, r.payloadSize, out, [&r](std::uint8_t* p) {
    storeI32(p + map::mapType, r.mapType);
    storeStr(p + map::mapName, r.mapName);
  });
}

std::size_t encodeRecord(const IdentifyReply& r, std::span<std::uint8_t> out) {
  return encodeWith(r.code, r.payloadSize, out, [&r](std::uint8_t* p) {
    storeStr(p + identify::channelKey, r.channelKey);
    storeStr(p + identify::mapName, r.mapName);
  });
}

std::size_t encodeRecord(const ObjectAck& r, std::span<std::uint8_t> out) {
  return encodeWith(r.code, r.payloadSize, out, [&r](std::uint8_t* p) {
    storeI32(p + ack::id, r.id);
    storeI32(p + ack::type, r.type);
    storeI32(p + ack::status, r.status);
  });
}

std::size_t encodeRecord(const LandmarkAlert& r, std::span<std::uint8_t> out) {
  return encodeWith(r.code, r.payloadSize, out, [&r](std::uint8_t* p) {
    storeI32(p + alert::landmarkId, r.landmarkId);
    storeI32(p + alert::landmarkType, r.landmarkType);
    storeI32(p + alert::objectId, r.objectId);
    storeI32(p + alert::objectType, r.objectType);
    storeStr(p + alert::x, r.x);
    storeStr(p + alert::y, r.y);
    storeStr(p + alert::z, r.z);
    storeStr(p + alert::velocity, r.velocity);
  });
}

std::size_t encodeCodeOnly(std::int32_t code, std::span<std::uint8_t> out, bool withRequestPayload) {
  const std::size_t payload = withRequestPayload ? RecordSizes.identifyRequestPayload : 0;
  return encodeWith(code, payload, out, [](std::uint8_t*) {});
}

LandmarkAlert makeLandmarkAlert(const DataRecord& landmark, const DataRecord& object) {
  LandmarkAlert a;
  a.landmarkId = landmark.id;
  a.landmarkType = landmark.type;
  a.objectId = object.id;
  a.objectType = object.type;
  a.x = object.x;
  a.y = object.y;
  a.z = object.z;
  a.velocity = object.velocity;
  return a;
}

IdentifyReply makeIdentifyReply(std::string_view channelKey, std::string_view mapName) {
  IdentifyReply r;
  r.channelKey.assign(channelKey);
  r.mapName.assign(mapName.empty() ? std::string_view("NINGUNO") : mapName);
  return r;
}

}  // namespace orvanta
