/*
 * Feeds small configuration texts to IniFile and checks what can be read back and how writes and
 * deletions change the lines. Reads cover letter case, number forms, unusable or missing values
 * and damaged content. The write test goes through a file on disk and compares the whole saved
 * text, so a stray blank line or a moved comment fails it, while the other tests stay in memory.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

TEST(IniFile, CaseInsensitiveLookupAndIntegerForms) {
  IniFile ini;
  ini.loadFromText("; comment\r\n[orvanta]\r\nWidth = 0x400\r\nheight=$258\r\nTCP=2\r\nUDP=\r\n"
                   "NAME=  some text  \r\nJUNK=abc\r\n[Other]\r\nWIDTH=1\r\n");
  EXPECT_EQ(ini.readInteger("ORVANTA", "WIDTH", 800), 1024);
  EXPECT_EQ(ini.readInteger("ORVANTA", "HEIGHT", 600), 600);
  // A switch need not be 1: the 2 stored for TCP reads as true.
  EXPECT_TRUE(ini.readBool("ORVANTA", "tcp", false));
  EXPECT_TRUE(ini.readBool("ORVANTA", "UDP", true));     // empty value: the default
  EXPECT_FALSE(ini.readBool("ORVANTA", "UDP", false));
  EXPECT_EQ(ini.readInteger("ORVANTA", "JUNK", 7), 7);
  EXPECT_EQ(ini.readString("ORVANTA", "name", ""), "some text");
  EXPECT_EQ(ini.readInteger("other", "width", 0), 1);
  EXPECT_EQ(ini.readString("MISSING", "WIDTH", "d"), "d");
}

TEST(IniFile, WritesKeepUnrelatedLines) {
  test::TempDir dir;
  std::string path = dir.file("orvanta.cfg");
  ASSERT_TRUE(writeFileAtomic(path,
      "; my settings\r\n\r\n[Other]\r\nKEY=1\r\n\r\n[ORVANTA]\r\nwidth=640\r\n; note\r\nEXTRA=x\r\n\r\n[Last]\r\nA=b\r\n"));
  IniFile ini;
  ASSERT_TRUE(ini.load(path));
  ini.writeInteger("orvanta", "WIDTH", 1024);
  // DEFMAP is new, so it goes after EXTRA=x, the section's last entry, and before the blank line
  // that parts it from [Last]. The empty value still gets a line.
  ini.writeString("ORVANTA", "DEFMAP", "");
  ini.writeBool("Fresh", "ON", true);
  ASSERT_TRUE(ini.save(path));
  std::string raw;
  ASSERT_TRUE(readWholeFile(path, raw));
  EXPECT_EQ(raw,
            "; my settings\r\n\r\n[Other]\r\nKEY=1\r\n\r\n[ORVANTA]\r\nwidth=1024\r\n; note\r\nEXTRA=x\r\n"
            "DEFMAP=\r\n\r\n[Last]\r\nA=b\r\n\r\n[Fresh]\r\nON=1\r\n");
}

TEST(IniFile, AnyContentReadsWithoutHarm) {
  std::string junk;
  // 7919 is odd, so each run of 256 steps yields every byte value once, line breaks and zero bytes
  // included.
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  junk += std::string(1 << 20, 'x');  // a very long line
  junk += "\n[ORVANTA\n=\n==\n[]\nWIDTH";
  IniFile ini;
  ini.loadFromText(junk);
  EXPECT_EQ(ini.readInteger("ORVANTA", "WIDTH", 800), 800);
  ini.writeInteger("ORVANTA", "WIDTH", 5);
  EXPECT_EQ(ini.readInteger("ORVANTA", "WIDTH", 800), 5);
}

TEST(IniFile, DeleteAfterWriteLeavesTheFileAsItWas) {
  const std::string original = "; top\r\n[Other]\r\nKEY=1\r\n\r\n[Kept]\r\nA=1\r\n; note\r\n";
  IniFile ini;
  ini.loadFromText(original);
  const std::vector<std::string> before = ini.lines();
  ini.writeString("New\\One", "@", "x");
  ini.writeString("New\\One", "Version", "1.0");
  ini.writeString("Kept", "B", "2");
  ini.writeString("New\\Two", "@", "");
  // New\One is emptied only by the last deletion, so its heading must survive the first one and
  // then go without leaving a blank line behind.
  for (auto [section, key] : {std::pair{"New\\One", "@"}, {"Kept", "B"}, {"New\\Two", "@"}, {"New\\One", "Version"}})
    ini.deleteKey(section, key);
  EXPECT_EQ(ini.lines(), before);
  // A section that keeps a line of someone else's stays, and so does a
  // section of which nothing was ours.
  ini.writeString("Other", "MINE", "1");
  ini.deleteKey("Other", "MINE");
  ini.deleteKey("Other", "ABSENT");
  ini.deleteKey("Absent", "KEY");
  EXPECT_EQ(ini.lines(), before);
}
