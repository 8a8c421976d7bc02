/*
 * Pins down how WrapMessageText breaks a message with CRs: up to 48 characters come back
 * unchanged, longer text gets a CR in front and is broken at blanks, or cut where a run has none.
 */
#include "platform/message_text.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(WrapMessageText, ShortTextsStayWhole) {
  std::string t48(48, 'a');
  EXPECT_EQ(WrapMessageText(t48), t48);
  EXPECT_EQ(WrapMessageText("Map can\xB4t be loaded"), "Map can\xB4t be loaded");
}

TEST(WrapMessageText, BreaksAtTheLastBlankWithin49) {
  // 20 + 1 + 28 is one character too many to stay whole, so the blank gives way to a CR.
  std::string t49 = std::string(20, 'a') + " " + std::string(28, 'b');  // 49 characters
  EXPECT_EQ(WrapMessageText(t49), "\r" + std::string(20, 'a') + "\r" + std::string(28, 'b'));
  // A blank exactly at position 49 ends a full 48-character line.
  std::string t = std::string(48, 'x') + " tail";
  EXPECT_EQ(WrapMessageText(t), "\r" + std::string(48, 'x') + "\rtail");
}

TEST(WrapMessageText, CrGivesAnEmptyLineAfterIt) {
  EXPECT_EQ(WrapMessageText("TYPE value is not valid.\rGive an integer number great or equal to 200."),
            "\rTYPE value is not valid.\r\rGive an integer number great or equal to 200.");
}

TEST(WrapMessageText, LongRunWithoutBlanksIsCutAndKeptWhole) {
  std::string path = "/very/long/path/" + std::string(150, 'p') + "/file.dxf";
  std::string out = WrapMessageText("Requested map not found: " + path);
  std::string joined;
  for (char c : out)
    if (c != '\r') joined += c;
  EXPECT_EQ(joined, "Requested map not found:" + path);  // only the breaking blank is dropped
  size_t start = 0;
  while (start < out.size()) {
    // Each stretch starts at its own CR, so 49 allows that CR and 48 characters; searching from
    // start + 1 steps past it and keeps the loop moving.
    size_t end = out.find('\r', start + 1);
    if (end == std::string::npos) end = out.size();
    EXPECT_LE(end - start, 49u);
    start = end;
  }
}
