/*
 * Follows the general settings from the file to editable text and back. ReadGeneralValues gives
 * width and height as text beside a settings struct, and CheckGeneralValues turns them into a
 * variant: the struct to save, or a message naming what is wrong. MapTypeForFile picks the map
 * type from a path.
 */
#include "settings/general_settings.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

TEST(GeneralValues, ShowWhatTheFileHolds) {
  test::TempDir dir;
  const std::string cfg = dir.file("orvanta.cfg");
  GeneralValues none = ReadGeneralValues(cfg);
  EXPECT_EQ(none.Width, "800");
  EXPECT_EQ(none.Height, "600");
  EXPECT_EQ(none.Settings.TypeMap, 0);
  EXPECT_EQ(none.Settings, struct_CONFIG_DATA{});

  // Written by hand: junk gives defaults, an empty DEFMAP keeps its type.
  ASSERT_TRUE(writeTextLines(cfg, {"[Orvanta]", "width=abc", "HEIGHT=0x1E0", "DEFMAP=", "TYPEMAP=2",
                                   "NUMDEC=99", "TCP=", "UDP=0", "GPS=1", "\x01\x02junk"}));
  // 0x1E0 is 480, NUMDEC=99 comes back as 3, and the empty TCP reads as true while UDP=0 is a
  // plain false.
  GeneralValues v = ReadGeneralValues(cfg);
  EXPECT_EQ(v.Width, "800");
  EXPECT_EQ(v.Height, "480");
  EXPECT_EQ(v.Settings.DefMap, "");
  EXPECT_EQ(v.Settings.TypeMap, 2);
  EXPECT_EQ(v.Settings.NumDec, 3);
  EXPECT_TRUE(v.Settings.Tcp);
  EXPECT_FALSE(v.Settings.Udp);
  EXPECT_TRUE(v.Settings.Gps);

  // A type no map has empties the start-up map.
  ASSERT_TRUE(writeTextLines(cfg, {"[ORVANTA]", "DEFMAP=/maps/a.dxf", "TYPEMAP=7"}));
  v = ReadGeneralValues(cfg);
  EXPECT_EQ(v.Settings.DefMap, "");
  EXPECT_EQ(v.Settings.TypeMap, 0);
}

TEST(GeneralValues, MapTypeFromTheExtension) {
  // Only the last extension counts, in any case: plan.dxf.bmp is type 2. A file just called dxf
  // has no extension and is type 2 as well.
  struct Case {
    const char* path;
    int32_t type;
  } cases[] = {{"/m/plan.dxf", 1}, {"/m/plan.DXF", 1}, {"/m/plan.Dxf", 1}, {"/m/plan.jpg", 2},
               {"/m/plan.dxf.bmp", 2}, {"/m/dxf", 2}, {"", 2}};
  for (const Case& c : cases) EXPECT_EQ(MapTypeForFile(c.path), c.type) << c.path;
}

TEST(GeneralValues, SizesThatCannotBeSavedSaySo) {
  // Width is checked before height, so two empty texts name the width. 99999 is a number out of
  // range, but 99999999999 does not fit 32 bits and counts as missing, like abc.
  struct Case {
    const char* width;
    const char* height;
    const char* message;  // empty: saved
  } cases[] = {
      {"", "600", "Missing data: width"},
      {"abc", "600", "Missing data: width"},
      {"800", "", "Missing data: height"},
      {"", "", "Missing data: width"},
      {"0", "600", "Data out of range: width (from 32 to 8192 pixels)"},
      {"99999", "600", "Data out of range: width (from 32 to 8192 pixels)"},
      {"800", "10", "Data out of range: height (from 64 to 8192 pixels)"},
      {"99999999999", "600", "Missing data: width"},
      {"1024", "768", ""},
  };
  for (const Case& c : cases) {
    GeneralValues v;
    v.Width = c.width;
    v.Height = c.height;
    const auto checked = CheckGeneralValues(v);
    if (*c.message) {
      ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.width << "x" << c.height;
      EXPECT_EQ(std::get<std::string>(checked), c.message);
    } else {
      ASSERT_TRUE(std::holds_alternative<struct_CONFIG_DATA>(checked));
      EXPECT_EQ(std::get<struct_CONFIG_DATA>(checked).Width, 1024);
      EXPECT_EQ(std::get<struct_CONFIG_DATA>(checked).Height, 768);
    }
  }
  // Width and Height keep their initial texts, which must pass the check, or std::get would throw.
  // TypeMap stays 0, so the map name is dropped, and 9 decimals become 3.
  GeneralValues v;
  v.Settings.DefMap = "kept only with a type.dxf";
  v.Settings.NumDec = 9;
  v.Settings.Silent = true;
  const struct_CONFIG_DATA s = std::get<struct_CONFIG_DATA>(CheckGeneralValues(v));
  EXPECT_EQ(s.DefMap, "");
  EXPECT_EQ(s.NumDec, 3);
  EXPECT_TRUE(s.Silent);
}
