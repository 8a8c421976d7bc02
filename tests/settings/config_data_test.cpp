#include "settings/config_data.h"

#include <gtest/gtest.h>

#include "base/zel_counter.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "support/temp_dir.h"

using namespace orvanta;

TEST(ReadSettings, MissingFileGivesDefaults) {
  test::TempDir dir;
  ConfigData.Width = 1;
  ReadSettings(dir.file("orvanta.cfg"));
  EXPECT_EQ(ConfigData.Width, 800);
  EXPECT_EQ(ConfigData.Height, 600);
  EXPECT_EQ(ConfigData.BkColor, 0xFFFFFF);
  EXPECT_TRUE(ConfigData.DefMap.empty());
  EXPECT_EQ(ConfigData.NumDec, 0);
  EXPECT_TRUE(ConfigData.FillClosed && ConfigData.ChangeMap && ConfigData.LoadMap && ConfigData.SesionLog);
  EXPECT_TRUE(ConfigData.Tcp && ConfigData.Udp);
  EXPECT_FALSE(ConfigData.Silent || ConfigData.Rs232 || ConfigData.Func || ConfigData.Gps);
}

TEST(ReadSettings, ValuesAndTheirFallbacks) {
  test::TempDir dir;
  std::string cfg = dir.file("orvanta.cfg");
  ASSERT_TRUE(writeFileAtomic(cfg, "[orvanta]\r\nWIDTH=abc\r\nheight=0x400\r\nDEFMAP=   \r\nTYPEMAP=2\r\n"
                                   "TCP=2\r\nUDP=\r\nSILENT=1\r\nNUMDEC=3\r\nBKCOLOR=255\r\n"));
  ReadSettings(cfg);
  EXPECT_EQ(ConfigData.Width, 800);
  EXPECT_EQ(ConfigData.Height, 1024);
  EXPECT_EQ(ConfigData.TypeMap, 0);  // a blank start-up map has no type
  EXPECT_TRUE(ConfigData.CurrentMap.empty());
  EXPECT_TRUE(ConfigData.Tcp);
  EXPECT_TRUE(ConfigData.Udp);
  EXPECT_TRUE(ConfigData.Silent);
  EXPECT_EQ(ConfigData.NumDec, 3);
  EXPECT_EQ(ConfigData.BkColor, 255);

  ASSERT_TRUE(writeFileAtomic(cfg, "[ORVANTA]\r\nDEFMAP=city.dxf\r\nTYPEMAP=1\r\n"));
  ReadSettings(cfg);
  EXPECT_EQ(ConfigData.DefMap, "city.dxf");
  EXPECT_EQ(ConfigData.CurrentMap, "city.dxf");
  EXPECT_EQ(ConfigData.CurrentMapType, 1);
}

TEST(ReadSettings, BinaryJunkGivesDefaults) {
  test::TempDir dir;
  std::string cfg = dir.file("orvanta.cfg");
  std::string junk(300000, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 31 + 7);
  ASSERT_TRUE(writeFileAtomic(cfg, junk));
  ReadSettings(cfg);
  EXPECT_EQ(ConfigData.Width, 800);
  EXPECT_TRUE(ConfigData.SesionLog);
}

TEST(SaveSettings, WritesTheKeysAndKeepsBkColor) {
  test::TempDir dir;
  std::string cfg = dir.file("orvanta.cfg");
  ASSERT_TRUE(writeFileAtomic(cfg, "[ORVANTA]\r\nBKCOLOR=255\r\n[Mine]\r\nX=1\r\n"));
  ReadSettings(cfg);
  SavedSettings s;
  s.Width = 1024;
  s.DefMapText = "shown.dxf";
  s.TypeMap = 0;  // type 0: the name is not written
  s.Silent = true;
  ASSERT_TRUE(SaveSettings(cfg, s));
  IniFile ini;
  ini.load(cfg);
  EXPECT_EQ(ini.readInteger("ORVANTA", "WIDTH", 0), 1024);
  EXPECT_EQ(ini.readString("ORVANTA", "DEFMAP", "x"), "");
  EXPECT_EQ(ini.readInteger("ORVANTA", "BKCOLOR", 0), 255);
  EXPECT_EQ(ini.readInteger("Mine", "X", 0), 1);
  EXPECT_EQ(ConfigData.Width, 1024);
  EXPECT_TRUE(ConfigData.Silent);
  EXPECT_EQ(ConfigData.BkColor, 255);

  ASSERT_TRUE(WriteBkColor(cfg, 0x123456));
  ReadSettings(cfg);
  EXPECT_EQ(ConfigData.BkColor, 0x123456);
  EXPECT_EQ(ConfigData.Width, 1024);
}

TEST(ZelCounter, StartsNearZero) {
  TZELCounter c;
  c.StartCount();
  int64_t first = c.ElapsedMicroseconds();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 100000);
  EXPECT_GE(c.ElapsedMicroseconds(), first);
}
