/*
 * Checks the helpers that turn a user's landmark into a record: picking its identifier, formatting
 * its coordinates, filling in the record and naming its picture. The identifier search sees
 * existing names only through a callback, so a plain set can stand in for the object list.
 */
#include "tracking/user_landmark.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvanta;

namespace {
std::int32_t firstFree(const std::set<std::string, std::less<>>& names) {
  // The transparent comparator lets count take the string_view without building a std::string.
  return FirstFreeLandmarkId([&](std::string_view name) { return names.count(name) > 0; });
}
}  // namespace

TEST(UserLandmark, TheSmallestFreeIdentifierFrom1001) {
  EXPECT_EQ(firstFree({}), 1001);
  EXPECT_EQ(firstFree({"OBJZEL_100_e1001", "OBJZEL_100_e1002"}), 1003);
  EXPECT_EQ(firstFree({"OBJZEL_100_e1002"}), 1001);
  // Other types, replayed and deleted objects do not take a landmark's identifier.
  EXPECT_EQ(firstFree({"OBJZEL_101_e1001", "OBJREPRO_100_e1001", "OBJDELETED__1001"}), 1001);
  std::set<std::string, std::less<>> all;
  // This takes 98,999 names, so the search has to go on past five digits.
  for (int id = 1001; id <= 99999; ++id) all.insert("OBJZEL_100_e" + std::to_string(id));
  EXPECT_EQ(firstFree(all), 100000);
}

TEST(UserLandmark, CoordinateTextsInFixedFormat) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {123.456, 0, "123"},
      {123.456, 2, "123.46"},
      {-0.5, 3, "-0.500"},
      {1234567.891, 3, "1234567.900"},           // 8 significant digits, then the decimals
      {-1234567.125, 18, "-1234567.1000000"},    // cut to 16 characters
      {0.000123456789, 18, "0.00012345679000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LandmarkCoordinateText(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    // With 18 decimals, -1234567.125 would run to 27 characters; a record's coordinate field holds
    // 16.
    EXPECT_LE(LandmarkCoordinateText(c.value, c.decimals).size(), 16u);
  }
}

TEST(UserLandmark, PlacementCompletesTheRecord) {
  DataRecord r;
  r.type = 100;
  r.description = "depot";
  r.x = r.y = r.z = r.velocity = "0";
  // The 200-character map name is cut to the field's 128, and z, velocity and description keep
  // what was set before the call.
  CompleteLandmarkRecord(r, 1003, std::string(200, 'm'), 512.25, -40.126, 2);
  EXPECT_EQ(r.id, 1003);
  EXPECT_EQ(r.map.view(), std::string(128, 'm'));
  EXPECT_EQ(r.x.view(), "512.25");
  EXPECT_EQ(r.y.view(), "-40.13");
  EXPECT_EQ(r.z.view(), "0");
  EXPECT_EQ(r.velocity.view(), "0");
  EXPECT_EQ(r.description.view(), "depot");
}

TEST(UserLandmark, OwnPictureAndWhenToCopyIt) {
  const std::string own = OwnPictureFile("/data/", 100, 1001);
  EXPECT_EQ(own, "/data/TYPE_100_e1001.BMP");
  EXPECT_FALSE(PictureNeedsCopy("ZEL_DEFAULT", own));
  // A path that differs only in letter case counts as the same file, so no copy is needed.
  EXPECT_FALSE(PictureNeedsCopy("/data/type_100_E1001.bmp", own));
  EXPECT_TRUE(PictureNeedsCopy("/pictures/depot.bmp", own));
  EXPECT_TRUE(PictureNeedsCopy("/data/TYPE_100_e1002.BMP", own));
}
