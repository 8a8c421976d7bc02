/*
 * Turns the texts of a landmark form into a DataRecord and checks each field. LandmarkRecordFrom
 * needs a distance and gives an empty optional without one; other entries may stay empty and take
 * defaults. Texts are put on one line and cut to the size of their field before they are stored.
 */
#include "tracking/landmark_record.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(LandmarkRecord, OnlyTheDistanceGivesTheDefaults) {
  LandmarkEntries e;
  e.distance = "250";
  const std::optional<DataRecord> r = LandmarkRecordFrom(e);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, 0);
  EXPECT_EQ(r->type, 100);
  EXPECT_EQ(r->status, 0);
  EXPECT_TRUE(r->landmark);
  EXPECT_EQ(r->distance, 250);
  EXPECT_EQ(r->description.view(), "USER LANDMARK");
  EXPECT_EQ(r->x.view(), "0");
  EXPECT_EQ(r->y.view(), "0");
  EXPECT_EQ(r->z.view(), "0");
  EXPECT_EQ(r->velocity.view(), "0");
  EXPECT_EQ(r->userInt1, 0);
  EXPECT_EQ(r->userInt2, 0);
  EXPECT_EQ(r->userInt3, 0);
  EXPECT_TRUE(r->userText1.empty());
  EXPECT_TRUE(r->userText2.empty());
  EXPECT_TRUE(r->userText3.empty());
  EXPECT_TRUE(r->map.empty());
}

TEST(LandmarkRecord, EveryFieldFromItsEdit) {
  LandmarkEntries e;
  e.description = "School gate";
  e.distance = "75";
  e.status = "3";
  e.user1 = "11";
  e.user2 = "22";
  e.user3 = "999999999";
  e.user4 = "four";
  e.user5 = "five";
  e.user6Lines = {"AB", "CD"};
  const DataRecord r = *LandmarkRecordFrom(e);
  EXPECT_EQ(r.description.view(), "School gate");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.userInt1, 11);
  EXPECT_EQ(r.userInt2, 22);
  EXPECT_EQ(r.userInt3, 999999999);
  EXPECT_EQ(r.userText1.view(), "four");
  EXPECT_EQ(r.userText2.view(), "five");
  EXPECT_EQ(r.userText3.view(), "ABCD");
}

TEST(LandmarkRecord, NoDistanceNoRecord) {
  // The last of these is a number, but it does not fit in 32 bits, and it is refused, not clamped.
  for (const char* distance : {"", "   ", "abc", "99999999999"}) {
    LandmarkEntries e;
    e.distance = distance;
    EXPECT_FALSE(LandmarkRecordFrom(e)) << distance;
  }
  EXPECT_EQ(std::string(kMissingDistanceMessage), "Missing value: overtaking \"distance\" to landmark.");
}

TEST(LandmarkRecord, HostileTextsStayOneLineAndFitTheirFields) {
  LandmarkEntries e;
  e.distance = "1";
  // The zero byte is added as a char because a plain literal would end there. Each control
  // character becomes one blank, so "\r\n" in the next texts leaves two.
  e.description = std::string("a\rb\nc") + '\0' + "d";
  e.user4 = std::string(1000, 'x');
  e.user5 = "line\r\nbreak";
  e.user6Lines = {std::string(200, 'p'), std::string(200, 'q'), std::string("z\0z", 3)};
  const DataRecord r = *LandmarkRecordFrom(e);
  EXPECT_EQ(r.description.view(), "a b c d");
  EXPECT_EQ(r.userText1.view(), std::string(64, 'x'));
  EXPECT_EQ(r.userText2.view(), "line  break");
  // The lines are joined without separators and cut at 255 characters: 200 of p leave room for 55
  // of q, and the third line is lost.
  EXPECT_EQ(r.userText3.view(), std::string(200, 'p') + std::string(55, 'q'));
  // A description of blanks and control characters is no description.
  e.description = std::string(" \r\n\t") + '\0';
  EXPECT_EQ(LandmarkRecordFrom(e)->description.view(), "USER LANDMARK");
  // Outer blanks are kept when there is other text; only a wholly blank description falls back to
  // the default.
  EXPECT_EQ(LandmarkDescription("  depot "), "  depot ");
}
