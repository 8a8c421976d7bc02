// The binary records exchanged with tracking servers: a 32-bit little-endian
// code followed by a payload whose size the code fixes. Fields are read and
// written byte by byte at fixed offsets, never by laying a struct over
// socket bytes, so the layout does not depend on the compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tracking/short_string.h"

namespace orvanta {

// Message codes.
struct MessageCode {
  static constexpr std::int32_t IdentifyRequest = 700;
  static constexpr std::int32_t CloseNotice = 701;
  static constexpr std::int32_t DataRecord = 702;
  static constexpr std::int32_t MessageRecord = 703;
  static constexpr std::int32_t PositionRecord = 704;
  static constexpr std::int32_t MapRecord = 705;
  static constexpr std::int32_t IdentifyReply = 800;
  static constexpr std::int32_t MessageAck = 801;
  static constexpr std::int32_t ObjectAck = 802;
  static constexpr std::int32_t LandmarkAlert = 803;
};

// Every record received or built is held in one of these, zero-filled first.
inline constexpr std::size_t kRecordBufferSize = 4096;
using RecordBuffer = std::array<std::uint8_t, kRecordBufferSize>;

inline constexpr std::size_t kCodeSize = 4;

// Payload sizes of what arrives and total lengths of what is sent.
struct RecordSizeTable {
  std::size_t identifyRequestPayload = 4;
  std::size_t messagePayload = 273;
  std::size_t positionPayload = 80;
  std::size_t dataPayload = 748;
  std::size_t mapPayload = 280;
  std::size_t identifyReplyLength = 277;
  std::size_t messageAckLength = 4;
  std::size_t objectAckLength = 16;
  std::size_t landmarkAlertLength = 88;
};
inline constexpr RecordSizeTable RecordSizes{};

// Payload size of a code the control processes (700, 702 to 705), or -1 for
// any other code, 701 included.
constexpr int payloadSizeForCode(std::int32_t code) {
  switch (code) {
    case MessageCode::IdentifyRequest: return static_cast<int>(RecordSizes.identifyRequestPayload);
    case MessageCode::DataRecord: return static_cast<int>(RecordSizes.dataPayload);
    case MessageCode::MessageRecord: return static_cast<int>(RecordSizes.messagePayload);
    case MessageCode::PositionRecord: return static_cast<int>(RecordSizes.positionPayload);
    case MessageCode::MapRecord: return static_cast<int>(RecordSizes.mapPayload);
    default: return -1;
  }
}

// Largest record the control receives: code + DataRecord.
inline constexpr std::size_t kLargestReceivedRecord = kCodeSize + 748;

// 702: everything known about one tracked object. Also the data block of a
// scene object, the unit of the session log and of the object file.
struct DataRecord {
  static constexpr std::int32_t code = MessageCode::DataRecord;
  static constexpr std::size_t payloadSize = 748;

  std::int32_t id = 0;
  std::int32_t type = 0;
  std::int32_t status = 0;
  bool landmark = false;
  std::int32_t distance = 0;
  ShortString<64> description;
  ShortString<128> map;
  ShortString<16> x;
  ShortString<16> y;
  ShortString<16> z;
  ShortString<16> velocity;
  std::int32_t userInt1 = 0;
  std::int32_t userInt2 = 0;
  std::int32_t userInt3 = 0;
  ShortString<64> userText1;
  ShortString<128> userText2;
  ShortString<255> userText3;

  friend bool operator==(const DataRecord&, const DataRecord&) = default;
};

// 704: a new position of a known object.
struct PositionRecord {
  static constexpr std::int32_t code = MessageCode::PositionRecord;
  static constexpr std::size_t payloadSize = 80;

  std::int32_t id = 0;
  std::int32_t type = 0;
  std::int32_t status = 0;
  ShortString<16> x;
  ShortString<16> y;
  ShortString<16> z;
  ShortString<16> velocity;

  friend bool operator==(const PositionRecord&, const PositionRecord&) = default;
};

// 703: a text message for the messages center.
struct MessageRecord {
  static constexpr std::int32_t code = MessageCode::MessageRecord;
  static constexpr std::size_t payloadSize = 273;

  ShortString<16> sender;
  ShortString<255> text;

  friend bool operator==(const MessageRecord&, const MessageRecord&) = default;
};

// 705: show another map. The 20 leading payload bytes are not interpreted
// (zero when built here).
struct MapRecord {
  static constexpr std::int32_t code = MessageCode::MapRecord;
  static constexpr std::size_t payloadSize = 280;

  std::int32_t mapType = 0;  // 1 vector drawing, 2 raster image
  ShortString<255> mapName;

  friend bool operator==(const MapRecord&, const MapRecord&) = default;
};

// 800: the control's channel key and the map on show.
struct IdentifyReply {
  static constexpr std::int32_t code = MessageCode::IdentifyReply;
  static constexpr std::size_t payloadSize = 273;

  ShortString<16> channelKey;
  ShortString<255> mapName;

  friend bool operator==(const IdentifyReply&, const IdentifyReply&) = default;
};

// 802: the first 12 payload bytes of the acknowledged record.
struct ObjectAck {
  static constexpr std::int32_t code = MessageCode::ObjectAck;
  static constexpr std::size_t payloadSize = 12;

  std::int32_t id = 0;
  std::int32_t type = 0;
  std::int32_t status = 0;

  friend bool operator==(const ObjectAck&, const ObjectAck&) = default;
};

// 803: an object came within a server landmark's distance.
struct LandmarkAlert {
  static constexpr std::int32_t code = MessageCode::LandmarkAlert;
  static constexpr std::size_t payloadSize = 84;

  std::int32_t landmarkId = 0;
  std::int32_t landmarkType = 0;
  std::int32_t objectId = 0;
  std::int32_t objectType = 0;
  ShortString<16> x;
  ShortString<16> y;
  ShortString<16> z;
  ShortString<16> velocity;

  friend bool operator==(const LandmarkAlert&, const LandmarkAlert&) = default;
};

// Decoding takes the payload (the bytes after the code). A shorter span
// reads its missing bytes as zero, as a short datagram does; bytes beyond the
// payload size are ignored. A length byte larger than its field is clamped
// to the field, so nothing is read past a field.
DataRecord decodeDataRecord(std::span<const std::uint8_t> payload);
PositionRecord decodePositionRecord(std::span<const std::uint8_t> payload);
MessageRecord decodeMessageRecord(std::span<const std::uint8_t> payload);
MapRecord decodeMapRecord(std::span<const std::uint8_t> payload);
IdentifyReply decodeIdentifyReply(std::span<const std::uint8_t> payload);
ObjectAck decodeObjectAck(std::span<const std::uint8_t> payload);
LandmarkAlert decodeLandmarkAlert(std::span<const std::uint8_t> payload);

// The code at the start of a record; missing bytes read as zero.
std::int32_t readRecordCode(std::span<const std::uint8_t> record);

// Encoding writes code + payload from out[0], zeroing padding and the unused
// tail of every string field, and returns the record's total length (payload
// + 4). Returns 0 and writes nothing when `out` is too small.
std::size_t encodeRecord(const DataRecord& record, std::span<std::uint8_t> out);
std::size_t encodeRecord(const PositionRecord& record, std::span<std::uint8_t> out);
std::size_t encodeRecord(const MessageRecord& record, std::span<std::uint8_t> out);
std::size_t encodeRecord(const MapRecord& record, std::span<std::uint8_t> out);
std::size_t encodeRecord(const IdentifyReply& record, std::span<std::uint8_t> out);
std::size_t encodeRecord(const ObjectAck& record, std::span<std::uint8_t> out);
std::size_t encodeRecord(const LandmarkAlert& record, std::span<std::uint8_t> out);

// A record that is only its code: MessageAck (801), CloseNotice (701), or an
// IdentifyRequest (700) with its 4 uninterpreted payload bytes zero when
// `withRequestPayload` is set (8 bytes, as TCP expects).
std::size_t encodeCodeOnly(std::int32_t code, std::span<std::uint8_t> out, bool withRequestPayload = false);

// Reply builders.
inline ObjectAck objectAckFor(const DataRecord& r) { return {r.id, r.type, r.status}; }
inline ObjectAck objectAckFor(const PositionRecord& r) { return {r.id, r.type, r.status}; }

// L's id and type, O's id, type and position texts (of a DataRecord or
// what an object keeps of one).
template <class Landmark, class Object>
LandmarkAlert makeLandmarkAlert(const Landmark& landmark, const Object& object) {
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

// Channel key cut to 16 characters; the map name cut to 255, or "NINGUNO"
// when it is empty.
IdentifyReply makeIdentifyReply(std::string_view channelKey, std::string_view mapName);

}  // namespace orvanta
