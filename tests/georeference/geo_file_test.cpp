/*
 * Checks the small text file that stores a map picture's corner coordinates, four lines in the
 * order X0, Y0, X1, Y1. Writing keeps the operator's texts exactly as typed. Reading has two
 * levels: one returns the raw texts, the other turns them into a rectangle and falls back to the
 * picture's pixel size when they don't form one. Tests that touch the disk work in a temporary
 * folder of their own, so they share no state and can run in any order.
 */
#include "georeference/geo_file.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

namespace {
std::string fileBytes(const std::string& path) {
  std::string bytes;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so don't
  // compile in a function that returns a string.
  EXPECT_TRUE(readWholeFile(path, bytes));
  return bytes;
}
}  // namespace

// The name stops at the first dot and the extension starts after the last, so "a.b.jpg" gives
// "a_jpg". Letter case is kept, and without a dot only the underscore is left.
TEST(GeoFile, NameFollowsTheMapFileName) {
  struct Case {
    const char* map;
    const char* geo;
  } cases[] = {
      {"plano.bmp", "/d/plano_bmp.GEO"},
      {"/maps/a.b.jpg", "/d/a_jpg.GEO"},
      {"zone.bmp", "/d/zone_bmp.GEO"},
      {"zone.jpg", "/d/zone_jpg.GEO"},
      {"/maps/Plano.BMP", "/d/Plano_BMP.GEO"},
      {"/maps/nodot", "/d/_.GEO"},
  };
  for (const auto& c : cases) EXPECT_EQ(GeoFileName("/d/", c.map), c.geo) << c.map;
}

TEST(GeoFile, WritesTheTextsAsTypedAndReadsThemBack) {
  test::TempDir dir;
  std::string path = dir.file("plano_bmp.GEO");
  GeoTexts typed{"-12.50", "0", "1000.", "750.125"};
  ASSERT_TRUE(WriteGeoTexts(path, typed));
  EXPECT_EQ(fileBytes(path), "-12.50\r\n0\r\n1000.\r\n750.125\r\n");
  EXPECT_EQ(ReadGeoTexts(path), typed);
  // 640 x 480 is only the fallback size; getting other numbers proves that the file was used.
  EXPECT_EQ(ReadGeoRect(path, 640, 480), (GeoRect{-12.5, 0, 1000, 750.125}));

  // A second accept replaces the whole file.
  ASSERT_TRUE(WriteGeoTexts(path, {"1", "2", "3", "4"}));
  EXPECT_EQ(fileBytes(path), "1\r\n2\r\n3\r\n4\r\n");
}

TEST(GeoFile, MissingLinesReadAsEmptyTexts) {
  test::TempDir dir;
  std::string path = dir.file("three_bmp.GEO");
  ASSERT_TRUE(writeFileAtomic(path, "1\r\n2\r\n3\r\n"));
  auto texts = ReadGeoTexts(path);
  ASSERT_TRUE(texts);
  EXPECT_EQ(*texts, (GeoTexts{"1", "2", "3", ""}));
  // No file gives no value at all, unlike a short file, whose absent lines come back as empty
  // texts.
  EXPECT_FALSE(ReadGeoTexts(dir.file("missing_bmp.GEO")));
}

TEST(GeoFile, LoadFallsBackToPixelsWhenTheFileIsNotUsable) {
  test::TempDir dir;
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file at all
  } cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"three lines", "1\r\n2\r\n3\r\n"},
      {"comma decimal", "1,5\r\n2\r\n3\r\n4\r\n"},
      {"junk after number", "1\r\n2x\r\n3\r\n4\r\n"},
      {"not a number", "nan\r\n0\r\n10\r\n10\r\n"},
      {"overflow", "1e999\r\n0\r\n10\r\n10\r\n"},
      {"x equal", "10\r\n0\r\n10\r\n10\r\n"},
      {"y inverted", "0\r\n10\r\n10\r\n5\r\n"},
      {"binary", "\x01\x02\xff\r\n\0\0"},
  };
  for (const auto& c : cases) {
    std::string path = dir.file(std::string(c.name) + "_bmp.GEO");
    // An empty string still creates a file, so "empty" and "missing" are separate cases.
    if (c.content) {
      ASSERT_TRUE(writeFileAtomic(path, c.content));
    }
    // The fallback is all or nothing: one bad line discards the three good ones too.
    EXPECT_EQ(ReadGeoRect(path, 800, 600), (GeoRect{0, 0, 800, 600})) << c.name;
  }
}

TEST(GeoFile, LoadAcceptsAnyLineEndAndBlanksAroundNumbers) {
  test::TempDir dir;
  std::string path = dir.file("ends_bmp.GEO");
  // One line end of each kind, LF, CR and CRLF, and none after the last number; 4.5e2 reads as
  // 450.
  ASSERT_TRUE(writeFileAtomic(path, " 100.5\n-20\r300 \r\n4.5e2"));
  EXPECT_EQ(ReadGeoRect(path, 1, 1), (GeoRect{100.5, -20, 300, 450}));
}

TEST(GeoFile, CheckRefusesNonNumbersAndCornersInTheWrongOrder) {
  struct Case {
    GeoTexts texts;
    bool valid;
  } cases[] = {
      {{"0", "0", "640", "480"}, true},
      {{"-5.5", "-7", "-5.4", "-6.9"}, true},
      {{"10", "0", "10", "5"}, false},   // X0 = X1
      {{"0", "5", "10", "5"}, false},    // Y0 = Y1
      {{"11", "0", "10", "5"}, false},   // X0 > X1
      {{"", "0", "10", "5"}, false},     // empty field
      {{"-", "0", "10", "5"}, false},    // sign alone
      {{".", "0", "10", "5"}, false},    // point alone
      {{"1.2.3", "0", "10", "5"}, false},
      {{"-1e308", "0", "1e308", "5"}, false},  // width overflows
  };
  for (const auto& c : cases) {
    // In the last case both corners are finite doubles, but their difference, 2e308, is above the
    // largest double, about 1.8e308.
    EXPECT_EQ(CheckGeoTexts(c.texts).has_value(), c.valid) << c.texts[0] << " " << c.texts[1];
  }
}

// Writing doesn't create folders; the failure is reported through the return value.
TEST(GeoFile, WriteIntoAMissingFolderFails) {
  test::TempDir dir;
  EXPECT_FALSE(WriteGeoTexts(dir.file("no/such/folder/x_bmp.GEO"), {"0", "0", "1", "1"}));
}
