/*
 * Tests cutting received bytes into records, each a four-byte little-endian code followed by a
 * payload whose size depends on the code. A datagram is cut by cutDatagram on its own: missing
 * bytes read as zero and surplus bytes are ignored. A StreamCutter instead keeps an unfinished
 * record between calls to feed and hands it to the callback once it is complete. The stream tests
 * compare what feedReads collects with recordsOf, which cuts the same bytes in one piece, so the
 * way a stream is split must not change the result.
 */
#include "tracking/record_cutter.h"

#include <gtest/gtest.h>

#include "support/crash_inputs.h"
#include "support/records.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orvanta {
namespace {

using test::Bytes;
using test::encoded;

// Holds its own copy of the payload, since feedReads frees the buffer of a read before the next
// one. The defaulted comparison covers both code and payload, so whole lists can be compared.
struct Seen {
  std::int32_t code;
  Bytes payload;
  bool operator==(const Seen&) const = default;
};

Bytes codeBytes(std::int32_t code) { return test::codeOnly(code); }
using test::concat;

DataRecord data(int id) {
  DataRecord r;
  r.id = id;
  r.type = 101;
  r.status = 1;
  r.description = "car " + std::to_string(id);
  r.x = "10.5";
  r.y = "20";
  r.z = "0";
  return r;
}

PositionRecord position(int id) {
  PositionRecord r;
  r.id = id;
  r.type = 101;
  r.x = std::to_string(id * 3);
  r.y = "7";
  r.z = "0";
  return r;
}

// A stream holding one record of every code the control processes.
Bytes mixedStream() {
  MessageRecord m;
  m.sender = "server";
  m.text = "text";
  MapRecord map;
  map.mapType = 1;
  map.mapName = "b.dxf";
  Bytes identify = {0xBC, 0x02, 0, 0, 1, 2, 3, 4};  // 700 and 4 bytes of anything
  // The data records 1 and 3 stand at both ends of the group, so a fault in the middle of the
  // stream shows in the last one.
  return concat({identify, encoded(data(1)), encoded(m), encoded(position(2)), encoded(map), encoded(data(3))});
}

// Records as the stream would be cut if it arrived whole.
std::vector<Seen> recordsOf(const Bytes& stream) {
  std::vector<Seen> out;
  std::size_t pos = 0;
  while (pos + 4 <= stream.size()) {
    const std::int32_t code = readRecordCode(std::span(stream).subspan(pos));
    const int size = payloadSizeForCode(code);
    // The negative size of an unknown code must be tested first: added to the unsigned pos it
    // would wrap around. An incomplete record at the end is left out, not padded.
    if (size < 0 || pos + 4 + size > stream.size()) break;
    out.push_back({code, Bytes(stream.begin() + pos + 4, stream.begin() + pos + 4 + size)});
    pos += 4 + size;
  }
  return out;
}

// Feeds each read from a buffer of exactly its size, so sanitizers catch a
// read past it.
std::vector<Seen> feedReads(StreamCutter& cutter, const Bytes& stream, const std::vector<std::size_t>& cuts) {
  std::vector<Seen> seen;
  std::size_t start = 0;
  // Cuts are offsets into the stream, not lengths, and must rise and stay within it, because end -
  // start is unsigned. With cuts {10, 30} on 50 bytes the reads have 10, 20 and 20 bytes. A cut at
  // 0 or at the end gives an empty read.
  std::vector<std::size_t> ends = cuts;
  ends.push_back(stream.size());
  for (std::size_t end : ends) {
    const std::size_t n = end - start;
    auto read = std::make_unique<std::uint8_t[]>(n == 0 ? 1 : n);
    if (n > 0) std::memcpy(read.get(), stream.data() + start, n);
    // Returning true tells the cutter to go on; false would make it drop the rest of the read. The
    // cutter belongs to the caller, so bytes held at the end are still there for a second call.
    cutter.feed(std::span<const std::uint8_t>(read.get(), n), [&](const ReceivedRecord& r) {
      seen.push_back({r.code, Bytes(r.payload.begin(), r.payload.end())});
      return true;
    });
    EXPECT_LE(cutter.heldBytes(), kLargestReceivedRecord);
    start = end;
  }
  return seen;
}

TEST(DatagramCutting, OneRecordPerDatagram) {
  const Bytes pos = encoded(position(5));
  const Bytes longer = concat({pos, Bytes(100, 0xEE)});
  struct Case {
    const char* what;
    Bytes datagram;
    bool processed;
    std::int32_t code;
  };
  // A datagram of code 700 alone is processed, although a stream would wait for four payload
  // bytes. In the last case BE 02 00 lacks its top byte, which reads as zero and gives 0x02BE =
  // 702.
  const Case cases[] = {
      {"empty", {}, false, 0},
      {"position", pos, true, 704},
      {"trailing bytes ignored", longer, true, 704},
      {"identify request, code only", codeBytes(700), true, 700},
      {"close notice is not processed", codeBytes(701), false, 0},
      {"reply code", codeBytes(802), false, 0},
      {"unknown code", codeBytes(12345), false, 0},
      {"three bytes", {0xBE, 0x02, 0x00}, true, 702},
  };
  for (const Case& c : cases) {
    RecordBuffer buffer;
    // Bytes left from earlier use stand in the buffer, as they would when one buffer serves many
    // datagrams.
    buffer.fill(0x55);
    ReceivedRecord r;
    ASSERT_EQ(cutDatagram(c.datagram, buffer, r), c.processed) << c.what;
    if (!c.processed) continue;
    EXPECT_EQ(r.code, c.code) << c.what;
    // The payload has the full size for its code even when the datagram was shorter or longer.
    EXPECT_EQ(r.payload.size(), static_cast<std::size_t>(payloadSizeForCode(c.code))) << c.what;
  }
  RecordBuffer buffer;
  ReceivedRecord r;
  ASSERT_TRUE(cutDatagram(longer, buffer, r));
  EXPECT_EQ(decodePositionRecord(r.payload), position(5));
}

// A datagram of the code 702 alone is an object with id 0, type 0 and empty
// strings, even when the buffer held other bytes before.
TEST(DatagramCutting, MissingBytesReadAsZero) {
  RecordBuffer buffer;
  buffer.fill(0xFF);
  ReceivedRecord r;
  ASSERT_TRUE(cutDatagram(codeBytes(702), buffer, r));
  EXPECT_EQ(decodeDataRecord(r.payload), DataRecord{});
}

TEST(DatagramCutting, EveryPrefixOfEveryRecord) {
  for (const Seen& whole : recordsOf(mixedStream())) {
    // The first four bytes are placeholders that the code overwrites on the next line.
    Bytes full = concat({Bytes{0, 0, 0, 0}, whole.payload});
    std::memcpy(full.data(), &whole.code, 4);  // little-endian host in tests
    for (std::size_t n = 1; n < full.size(); ++n) {
      auto datagram = std::make_unique<std::uint8_t[]>(n);
      std::memcpy(datagram.get(), full.data(), n);
      RecordBuffer buffer;
      buffer.fill(0x99);
      ReceivedRecord r;
      const bool processed = cutDatagram(std::span<const std::uint8_t>(datagram.get(), n), buffer, r);
      // Two bytes can already name a known code: BE 02 reads as 702, while BE alone reads as 190.
      // Whether such a stump is processed is left open here, but if it is, the payload must be all
      // zeros.
      if (n < 4) {
        // The missing high bytes of the code read as zero, like the payload.
        if (processed) {
          EXPECT_EQ(r.code, readRecordCode(std::span(full).first(n)));
          EXPECT_EQ(Bytes(r.payload.begin(), r.payload.end()), Bytes(r.payload.size(), 0));
        }
        continue;
      }
      ASSERT_TRUE(processed) << whole.code << " prefix " << n;
      Bytes expected(whole.payload.size(), 0);
      // The part received is n - 4 bytes; the rest must be zero and not the 0x99 the buffer held.
      // At n = 4 nothing is copied.
      std::memcpy(expected.data(), whole.payload.data(), n - 4);
      EXPECT_EQ(Bytes(r.payload.begin(), r.payload.end()), expected) << whole.code << " prefix " << n;
    }
  }
}

TEST(StreamCutting, WholeStreamInOneRead) {
  const Bytes stream = mixedStream();
  StreamCutter cutter;
  const auto seen = feedReads(cutter, stream, {});
  // The fixed count matters because recordsOf stops quietly at a code it does not know, and two
  // equally short lists would compare equal.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen, recordsOf(stream));
  EXPECT_EQ(seen[1].code, 702);
  EXPECT_EQ(decodeDataRecord(seen[1].payload), data(1));
  EXPECT_EQ(decodeDataRecord(seen[5].payload), data(3));
  EXPECT_EQ(cutter.heldBytes(), 0u);
}

// The mended fault: a record split over two reads, at any byte, is
// processed once, and so is everything around it.
TEST(StreamCutting, SplitAnywhereIsProcessedOnce) {
  const Bytes stream = mixedStream();
  const auto expected = recordsOf(stream);
  // Both ends are included, so an empty read before and after the whole stream is tried as well.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    StreamCutter cutter;
    ASSERT_EQ(feedReads(cutter, stream, {cut}), expected) << "cut at " << cut;
    EXPECT_EQ(cutter.heldBytes(), 0u);
  }
}

TEST(StreamCutting, ByteByByteAndUnevenReads) {
  const Bytes stream = mixedStream();
  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
  StreamCutter cutter;
  EXPECT_EQ(feedReads(cutter, stream, everyByte), recordsOf(stream));

  std::mt19937 rng(1234);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::size_t> cuts;
    // Steps run from 1 to 900 bytes, so a read may hold a small part of a record or more than a
    // whole 752-byte data record.
    for (std::size_t at = rng() % 300; at < stream.size(); at += 1 + rng() % 900) cuts.push_back(at);
    StreamCutter fresh;
    EXPECT_EQ(feedReads(fresh, stream, cuts), recordsOf(stream)) << "round " << round;
  }
}

TEST(StreamCutting, DataRecordAndTheStartOfTheNext) {
  const Bytes stream = concat({encoded(data(1)), encoded(data(2))});
  StreamCutter cutter;
  // A data record takes 752 bytes with its code, so this read carries the first one and 100 bytes
  // of the second. The next read brings the other 652.
  std::vector<Seen> seen = feedReads(cutter, Bytes(stream.begin(), stream.begin() + 752 + 100), {});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(cutter.heldBytes(), 100u);
  seen = feedReads(cutter, Bytes(stream.begin() + 752 + 100, stream.end()), {});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(decodeDataRecord(seen[0].payload), data(2));
}

// Each shorter prefix of every record is held, never handed out, and the
// remaining bytes complete it.
TEST(StreamCutting, EveryPrefixIsHeldUntilComplete) {
  for (const Seen& whole : recordsOf(mixedStream())) {
    Bytes full = concat({Bytes{0, 0, 0, 0}, whole.payload});
    std::memcpy(full.data(), &whole.code, 4);
    // At n below 4 not even the code is complete, and the cutter must wait without judging it. The
    // held count has to match n to the byte.
    for (std::size_t n = 0; n < full.size(); ++n) {
      StreamCutter cutter;
      const auto first = feedReads(cutter, Bytes(full.begin(), full.begin() + n), {});
      EXPECT_TRUE(first.empty()) << whole.code << " prefix " << n;
      EXPECT_EQ(cutter.heldBytes(), n);
      const auto rest = feedReads(cutter, Bytes(full.begin() + n, full.end()), {});
      ASSERT_EQ(rest.size(), 1u) << whole.code << " prefix " << n;
      EXPECT_EQ(rest[0], whole);
    }
  }
}

// Unlike a datagram, a stream cannot tell a missing payload from one still on its way, so the code
// alone is held. The four bytes may have any value.
TEST(StreamCutting, IdentifyRequestNeedsItsFourPayloadBytes) {
  StreamCutter cutter;
  EXPECT_TRUE(feedReads(cutter, codeBytes(700), {}).empty());
  const auto seen = feedReads(cutter, Bytes{9, 9, 9, 9}, {});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, 700);
}

TEST(StreamCutting, UnknownCodeDiscardsTheReadAndWhatIsHeld) {
  const Bytes good = encoded(position(1));
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<std::size_t> cuts;
    std::size_t records;
  };
  // A position record takes 84 bytes with its code. In the third case the first read ends at 84 +
  // 4 + 84 = 172: one record comes out, code 999 drops the second, and the next read delivers the
  // third, which makes 2. In the last case the held C0 02 is completed by 77 77 to an unknown
  // code; the record behind it in that read is lost and the one in the following read is kept.
  const Case cases[] = {
      {"unknown code drops the rest of its read", concat({good, codeBytes(999), good}), {}, 1},
      {"close notice is unknown here", concat({codeBytes(701), good}), {}, 0},
      {"next read starts afresh", concat({good, codeBytes(999), good, good}), {84 + 4 + 84}, 2},
      {"unknown code split over reads", concat({codeBytes(999), good, good}), {2, 4 + 84}, 1},
      {"garbage after a held partial code", concat({good, Bytes{0xC0, 0x02}, Bytes{0x77, 0x77}, good, good}),
       {84 + 2, 84 + 4 + 84},
       2},
  };
  for (const Case& c : cases) {
    StreamCutter cutter;
    EXPECT_EQ(feedReads(cutter, c.stream, c.cuts).size(), c.records) << c.what;
  }
}

TEST(StreamCutting, FailedRecordDiscardsTheRestOfTheRead) {
  const Bytes stream = concat({encoded(position(1)), encoded(position(2)), encoded(position(3))});
  StreamCutter cutter;
  int calls = 0;
  // The callback fails on its second call, so the third record is neither offered nor held.
  cutter.feed(stream, [&](const ReceivedRecord&) { return ++calls != 2; });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(cutter.heldBytes(), 0u);
  // A held record that fails ends its read too.
  cutter.feed(std::span(stream).first(50), [&](const ReceivedRecord&) { return true; });
  // The 50 bytes held and the next 34 complete the first record, whose callback fails because 3 is
  // not above 100. The two whole records behind it are dropped, so calls stays at 3.
  cutter.feed(std::span(stream).subspan(50), [&](const ReceivedRecord&) { return ++calls > 100; });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(cutter.heldBytes(), 0u);
}

// Arbitrary bytes never hand out a short payload nor hold more than one
// record.
TEST(StreamCutting, RandomBytesStayBounded) {
  std::mt19937 rng(99);
  // One cutter serves all rounds, so what a round leaves behind meets the random bytes of the
  // next.
  StreamCutter cutter;
  const std::int32_t codes[] = {700, 702, 703, 704, 705};
  for (int round = 0; round < 2000; ++round) {
    Bytes read(rng() % 1500);
    for (auto& b : read) b = static_cast<std::uint8_t>(rng());
    // About half of the reads that are long enough begin with a known code, since random bytes
    // would seldom form one. It counts as a code when the cutter stands at a record boundary;
    // otherwise it falls into the record being held.
    if (read.size() >= 4 && rng() % 2) std::memcpy(read.data(), &codes[rng() % 5], 4);
    cutter.feed(read, [&](const ReceivedRecord& r) {
      EXPECT_EQ(r.payload.size(), static_cast<std::size_t>(payloadSizeForCode(r.code)));
      return true;
    });
    ASSERT_LE(cutter.heldBytes(), kLargestReceivedRecord);
  }
  cutter.reset();
  EXPECT_EQ(cutter.heldBytes(), 0u);
}

// Every input the record-cutter fuzzer ever found failing, cut as a datagram
// and as a stream read byte by byte.
TEST(RecordCutter, ReplaysEveryInputThatOnceFailed) {
  for (const std::filesystem::path& path : test::CrashInputs("records")) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RecordBuffer buffer{};
    ReceivedRecord record;
    // The datagram pass takes at most the first 4096 bytes, while the stream pass below goes
    // through the whole input.
    cutDatagram(std::span<const std::uint8_t>(bytes).first(std::min<size_t>(bytes.size(), 4096)), buffer, record);
    StreamCutter cutter;
    for (size_t at = 0; at < bytes.size(); ++at)
      cutter.feed(std::span<const std::uint8_t>(bytes).subspan(at, 1), [](const ReceivedRecord&) { return true; });
    SUCCEED() << path;
  }
}

}  // namespace
}  // namespace orvanta
