/*
 * Checks the byte layout of the tracking records by encoding samples, reading the bytes at fixed
 * offsets and decoding them back. A record starts with a four-byte little-endian code; the record
 * decoders take only the payload after it, so the tests skip four bytes first. Strings lie in
 * fixed-size fields behind a length byte, which keeps later offsets the same whatever the text.
 * Encoding refuses a buffer that is too small, while decoding reads missing bytes as zero and
 * clamps lengths to the field.
 */
#include "tracking/wire_records.h"

#include <gtest/gtest.h>

#include "support/records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace orvanta {
namespace {

using test::Bytes;
using test::encoded;

std::int32_t i32At(const Bytes& b, std::size_t offset) {
  // The top byte is widened to unsigned before the shift, since a promoted int could overflow into
  // its sign bit. The bytes FD FF FF FF come out as -3.
  std::uint32_t v = b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) | (std::uint32_t(b[offset + 3]) << 24);
  return static_cast<std::int32_t>(v);
}

// A string field as it lies in the record: length byte and its text.
std::string strAt(const Bytes& b, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(&b[offset + 1]), b[offset]);
}

// Several values sit at an edge: a negative status, the largest int32, a byte above 0x7F in the
// description, and userText2 and userText3 filling their 128 and 255 characters.
DataRecord sampleData() {
  DataRecord r;
  r.id = 7;
  r.type = 101;
  r.status = -3;
  r.landmark = true;
  r.distance = 250;
  r.description = "Ambulance \xE9 7";
  r.map = "city.dxf";
  r.x = "1234.5";
  r.y = "-98.25";
  r.z = "0";
  r.velocity = "55 km/h";
  r.userInt1 = 1;
  r.userInt2 = -2;
  r.userInt3 = 0x7fffffff;
  r.userText1 = "u1";
  r.userText2 = std::string(128, 'b');
  r.userText3 = std::string(255, 'c');
  return r;
}

PositionRecord samplePosition() {
  PositionRecord r;
  r.id = 42;
  r.type = 104;
  r.status = 2;
  r.x = "100.5";
  r.y = "200.25";
  r.z = "1";
  r.velocity = "fast";
  return r;
}

TEST(WireRecords, SizesTable) {
  EXPECT_EQ(RecordSizes.identifyRequestPayload, 4u);
  // A 17-byte sender field and a 256-byte text field, each counting its length byte.
  EXPECT_EQ(RecordSizes.messagePayload, 273u);
  EXPECT_EQ(RecordSizes.positionPayload, 80u);
  EXPECT_EQ(RecordSizes.dataPayload, 748u);
  EXPECT_EQ(RecordSizes.mapPayload, 280u);
  EXPECT_EQ(RecordSizes.identifyReplyLength, 277u);
  EXPECT_EQ(RecordSizes.messageAckLength, 4u);
  EXPECT_EQ(RecordSizes.objectAckLength, 16u);
  // Code, four int32 values and four 17-byte strings: 4 + 16 + 68. Sizes named Length include the
  // code, those named Payload don't.
  EXPECT_EQ(RecordSizes.landmarkAlertLength, 88u);
  const std::pair<std::int32_t, int> codes[] = {{700, 4},  {701, -1}, {702, 748}, {703, 273}, {704, 80},
                                               {705, 280}, {800, -1}, {801, -1},  {0, -1},    {-702, -1}};
  for (auto [code, size] : codes) EXPECT_EQ(payloadSizeForCode(code), size) << code;
}

TEST(WireRecords, DataRecordBytesAtTheirOffsets) {
  const Bytes b = encoded(sampleData());
  ASSERT_EQ(b.size(), 752u);
  const std::size_t p = 4;  // payload offsets count from here
  EXPECT_EQ(i32At(b, 0), 702);
  EXPECT_EQ(i32At(b, p + 0), 7);
  EXPECT_EQ(i32At(b, p + 4), 101);
  EXPECT_EQ(i32At(b, p + 8), -3);
  EXPECT_EQ(b[p + 12], 1);
  // Three zero filler bytes after the one-byte flag bring the next int32 to a multiple of four.
  EXPECT_EQ(b[p + 13] | b[p + 14] | b[p + 15], 0);
  EXPECT_EQ(i32At(b, p + 16), 250);
  EXPECT_EQ(strAt(b, p + 20), "Ambulance \xE9 7");
  EXPECT_EQ(strAt(b, p + 85), "city.dxf");
  EXPECT_EQ(strAt(b, p + 214), "1234.5");
  EXPECT_EQ(strAt(b, p + 231), "-98.25");
  EXPECT_EQ(strAt(b, p + 248), "0");
  EXPECT_EQ(strAt(b, p + 265), "55 km/h");
  EXPECT_EQ(b[p + 282] | b[p + 283], 0);
  EXPECT_EQ(i32At(b, p + 284), 1);
  EXPECT_EQ(i32At(b, p + 288), -2);
  EXPECT_EQ(i32At(b, p + 292), 0x7fffffff);
  EXPECT_EQ(strAt(b, p + 296), "u1");
  EXPECT_EQ(strAt(b, p + 361), std::string(128, 'b'));
  EXPECT_EQ(strAt(b, p + 490), std::string(255, 'c'));
  // userText3 ends at 490 + 256 = 746, and two zero bytes round the payload up to 748.
  EXPECT_EQ(b[p + 746] | b[p + 747], 0);
  // Unused string tails are zero in records the control builds.
  EXPECT_EQ(b[p + 85 + 1 + 8], 0);
  EXPECT_EQ(decodeDataRecord(std::span(b).subspan(4)), sampleData());
}

TEST(WireRecords, PositionRecordBytesAtTheirOffsets) {
  const Bytes b = encoded(samplePosition());
  ASSERT_EQ(b.size(), 84u);
  EXPECT_EQ(i32At(b, 0), 704);
  EXPECT_EQ(i32At(b, 4), 42);
  EXPECT_EQ(i32At(b, 8), 104);
  EXPECT_EQ(i32At(b, 12), 2);
  // Each string field takes one length byte and 16 characters, so the four start 17 bytes apart,
  // at 12, 29, 46 and 63.
  EXPECT_EQ(strAt(b, 4 + 12), "100.5");
  EXPECT_EQ(strAt(b, 4 + 29), "200.25");
  EXPECT_EQ(strAt(b, 4 + 46), "1");
  EXPECT_EQ(strAt(b, 4 + 63), "fast");
  EXPECT_EQ(decodePositionRecord(std::span(b).subspan(4)), samplePosition());
}

TEST(WireRecords, MessageMapAndReplies) {
  MessageRecord m;
  m.sender = "10.0.0.1";
  m.text = "hello";
  Bytes b = encoded(m);
  ASSERT_EQ(b.size(), 277u);
  EXPECT_EQ(i32At(b, 0), 703);
  EXPECT_EQ(strAt(b, 4), "10.0.0.1");
  EXPECT_EQ(strAt(b, 4 + 17), "hello");
  EXPECT_EQ(decodeMessageRecord(std::span(b).subspan(4)), m);

  MapRecord map;
  map.mapType = 2;
  map.mapName = "/maps/harbour.jpg";
  b = encoded(map);
  ASSERT_EQ(b.size(), 284u);
  EXPECT_EQ(i32At(b, 0), 705);
  // The 20 bytes before mapType carry nothing from the record and go out as zero.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(b[4 + i], 0);
  EXPECT_EQ(i32At(b, 4 + 20), 2);
  EXPECT_EQ(strAt(b, 4 + 24), "/maps/harbour.jpg");
  EXPECT_EQ(decodeMapRecord(std::span(b).subspan(4)), map);

  b = encoded(makeIdentifyReply("192168120", ""));
  ASSERT_EQ(b.size(), 277u);
  EXPECT_EQ(i32At(b, 0), 800);
  EXPECT_EQ(strAt(b, 4), "192168120");
  EXPECT_EQ(strAt(b, 4 + 17), "NINGUNO");
  // Overlong arguments are cut to their fields, 20 characters to 16 and 300 to 255.
  b = encoded(makeIdentifyReply("12345678901234567890", std::string(300, 'm')));
  EXPECT_EQ(strAt(b, 4), "1234567890123456");
  EXPECT_EQ(strAt(b, 4 + 17), std::string(255, 'm'));

  b = encoded(objectAckFor(sampleData()));
  ASSERT_EQ(b.size(), 16u);
  EXPECT_EQ(i32At(b, 0), 802);
  // The ack repeats the first 12 payload bytes of what it acknowledges.
  const Bytes data = encoded(sampleData());
  EXPECT_TRUE(std::equal(b.begin() + 4, b.end(), data.begin() + 4));
  EXPECT_EQ(decodeObjectAck(std::span(b).subspan(4)), (ObjectAck{7, 101, -3}));

  // The second record is built on the spot. The alert takes id and type from both records, but
  // coordinates and velocity from the second: 1, 2, 3 and v, not 1234.5.
  const LandmarkAlert alert = makeLandmarkAlert(sampleData(), [] {
    DataRecord o;
    o.id = 9;
    o.type = 107;
    o.x = "1";
    o.y = "2";
    o.z = "3";
    o.velocity = "v";
    return o;
  }());
  b = encoded(alert);
  ASSERT_EQ(b.size(), 88u);
  EXPECT_EQ(i32At(b, 0), 803);
  EXPECT_EQ(i32At(b, 4), 7);
  EXPECT_EQ(i32At(b, 8), 101);
  EXPECT_EQ(i32At(b, 12), 9);
  EXPECT_EQ(i32At(b, 16), 107);
  EXPECT_EQ(strAt(b, 4 + 16), "1");
  EXPECT_EQ(strAt(b, 4 + 33), "2");
  EXPECT_EQ(strAt(b, 4 + 50), "3");
  EXPECT_EQ(strAt(b, 4 + 67), "v");
  EXPECT_EQ(decodeLandmarkAlert(std::span(b).subspan(4)), alert);
}

TEST(WireRecords, CodeOnlyRecords) {
  RecordBuffer buffer;
  // The non-zero filler shows that a request's four payload bytes are really written as zero and
  // not just left over.
  buffer.fill(0xAA);
  const std::pair<std::int32_t, bool> cases[] = {{801, false}, {701, false}, {700, true}};
  for (auto [code, request] : cases) {
    const std::size_t n = encodeCodeOnly(code, buffer, request);
    ASSERT_EQ(n, request ? 8u : 4u);
    EXPECT_EQ(readRecordCode(std::span(buffer).first(n)), code);
    if (request) {
      EXPECT_EQ(buffer[4] | buffer[5] | buffer[6] | buffer[7], 0);
    }
  }
}

TEST(WireRecords, EncodingRefusesATooSmallBuffer) {
  std::uint8_t small[100] = {};
  EXPECT_EQ(encodeRecord(sampleData(), small), 0u);
  // A position record needs 4 + 80 bytes, so 83 give 0 and 84 succeed: the limit is exact.
  EXPECT_EQ(encodeRecord(samplePosition(), std::span(small).first(83)), 0u);
  EXPECT_EQ(encodeRecord(samplePosition(), std::span(small).first(84)), 84u);
}

TEST(WireRecords, StringsAreCutToTheirField) {
  PositionRecord r;
  r.x = "12345678901234567890";
  EXPECT_EQ(r.x.view(), "1234567890123456");
  DataRecord d;
  d.description = std::string(80, 'd');
  EXPECT_EQ(d.description.size(), 64u);
}

// Length bytes larger than the field, garbage in the unused tail and no
// terminators anywhere: decoding stops at each field's capacity.
TEST(WireRecords, OversizedLengthBytesAreClamped) {
  // As a length byte, 0xFF claims 255 characters, which exceeds the fields of 64, 128 and 16 but
  // just fits userText3. Four of them read as the int32 -1, and a flag byte of 255 counts as true
  // although encoding writes 1.
  Bytes payload(748, 0xFF);
  const DataRecord r = decodeDataRecord(payload);
  EXPECT_EQ(r.id, -1);
  EXPECT_TRUE(r.landmark);
  EXPECT_EQ(r.description.size(), 64u);
  EXPECT_EQ(r.map.size(), 128u);
  EXPECT_EQ(r.x.size(), 16u);
  EXPECT_EQ(r.velocity.size(), 16u);
  EXPECT_EQ(r.userText3.size(), 255u);
  EXPECT_EQ(r.x.view(), std::string(16, '\xFF'));

  Bytes pos(80, 0x7F);
  const PositionRecord p = decodePositionRecord(pos);
  EXPECT_EQ(p.x.size(), 16u);
  EXPECT_EQ(p.velocity.view(), std::string(16, '\x7F'));

  Bytes msg(273, 0xC8);
  EXPECT_EQ(decodeMessageRecord(msg).sender.size(), 16u);
  EXPECT_EQ(decodeMessageRecord(msg).text.size(), 200u);  // 0xC8 fits the field
}

// Every shorter prefix of a valid payload decodes as the zero-filled full
// payload would (a short datagram's missing bytes read as zero). The prefix
// lives in a buffer of exactly its size, so a read past it trips the
// sanitizers.
template <class Record, class Decode>
void checkEveryPrefix(const Record& record, Decode decode) {
  // The code is dropped because the decoders expect the payload alone. The full payload must
  // decode to the record first, or comparing prefixes would prove little.
  const Bytes full = encoded(record);
  const Bytes payload(full.begin() + 4, full.end());
  EXPECT_EQ(decode(std::span<const std::uint8_t>(payload)), record);
  for (std::size_t n = 0; n < payload.size(); ++n) {
    // An empty prefix still gets a one-byte block, while its span has length zero.
    auto prefix = std::make_unique<std::uint8_t[]>(n == 0 ? 1 : n);
    std::memcpy(prefix.get(), payload.data(), n);
    // The expected value comes from the same decoder run on a full-size, zero-filled copy, so no
    // record type needs its own table.
    Bytes padded(payload.size(), 0);
    std::memcpy(padded.data(), payload.data(), n);
    EXPECT_EQ(decode(std::span<const std::uint8_t>(prefix.get(), n)), decode(std::span<const std::uint8_t>(padded)))
        << "prefix of " << n << " bytes";
  }
}

TEST(WireRecords, EveryPrefixDecodesAsZeroFilled) {
  checkEveryPrefix(sampleData(), decodeDataRecord);
  checkEveryPrefix(samplePosition(), decodePositionRecord);
  MessageRecord m;
  m.sender = "sender";
  m.text = std::string(255, 't');
  checkEveryPrefix(m, decodeMessageRecord);
  MapRecord map;
  map.mapType = 1;
  map.mapName = "a.dxf";
  checkEveryPrefix(map, decodeMapRecord);
  checkEveryPrefix(makeIdentifyReply("LOCAL1", "x.dxf"), decodeIdentifyReply);
  checkEveryPrefix(ObjectAck{1, 2, 3}, decodeObjectAck);
  checkEveryPrefix(makeLandmarkAlert(sampleData(), sampleData()), decodeLandmarkAlert);

  // A prefix cut inside a string keeps its length byte and reads the
  // missing characters as zero.
  const Bytes full = encoded(samplePosition());
  // This keeps 12 bytes of integers, the length byte 5 and the first two characters of 100.5. The
  // expected text needs its explicit length, as a string_view made from the literal alone would
  // stop at the first zero.
  const PositionRecord cut = decodePositionRecord(std::span(full).subspan(4, 12 + 3));
  EXPECT_EQ(cut.x.view(), std::string_view("10\0\0\0", 5));
  // 704 is 0x2C0: no bytes read as 0, one byte as 0xC0 or 192, and two or three already as 704.
  for (std::size_t n = 0; n < 4; ++n) EXPECT_EQ(readRecordCode(std::span(full).first(n)), 704 & ((1 << (8 * n)) - 1));
}

}  // namespace
}  // namespace orvanta
