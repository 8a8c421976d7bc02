/*
 * Checks how lines of the form host#first@second become channel settings and dialog rows, and how
 * edited rows become lines again. The line parser is tested alone, then the functions that filter
 * whole tables for TCP or UDP, then the saving side, which gives either lines or the sign of a
 * reserved port. The tests share no state and can run in any order.
 */
#include "tracking/channel_table.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(ChannelTable, ParsingLines) {
  struct Case {
    const char* line;
    std::optional<ChannelLine> parsed;
  };
  // The host ends at the first "#" and the last value starts after the first "@", so "h#1#2@3@4"
  // splits into h, 1#2 and 3@4. When the "@" comes first, as in "a@b#c", the middle value is
  // empty. The key is the host without its dots, and twenty digits after the "@" are cut to
  // sixteen.
  const Case cases[] = {
      {"127.0.0.1#6666@0", ChannelLine{"127.0.0.1", "127001", "6666", "0"}},
      {"192.168.1.20#4444@5555", ChannelLine{"192.168.1.20", "192168120", "4444", "5555"}},
      {"10.0.0.5#7000", std::nullopt},  // no "@"
      {"no hash here", std::nullopt},
      {"#6666@0", std::nullopt},        // empty key
      {"...#6666@0", std::nullopt},     // only dots
      {"10.0.0.5#7000@", std::nullopt}, // empty second
      {"h#1@12345678901234567890", ChannelLine{"h", "h", "1", "1234567890123456"}},
      {"a@b#c", ChannelLine{"a@b", "a@b", "", "b#c"}},
      {"h#1#2@3@4", ChannelLine{"h", "h", "1#2", "3@4"}},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseChannelLine(c.line), c.parsed) << c.line;
}

TEST(ChannelTable, DefaultLines) {
  EXPECT_EQ(ChannelConfigsFrom({kDefaultTcpLine}, ChannelKind::Tcp),
            (std::vector<ChannelConfig>{{"127.0.0.1", "127001", 6666, 0}}));
  EXPECT_EQ(ChannelConfigsFrom({kDefaultUdpLine}, ChannelKind::Udp),
            (std::vector<ChannelConfig>{{"127.0.0.1", "127001", 4444, 5555}}));
}

// Both kinds drop a first port that is no number, is 0 or is above 65535, as 70000 is. UDP also
// needs a usable second port, so "@0" and "@x" lose their lines. Two hosts may give the same key,
// 12345 here, and both are kept in file order.
TEST(ChannelTable, HandEditedTablesSkipBadLines) {
  const std::vector<std::string> lines = {
      "10.0.0.1#7000@0",  "junk",          "10.0.0.2#port@0", "10.0.0.3#70000@0", "10.0.0.4#0@0",
      "10.0.0.5#7001@x",  "1.23.4.5#9@9",  "12.3.4.5#8@8",    "10.0.0.6#20099@5", "10.0.0.7#5@30099",
  };
  std::vector<std::string> tcpKeys, udpKeys;
  for (const auto& c : ChannelConfigsFrom(lines, ChannelKind::Tcp)) tcpKeys.push_back(c.key);
  for (const auto& c : ChannelConfigsFrom(lines, ChannelKind::Udp)) udpKeys.push_back(c.key);
  // TCP does not use the second value; the reserved ports are UDP's.
  EXPECT_EQ(tcpKeys, (std::vector<std::string>{"10001", "10005", "12345", "12345", "10006", "10007"}));
  EXPECT_EQ(udpKeys, (std::vector<std::string>{"12345", "12345", "10007"}));
}

TEST(ChannelTable, DialogLoadsRows) {
  // TCP rows show "0" whatever the line says, so "@99" survives only for UDP.
  const std::vector<std::string> lines = {"10.0.0.5#7000@0", "10.0.0.6#7001@99", "10.0.0.7#7002", "x"};
  EXPECT_EQ(ChannelRowsFrom(lines, ChannelKind::Tcp),
            (std::vector<ChannelRow>{{"10.0.0.5", "7000", "0"}, {"10.0.0.6", "7001", "0"}}));
  EXPECT_EQ(ChannelRowsFrom(lines, ChannelKind::Udp),
            (std::vector<ChannelRow>{{"10.0.0.5", "7000", "0"}, {"10.0.0.6", "7001", "99"}}));
  std::vector<std::string> many(2000, "1.2.3.4#5@6");
  // Rows beyond the first 1023 are left out.
  EXPECT_EQ(ChannelRowsFrom(many, ChannelKind::Udp).size(), 1023u);
  EXPECT_EQ(ChannelPlaceholderRow(ChannelKind::Tcp)[0], "Host IP");
  EXPECT_EQ(ChannelPlaceholderRow(ChannelKind::Udp), (ChannelRow{"IP", "4444", "5555"}));
}

TEST(ChannelTable, DialogSavesRows) {
  struct Case {
    const char* what;
    ChannelKind kind;
    std::vector<ChannelRow> rows;
    bool reserved;
    std::vector<std::string> lines;
  };
  // A blank cell that its kind needs drops the row, but the UDP check for reserved ports also
  // looks at dropped rows, and one hit leaves no lines at all. Blanks around a host and leading
  // zeros are written as they are.
  const Case cases[] = {
      {"tcp row", ChannelKind::Tcp, {{"10.0.0.5", "7000", ""}}, false, {"10.0.0.5#7000@0"}},
      {"tcp blank rows skipped", ChannelKind::Tcp, {{"", "1", ""}, {"h", " ", ""}, {"a", "2", ""}}, false, {"a#2@0"}},
      {"tcp reserved ports allowed", ChannelKind::Tcp, {{"h", "20099", ""}}, false, {"h#20099@0"}},
      {"udp row", ChannelKind::Udp, {{"10.0.0.5", "4444", "5555"}}, false, {"10.0.0.5#4444@5555"}},
      {"udp needs its remote port", ChannelKind::Udp, {{"h", "1", ""}, {"h", "1", "2"}}, false, {"h#1@2"}},
      {"udp local 20099", ChannelKind::Udp, {{"h", "1", "2"}, {"h", "20099", "5"}}, true, {}},
      {"udp remote 30099 on a blank row", ChannelKind::Udp, {{"", "", "30099"}}, true, {}},
      {"cells as typed", ChannelKind::Udp, {{" h ", "01", "2"}}, false, {" h #01@2"}},
      {"short rows", ChannelKind::Udp, {{"h"}, {}}, false, {}},
  };
  for (const Case& c : cases) {
    const ChannelSave save = ChannelLinesFromRows(c.rows, c.kind);
    EXPECT_EQ(save.reservedPort, c.reserved) << c.what;
    EXPECT_EQ(save.lines, c.lines) << c.what;
  }
  EXPECT_STREQ(kReservedPortsMessage,
               "Ports \"20099\" and \"30099\" are reserved for internal use. Give another values.");
}

}  // namespace
}  // namespace orvanta
