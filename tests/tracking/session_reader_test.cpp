/*
 * Checks how log time stamps become milliseconds and how log lines become entries passed to a
 * callback. The main case builds its text with the log's own writing functions and compares the
 * records that come back. A format changed on one side only therefore fails here.
 */
#include "tracking/session_reader.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "tracking/session_log.h"

using namespace orvanta;

TEST(SessionReader, Stamps) {
  // 1 h is 3600000 ms, 2 min are 120000, 3 s are 3000 and the last field adds 45, which makes
  // 3723045. A stamp of another shape, even one hour digit short, gives -1.
  EXPECT_EQ(StampToMilliseconds("01:02:03:045"), 3723045);
  EXPECT_EQ(StampToMilliseconds("00:40:00:000"), 2400000);
  EXPECT_EQ(StampToMilliseconds("1:02:03:045"), -1);
  EXPECT_EQ(StampToMilliseconds("aa:02:03:045"), -1);
  EXPECT_TRUE(IsStampLine("00:00:10:000"));
  EXPECT_FALSE(IsStampLine("TIME: 00:00"));
}

TEST(SessionReader, EntriesWrittenByTheLogReadBack) {
  DataRecord d;
  d.id = 7;
  d.type = 101;
  d.landmark = true;
  d.description = "car";
  d.x = "1.5";
  d.y = "2";
  d.z = "0";
  d.userText3 = "last";
  PositionRecord p;
  p.id = 7;
  p.type = 101;
  p.x = "3";
  p.y = "4";
  p.z = "0";
  MessageRecord m;
  m.text = "hello";
  MapRecord map;
  map.mapType = 2;
  map.mapName = "plan.bmp";
  std::string text = SessionHeader(LocalDateTime{}) + DataEntry(d, "10.0.0.1", "00:00:01:500") + "junk\r\n" +
                     PositionEntry(p, "10.0.0.1", "00:00:02:000") + MessageEntry(m, "h", "00:00:03:000") +
                     MapEntry(map, "h") + SessionFooter("00:00:04:000", LocalDateTime{});
  std::vector<SessionEntry> seen;
  ReadSessionEntries(splitLines(text), [&](const SessionEntry& e) {
    seen.push_back(e);
    return true;
  });
  // The header, the footer and the junk line yield no entry, so four remain. The map entry is
  // written without a stamp, hence its -1 below.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].kind, SessionEntry::Kind::Data);
  EXPECT_EQ(seen[0].data, d);
  EXPECT_EQ(seen[0].stampMs, 1500);
  EXPECT_EQ(seen[0].host, "10.0.0.1");
  EXPECT_EQ(seen[1].position, p);
  EXPECT_EQ(seen[2].message.text.view(), "hello");
  EXPECT_EQ(seen[2].message.sender.view(), "LOCAL1");
  EXPECT_EQ(seen[3].map, map);
  EXPECT_EQ(seen[3].stampMs, -1);
}

TEST(SessionReader, CutEntriesAreSkipped) {
  std::vector<std::string> lines = {"DATA #h", "00:00:01:000", "x", "101"};  // id is not a number, and cut short
  int count = 0;
  ReadSessionEntries(lines, [&](const SessionEntry&) { return ++count, true; });
  EXPECT_EQ(count, 0);
}
