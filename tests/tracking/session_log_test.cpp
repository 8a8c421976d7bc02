/*
 * Tests the session log, a text file with a header, one entry per received record and a footer.
 * The free functions that build stamps, file names and entry texts are checked first, without
 * touching the disk. SessionLogWriter then runs them in order: Begin creates the file and starts a
 * clock, the Log calls append stamped entries, and End writes the footer. Hold and Release bracket
 * a batch whose entries are to reach the file together.
 */
#include "tracking/session_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/files.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

// A stopwatch the test moves by hand.
struct FakeClock final : SessionClock {
  // The clock does not own the counter; the test's variable must outlive the writer that uses it.
  explicit FakeClock(std::int64_t* now) : now_(now) {}
  // Starting sets the test's own variable back to 0, so a test has to move the time after Begin,
  // not before.
  void Start() override { *now_ = 0; }
  std::int64_t ElapsedMicroseconds() override { return *now_; }
  std::int64_t* now_;
};

const LocalDateTime kDay{2024, 3, 15, 9, 5, 7};

TEST(SessionLog, Stamps) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "00:00:00:000"},
      {999, "00:00:00:000"},
      {3723045600LL, "01:02:03:045"},  // 1 h 2 min 3.0456 s
      {40LL * 60000000 + 123456, "00:40:00:123"},
      {2LL * 3600000000LL + 1000, "02:00:00:001"},
      {100LL * 3600000000LL, "100:00:00:000"},  // hours are not wrapped
      {-5, "00:00:00:000"},
  };
  // Microseconds are cut to milliseconds, not rounded: 3.0456 s gives 03:045. A negative time
  // counts as zero.
  for (auto [us, text] : cases) EXPECT_EQ(SessionStamp(us), text) << us;
}

TEST(SessionLog, FileNames) {
  std::set<std::string> present;
  auto exists = [&](const std::string& p) { return present.count(p) > 0; };
  EXPECT_EQ(SessionFileNameFor("/d/", kDay, exists), "/d/20240315_1.REC");
  present = {"/d/20240315_1.REC", "/d/20240315_2.REC"};
  EXPECT_EQ(SessionFileNameFor("/d/", kDay, exists), "/d/20240315_3.REC");
  // The lowest free number is taken, not the one after the highest, so a gap at 1 is filled
  // although 2 exists.
  present = {"/d/20240315_2.REC"};
  EXPECT_EQ(SessionFileNameFor("/d/", kDay, exists), "/d/20240315_1.REC");
  EXPECT_EQ(SessionFileNameFor("/d/", {2025, 12, 1, 0, 0, 0}, exists), "/d/20251201_1.REC");
}

TEST(SessionLog, EntryTexts) {
  DataRecord d;
  d.id = 7;
  d.type = 100;
  d.status = 2;
  d.landmark = false;  // type 100 counts as a landmark, but the byte is logged
  d.distance = 30;
  d.description = "Gate";
  d.map = "city.dxf";
  d.x = "1.5";
  d.y = "2";
  d.z = "0";
  d.velocity = "";
  d.userInt1 = 1;
  d.userInt2 = 2;
  d.userInt3 = -3;
  d.userText1 = "a";
  d.userText3 = "c";
  // The entry has 19 lines: tag with sender address, stamp and 17 fields. Empty fields such as the
  // velocity keep their line, since a reader can tell the fields apart by position alone. The map
  // has a line here, between description and X.
  EXPECT_EQ(DataEntry(d, "10.0.0.1", "00:00:01:000"),
            "DATA #10.0.0.1\r\n00:00:01:000\r\n7\r\n100\r\n2\r\n0\r\n30\r\nGate\r\ncity.dxf\r\n1.5\r\n2\r\n0\r\n\r\n"
            "1\r\n2\r\n-3\r\na\r\n\r\nc\r\n");

  PositionRecord p;
  p.id = 9;
  p.type = 101;
  p.status = 1;
  p.x = "3";
  p.y = "4";
  p.z = "5";
  p.velocity = "60";
  EXPECT_EQ(PositionEntry(p, "h", "s"), "POSITION #h\r\ns\r\n9\r\n101\r\n1\r\n3\r\n4\r\n5\r\n60\r\n");

  MessageRecord m;
  m.sender = "not logged";
  m.text = "line one\r\nline two\nend\r";
  // CR and LF each become one blank, so the CRLF leaves two and the final CR leaves one. The entry
  // thus stays at three lines whatever the text holds.
  EXPECT_EQ(MessageEntry(m, "h", "s"), "MSG #h\r\ns\r\nline one  line two end \r\n");

  MapRecord map;
  map.mapType = 2;
  map.mapName = "harbour.jpg";
  // A map entry is the one kind without a stamp.
  EXPECT_EQ(MapEntry(map, "h"), "MAP #h\r\n2\r\nharbour.jpg\r\n");

  EXPECT_EQ(SessionHeader(kDay), "ORVANTA BEGIN SESSION: 15/03/2024  09:05:07\r\n\r\n");
  EXPECT_EQ(SessionFooter("00:00:02:000", kDay),
            "\r\nTIME: 00:00:02:000\r\n\r\nORVANTA END SESSION:   15/03/2024  09:05:07\r\n");
}

TEST(SessionLog, EmptySession) {
  test::TempDir dir;
  std::int64_t now = 0;
  SessionLogWriter log([&] { return std::make_unique<FakeClock>(&now); });
  ASSERT_TRUE(log.Begin(dir.path(), kDay));
  EXPECT_TRUE(log.Active());
  EXPECT_EQ(log.FileName(), dir.file("20240315_1.REC"));
  // 1,500,000 microseconds appear in the footer as 00:00:01:500.
  now = 1500000;
  log.End({2024, 3, 15, 9, 5, 9});
  EXPECT_FALSE(log.Active());
  EXPECT_EQ(log.FileName(), dir.file("20240315_1.REC"));  // kept after the end
  std::string text;
  ASSERT_TRUE(readWholeFile(log.FileName(), text));
  EXPECT_EQ(text,
            "ORVANTA BEGIN SESSION: 15/03/2024  09:05:07\r\n\r\n"
            "\r\nTIME: 00:00:01:500\r\n\r\nORVANTA END SESSION:   15/03/2024  09:05:09\r\n");
  log.End(kDay);  // nothing more once ended
  ASSERT_TRUE(readWholeFile(log.FileName(), text));
  // The header has two line ends and the footer four; a second footer would have made it ten.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

// Entries are on disk as soon as they are logged: a crash right after
// loses nothing.
TEST(SessionLog, EntriesReachTheFileAtOnce) {
  test::TempDir dir;
  std::int64_t now = 0;
  SessionLogWriter log([&] { return std::make_unique<FakeClock>(&now); });
  ASSERT_TRUE(log.Begin(dir.path(), kDay));
  // This is 2,400,007,000 microseconds, more than a signed 32-bit integer can hold, so the time
  // must stay 64 bits wide all the way to the stamp.
  now = 2400000000LL + 7000;  // 40 minutes
  PositionRecord p;
  p.id = 1;
  p.type = 101;
  ASSERT_TRUE(log.LogPosition(p, "127.0.0.1"));
  std::string text;
  ASSERT_TRUE(readWholeFile(log.FileName(), text));
  EXPECT_NE(text.find("POSITION #127.0.0.1\r\n00:40:00:007\r\n1\r\n101\r\n"), std::string::npos);
  MapRecord map;
  map.mapType = 1;
  ASSERT_TRUE(log.LogMap(map, "127.0.0.1"));
  ASSERT_TRUE(log.LogData(DataRecord{}, "127.0.0.1"));
  ASSERT_TRUE(log.LogMessage(MessageRecord{}, "127.0.0.1"));
  ASSERT_TRUE(readWholeFile(log.FileName(), text));
  // In order: header 2, position 9, map 3, data 19 and message 3. The session has not ended, so
  // there is no footer to count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 9 + 3 + 19 + 3);
}

// A batch's entries are held and reach the file together when the
// outermost hold is released; the end of the session writes what is held.
TEST(SessionLog, HeldEntriesReachTheFileTogether) {
  test::TempDir dir;
  std::int64_t now = 0;
  SessionLogWriter log([&] { return std::make_unique<FakeClock>(&now); });
  ASSERT_TRUE(log.Begin(dir.path(), kDay));
  std::string header;
  // Begin has already written the header, and this copy of it is what the file must still equal
  // while entries are held.
  ASSERT_TRUE(readWholeFile(log.FileName(), header));
  auto fileText = [&] {
    std::string text;
    EXPECT_TRUE(readWholeFile(log.FileName(), text));
    return text;
  };
  PositionRecord p;
  p.type = 101;
  log.Hold();
  p.id = 1;
  ASSERT_TRUE(log.LogPosition(p, "h"));
  log.Hold();
  p.id = 2;
  ASSERT_TRUE(log.LogPosition(p, "h"));
  // Holds nest. The inner release succeeds but writes nothing, because the outer one is still
  // open.
  EXPECT_TRUE(log.Release());
  EXPECT_EQ(fileText(), header) << "still held by the outer batch";
  EXPECT_TRUE(log.Release());
  const std::string both = fileText();
  EXPECT_NE(both.find("\r\n1\r\n101\r\n"), std::string::npos);
  // The held entries keep the order in which they were logged.
  EXPECT_LT(both.find("\r\n1\r\n101\r\n"), both.find("\r\n2\r\n101\r\n"));

  log.Hold();
  p.id = 3;
  ASSERT_TRUE(log.LogPosition(p, "h"));
  // Ending with a hold still open must write the held entry ahead of the footer. The release that
  // comes late finds nothing to do and still reports success.
  log.End(kDay);
  const std::string ended = fileText();
  EXPECT_LT(ended.find("\r\n3\r\n101\r\n"), ended.find("ORVANTA END SESSION"));
  EXPECT_TRUE(log.Release());  // nothing left to write
  EXPECT_EQ(fileText(), ended);
}

TEST(SessionLog, SessionsOfOneDayAndAReusedName) {
  test::TempDir dir;
  SessionLogWriter first, second, third;
  ASSERT_TRUE(first.Begin(dir.path(), kDay));
  // A second Begin on an active log reports success and keeps the file, as the name checked below
  // shows.
  EXPECT_TRUE(first.Begin(dir.path(), kDay));  // already active: unchanged
  ASSERT_TRUE(second.Begin(dir.path(), kDay));
  EXPECT_EQ(first.FileName(), dir.file("20240315_1.REC"));
  EXPECT_EQ(second.FileName(), dir.file("20240315_2.REC"));
  first.End(kDay);
  // Once the first file is gone its number is free, so the third session gets 1 again while 2 is
  // still in use.
  ASSERT_TRUE(removeFile(first.FileName()));
  ASSERT_TRUE(third.Begin(dir.path(), kDay));
  EXPECT_EQ(third.FileName(), dir.file("20240315_1.REC"));
}

TEST(SessionLog, NoFolderNoSession) {
  SessionLogWriter log;
  EXPECT_FALSE(log.Begin("/nonexistent-orvanta-folder/", kDay));
  EXPECT_FALSE(log.Active());
  // Without a session the entry is refused with false, so a caller can see that nothing was
  // logged.
  EXPECT_FALSE(log.LogPosition(PositionRecord{}, "h"));
}

}  // namespace
}  // namespace orvanta
