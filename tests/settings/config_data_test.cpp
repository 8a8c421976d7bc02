/*
 * Runs the settings through real files in a temporary folder: ReadSettings on missing, partly
 * wrong and binary files, then SaveSettings and WriteBkColor, each followed by a fresh read. The
 * background colour has a writer of its own, so a full round trip needs both calls. A last test
 * checks that TZELCounter counts from StartCount.
 */
#include "settings/config_data.h"

#include <gtest/gtest.h>

#include "base/zel_counter.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "support/temp_dir.h"

using namespace orvanta;

TEST(ReadSettings, MissingFileGivesDefaults) {
  test::TempDir dir;
  const struct_CONFIG_DATA c = ReadSettings(dir.file("orvanta.cfg"));
  // Comparing whole structs catches a wrong default in members that are not named below, too.
  EXPECT_EQ(c, struct_CONFIG_DATA{});
  EXPECT_EQ(c.Width, 800);
  EXPECT_EQ(c.Height, 600);
  EXPECT_EQ(c.BkColor, 0xFFFFFF);
  EXPECT_FALSE(c.HasStartupMap());
  EXPECT_TRUE(c.FillClosed && c.ChangeMap && c.LoadMap && c.SesionLog && c.Tcp && c.Udp);
  EXPECT_FALSE(c.Silent || c.Rs232 || c.Func || c.Gps);
}

TEST(ReadSettings, ValuesAndTheirFallbacks) {
  test::TempDir dir;
  std::string cfg = dir.file("orvanta.cfg");
  // Section and key names match in either case. WIDTH=abc falls back to 800, height=0x400 is
  // hexadecimal for 1024, and both TCP=2 and the empty UDP read as true.
  ASSERT_TRUE(writeFileAtomic(cfg, "[orvanta]\r\nWIDTH=abc\r\nheight=0x400\r\nDEFMAP=   \r\nTYPEMAP=2\r\n"
                                   "TCP=2\r\nUDP=\r\nSILENT=1\r\nNUMDEC=3\r\nBKCOLOR=255\r\n"));
  struct_CONFIG_DATA c = ReadSettings(cfg);
  EXPECT_EQ(c.Width, 800);
  EXPECT_EQ(c.Height, 1024);
  EXPECT_FALSE(c.HasStartupMap());  // a blank start-up map is none, whatever its type
  EXPECT_TRUE(c.Tcp);
  EXPECT_TRUE(c.Udp);
  EXPECT_TRUE(c.Silent);
  EXPECT_EQ(c.NumDec, 3);
  EXPECT_EQ(c.BkColor, 255);

  ASSERT_TRUE(writeFileAtomic(cfg, "[ORVANTA]\r\nDEFMAP=city.dxf\r\nTYPEMAP=1\r\n"));
  c = ReadSettings(cfg);
  EXPECT_TRUE(c.HasStartupMap());
  EXPECT_EQ(c.DefMap, "city.dxf");
  EXPECT_EQ(c.TypeMap, 1);
}

TEST(ReadSettings, BinaryJunkGivesDefaults) {
  test::TempDir dir;
  std::string cfg = dir.file("orvanta.cfg");
  std::string junk(300000, '\0');
  // 31 is odd, so the low byte runs through all 256 values every 256 steps: the junk holds NULs
  // and line ends as well.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 31 + 7);
  ASSERT_TRUE(writeFileAtomic(cfg, junk));
  const struct_CONFIG_DATA c = ReadSettings(cfg);
  EXPECT_EQ(c.Width, 800);
  EXPECT_TRUE(c.SesionLog);
}

TEST(SaveSettings, WritesTheKeysAndKeepsBkColor) {
  test::TempDir dir;
  std::string cfg = dir.file("orvanta.cfg");
  ASSERT_TRUE(writeFileAtomic(cfg, "[ORVANTA]\r\nBKCOLOR=255\r\n[Mine]\r\nX=1\r\n"));
  struct_CONFIG_DATA s = ReadSettings(cfg);
  s.Width = 1024;
  s.DefMap = "shown.dxf";
  s.TypeMap = 0;  // type 0: the name is not written
  s.Silent = true;
  s.BkColor = 7;  // not the dialog's to write
  ASSERT_TRUE(SaveSettings(cfg, s));
  IniFile ini;
  ini.load(cfg);
  EXPECT_EQ(ini.readInteger("ORVANTA", "WIDTH", 0), 1024);
  EXPECT_EQ(ini.readString("ORVANTA", "DEFMAP", "x"), "");
  EXPECT_EQ(ini.readInteger("ORVANTA", "BKCOLOR", 0), 255);
  // A section that is not the program's own must survive the save.
  EXPECT_EQ(ini.readInteger("Mine", "X", 0), 1);
  const struct_CONFIG_DATA read = ReadSettings(cfg);
  EXPECT_EQ(read.Width, 1024);
  EXPECT_TRUE(read.Silent);
  EXPECT_EQ(read.BkColor, 255);

  ASSERT_TRUE(WriteBkColor(cfg, 0x123456));
  EXPECT_EQ(ReadSettings(cfg).BkColor, 0x123456);
  EXPECT_EQ(ReadSettings(cfg).Width, 1024);
}

// Every key of the table reads back what was saved, each set away from its
// default: a member whose key is missing from the table comes back default.
TEST(SaveSettings, EveryKeyOfTheTableRoundTrips) {
  test::TempDir dir;
  const std::string cfg = dir.file("orvanta.cfg");
  // TypeMap has to be other than 0 here, or DefMap would not be written and the comparison at the
  // end would fail.
  struct_CONFIG_DATA s;
  s.Height = 700;
  s.Width = 900;
  s.DefMap = "/maps/a.dxf";
  s.TypeMap = 1;
  s.Legend = "/maps/legend.bmp";
  s.NumDec = 2;
  s.FillClosed = s.ChangeMap = s.LoadMap = s.SesionLog = s.Tcp = s.Udp = false;
  s.Silent = s.Func = s.Rs232 = s.Gps = true;
  ASSERT_TRUE(SaveSettings(cfg, s));
  ASSERT_TRUE(WriteBkColor(cfg, 0x010203));
  // Set only after SaveSettings, which does not write the colour; the struct now matches what the
  // two writers left in the file together.
  s.BkColor = 0x010203;
  EXPECT_EQ(ReadSettings(cfg), s);
}

TEST(ZelCounter, StartsNearZero) {
  TZELCounter c;
  c.StartCount();
  int64_t first = c.ElapsedMicroseconds();
  EXPECT_GE(first, 0);
  // A tenth of a second: far above what two calls in a row take, yet low enough to show that the
  // count began at StartCount.
  EXPECT_LT(first, 100000);
  EXPECT_GE(c.ElapsedMicroseconds(), first);
}
