/*
 * Checks the text lines ObjectDataLines builds from one record and a map name, first for a
 * landmark and then for an ordinary object with a 64-character description and a 16-character X.
 */
#include "tracking/object_data_lines.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(ObjectDataLines, LandmarkAndOrdinaryObjects) {
  DataRecord d;
  d.id = 1001;
  d.type = 100;
  d.status = 2;
  d.landmark = true;
  d.distance = 50;
  d.description = "Gate";
  d.x = "12.5";
  d.y = "-3";
  d.z = "0";
  d.velocity = "0";
  d.userInt1 = 7;
  d.userText1 = "u1";
  d.userText3 = std::string(255, 'w');
  std::vector<std::string> lines = ObjectDataLines(d, "ALL");
  std::vector<std::string> expected = {
      "Orvanta Object Data", "", "DESCRIPTION: Gate", "LANDMARK:    YES", "   Distance: 50", "",
      "MAP:    ALL", "TYPE:   100", "ID:     1001", "STATUS: 2", "", "POSITION DATA:",
      "   X =        12.5", "   Y =        -3", "   Z =        0", "   Velocity = 0", "", "USER DATA:",
      "   7", "   0", "   0", "   u1", "   ", "   " + std::string(255, 'w')};
  EXPECT_EQ(lines, expected);

  d.landmark = false;
  d.description = std::string(64, 'd');
  d.x = std::string(16, '9');
  lines = ObjectDataLines(d, "ALL");
  // The lines below move up by one: the X value stands at index 12 for the landmark and at index
  // 11 here.
  ASSERT_EQ(lines.size(), expected.size() - 1);  // no distance line
  EXPECT_EQ(lines[3], "LANDMARK:    NO");
  // The label "DESCRIPTION: " takes 13 characters, and 13 + 64 = 77.
  EXPECT_EQ(lines[2].size(), 77u);
  EXPECT_EQ(lines[11], "   X =        " + std::string(16, '9'));  // 30 characters exactly
}
