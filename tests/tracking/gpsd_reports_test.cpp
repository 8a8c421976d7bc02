// gpsd's reports as records: the JSON lines gpsd writes (protocol 3, as
// its documentation gives them) in, data and position records out.
#include "tracking/gpsd_reports.h"

#include <gtest/gtest.h>

#include "tracking/wire_records.h"

namespace orvanta {
namespace {

// The reader remembers receivers, vessels and troubles from line to line, so the order of calls
// within a test matters. Googletest builds a new fixture for each test, which starts that memory
// afresh.
class GpsdReportsTest : public ::testing::Test {
 protected:
  GpsdReports reports{101, AisTypeTable()};
  BuiltRecords out;

  // The records one line makes.
  std::vector<ReceivedRecord> take(const std::string& line) {
    // Emptied first, so that the result holds this line's records alone.
    out.Clear();
    reports.TakeLine(line, out);
    return out.Records();
  }
  // The "scaled":false field goes with the raw integers that position() writes; a report in
  // degrees would need other numbers.
  static std::string ais(int type, long mmsi, const std::string& fields) {
    return R"({"class":"AIS","device":"udp://127.0.0.1:10110","type":)" + std::to_string(type) +
           R"(,"repeat":0,"mmsi":)" + std::to_string(mmsi) + R"(,"scaled":false,)" + fields + "}";
  }
  // A degree is 60 minutes of 10000 units, so lon and lat are degrees times 600000. Speed is in
  // tenths of a knot, which makes the default 10 knots.
  static std::string position(long lon, long lat, int speed = 100) {
    return R"("status":0,"turn":0,"speed":)" + std::to_string(speed) + R"(,"accuracy":true,"lon":)" +
           std::to_string(lon) + R"(,"lat":)" + std::to_string(lat) +
           R"(,"course":900,"heading":90,"second":30,"maneuver":0,"raim":false,"radio":0)";
  }
};

TEST_F(GpsdReportsTest, AReceiversFixIsOneObjectThatMoves) {
  const std::string fix =
      R"({"class":"TPV","device":"/dev/ttyUSB0","mode":3,"time":"2026-12-18T10:00:00.000Z","lat":40.4167754,)"
      R"("lon":-3.7037902,"altHAE":700.0,"altMSL":650.5,"speed":10.0,"track":90.0})";
  auto records = take(fix);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].code, MessageCode::DataRecord);
  const DataRecord first = decodeDataRecord(records[0].payload);
  EXPECT_EQ(first.type, 101);
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(first.description.str(), "GPS /dev/ttyUSB0");
  EXPECT_EQ(first.map.str(), "ALL");
  EXPECT_EQ(first.x.str(), "-3.7037902");
  EXPECT_EQ(first.y.str(), "40.4167754");
  // The height comes from altMSL, not from the 700.0 of altHAE.
  EXPECT_EQ(first.z.str(), "650.5");
  // 10 metres a second times 3.6 is 36.0.
  EXPECT_EQ(first.velocity.str(), "36.0");  // km/h

  // The same line again: the device is known by now, so it earns the shorter position record under
  // the same id.
  records = take(fix);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, MessageCode::PositionRecord);
  EXPECT_EQ(decodePositionRecord(records[0].payload).id, 1);

  // No fix yet, and reports that say nothing of a place.
  EXPECT_TRUE(take(R"({"class":"TPV","device":"/dev/ttyUSB0","mode":1})").empty());
  EXPECT_TRUE(take(R"({"class":"SKY","device":"/dev/ttyUSB0","satellites":[]})").empty());
  // A second receiver is an object of its own.
  records = take(R"({"class":"TPV","device":"/dev/ttyACM0","mode":2,"lat":1.5,"lon":2.5})");
  ASSERT_EQ(records.size(), 1u);
  // Receivers are numbered in the order they are first heard, so the new device takes 2 while the
  // first keeps 1.
  EXPECT_EQ(decodeDataRecord(records[0].payload).id, 2);
}

TEST_F(GpsdReportsTest, VesselsAreKeyedByMmsiAndNamedByTheirStaticData) {
  // 1/10000 minute: 3.7° west, 40.4° north.
  auto records = take(ais(1, 224123456, position(-2220000, 24240000)));
  ASSERT_EQ(records.size(), 1u);
  // Unlike a receiver, a vessel takes its MMSI as its id, and until a name arrives its description
  // is made from that number too. The type 109 comes from a table that has read no file.
  DataRecord vessel = decodeDataRecord(records[0].payload);
  EXPECT_EQ(vessel.id, 224123456);
  EXPECT_EQ(vessel.type, 109);
  EXPECT_EQ(vessel.description.str(), "MMSI 224123456");
  EXPECT_EQ(vessel.x.str(), "-3.7000000");
  EXPECT_EQ(vessel.y.str(), "40.4000000");
  // 10 knots times 1.852 is 18.52, written with one decimal.
  EXPECT_EQ(vessel.velocity.str(), "18.5");  // 10 knots

  // Static data: the name goes out at once, at the vessel's last place.
  records = take(ais(5, 224123456, R"("imo":0,"ais_version":0,"callsign":"EA1234","shipname":"SANTA MARIA@@@@","shiptype":70)"));
  ASSERT_EQ(records.size(), 1u);
  vessel = decodeDataRecord(records[0].payload);
  // The "@" signs that pad an AIS name are removed from its end.
  EXPECT_EQ(vessel.description.str(), "SANTA MARIA");
  EXPECT_EQ(vessel.y.str(), "40.4000000");
  records = take(ais(1, 224123456, position(-2220600, 24240000)));
  ASSERT_EQ(records.size(), 1u);
  // The name has already gone out in a full record, so this move needs only its position.
  EXPECT_EQ(records[0].code, MessageCode::PositionRecord);

  // A vessel heard by name first takes the type the table gives its ship type.
  AisTypeTable table;
  const std::string file = ::testing::TempDir() + "/aistypes.cfg";
  {
    // Written in binary mode so that the line ends stay "\r\n" on any platform. The last line is
    // no valid entry, and Read must still succeed and keep the range above it.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("DEFAULT=109\r\n70-79=105 ; cargo as a lorry\r\nnonsense\r\n", f);
    std::fclose(f);
  }
  ASSERT_TRUE(table.Read(file));
  // A second reader is needed because the fixture's was built with a table that had read nothing.
  GpsdReports typed(101, table);
  out.Clear();
  typed.TakeLine(ais(5, 224000001, R"("shipname":"CARGO ONE","shiptype":71)"), out);
  EXPECT_EQ(out.Count(), 0u) << "no position yet";
  out.Clear();
  typed.TakeLine(ais(18, 224000001, R"("reserved":0,"speed":1023,"accuracy":false,"lon":600000,"lat":600000,"course":3600,"heading":511,"second":60,"regional":0,"cs":true,"display":false,"dsc":false,"band":false,"msg22":false,"raim":false,"radio":0)"), out);
  ASSERT_EQ(out.Count(), 1u);
  const DataRecord cargo = decodeDataRecord(out.Records()[0].payload);
  // Ship type 71, kept from the earlier static report, falls in 70-79 and so gives 105 instead of
  // the default 109.
  EXPECT_EQ(cargo.type, 105);
  EXPECT_EQ(cargo.description.str(), "CARGO ONE");
  // The raw speed 1023 means that no speed is known; taken as a number it would be 102.3 knots.
  EXPECT_EQ(cargo.velocity.str(), "0.0") << "speed not available";
}

TEST_F(GpsdReportsTest, BadReportsAreNamedOnceAndCounted) {
  // Each line should raise the count of its kind by one and make no record. The "long" line passes
  // kMaxLine by its padding of blanks alone.
  struct Case {
    std::string line, kind;
  } cases[] = {
      {ais(1, 0, position(600000, 600000)), "mmsi"},
      {ais(1, 224000002, position(108600000, 600000)), "position"},  // 181°: not available
      {ais(1, 224000003, position(600000, 54600000)), "position"},   // 91°
      {R"({"class":"VERSION","release":"9.0","rev":"9.0","proto_major":9,"proto_minor":1})", "version"},
      {R"({"class":"TPV","device":"x","mode":3,"lat":40.1,)", "unreadable"},  // cut short
      {"{\"class\":\"TPV\"," + std::string(GpsdReports::kMaxLine, ' ') + "}", "long"},
      {R"({"class":"ERROR","message":"unrecognized request"})", "error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + ": " + c.line.substr(0, 60));
    // Read anew for each case, as "position" comes twice and its count is already 1 the second
    // time.
    const std::uint64_t before = reports.Troubles(c.kind);
    EXPECT_TRUE(take(c.line).empty());
    EXPECT_EQ(reports.Troubles(c.kind), before + 1);
  }
  const std::vector<std::string> notices = reports.TakeNotices();
  // Seven bad lines make six notices, because the two positions share a kind.
  EXPECT_EQ(notices.size(), 6u) << "each kind once";
  // The same lines once more: their kinds have been reported, so taking the notices must not make
  // them new again.
  for (const Case& c : cases) take(c.line);
  EXPECT_TRUE(reports.TakeNotices().empty());
  EXPECT_EQ(reports.VesselCount(), 0u) << "nothing is kept of vessels without a place";
  // A sound report after all that still comes through.
  EXPECT_EQ(take(ais(1, 224000004, position(600000, 600000))).size(), 1u);
}

}  // namespace
}  // namespace orvanta
