/*
 * Checks how the command file behind a set of buttons is created, read and saved, using real files
 * in temporary folders. A missing file is written with default texts and then served, while an
 * existing one is left alone. Loading fits the texts to the buttons; reading the lines for the
 * editor gives the whole list. A path that can be neither read nor created yields empty texts.
 */
#include "tracking/user_commands.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

// The marker keeps a file that can't be read apart from one that is merely empty.
std::string contentOf(const std::string& path) {
  std::string text;
  return readWholeFile(path, text) ? text : std::string("<missing>");
}

TEST(UserCommands, MissingFileIsCreatedWithTheSevenDefaults) {
  test::TempDir dir;
  const std::string path = dir.file("user_btn.cmd");
  const std::vector<std::string> texts = LoadUserCommands(path);
  EXPECT_EQ(texts, (std::vector<std::string>{"ALERT", "STOP", "Not defined", "Not defined", "Not defined",
                                             "Not defined", "Not defined"}));
  EXPECT_EQ(contentOf(path),
            "ALERT\r\nSTOP\r\nNot defined\r\nNot defined\r\nNot defined\r\nNot defined\r\nNot defined\r\n");
  // An existing file is never rewritten.
  ASSERT_TRUE(writeTextLines(path, {"GO"}));
  // True means the file is in place, not that it was written: the content is still GO.
  EXPECT_TRUE(EnsureUserCommandsFile(path));
  EXPECT_EQ(contentOf(path), "GO\r\n");
}

// The size of the result varies: fewer than seven lines are padded with empty texts to eight
// entries, seven or more give exactly seven.
TEST(UserCommands, FilesOfAnyLengthGiveTheButtonsTheirTexts) {
  std::vector<std::string> twoHundred;
  for (int i = 1; i <= 200; ++i) twoHundred.push_back("command " + std::to_string(i));
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"two lines", "GO\r\nWAIT\r\n", {"GO", "WAIT", "", "", "", "", "", ""}},
      {"empty file", "", {"", "", "", "", "", "", "", ""}},
      {"empty lines count", "\r\n\r\nthird\r\n", {"", "", "third", "", "", "", "", ""}},
      {"seven exactly", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", {"1", "2", "3", "4", "5", "6", "7"}},
      {"LF ends and no last end", "a\nb\nc", {"a", "b", "c", "", "", "", "", ""}},
      {"cp1252 bytes kept", "Ca\xf1\xf3n\r\n", {"Ca\xf1\xf3n", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomic(dir.file("user_btn.cmd"), c.content));
    EXPECT_EQ(LoadUserCommands(dir.file("user_btn.cmd")), c.texts) << c.name;
  }

  test::TempDir dir;
  const std::string path = dir.file("user_btn.cmd");
  ASSERT_TRUE(SaveUserCommands(path, twoHundred));
  EXPECT_EQ(LoadUserCommands(path), std::vector<std::string>(twoHundred.begin(), twoHundred.begin() + 7));
  // The editor keeps every line.
  EXPECT_EQ(ReadUserCommandLines(path), twoHundred);
}

TEST(UserCommands, UnreadableFileGivesEmptyTexts) {
  test::TempDir dir;
  // A folder where the file should be: neither readable nor replaceable.
  ASSERT_TRUE(createDirectory(dir.file("user_btn.cmd")));
  // The folder blocks both the read and the creation of defaults, so eight empty texts come back
  // rather than ALERT and STOP.
  EXPECT_EQ(LoadUserCommands(dir.file("user_btn.cmd")), std::vector<std::string>(8));
  EXPECT_TRUE(ReadUserCommandLines(dir.file("user_btn.cmd")).empty());
  // No data folder at all.
  EXPECT_EQ(LoadUserCommands(dir.file("missing/user_btn.cmd")), std::vector<std::string>(8));
}

TEST(UserCommands, PictureNames) {
  EXPECT_EQ(CommandName(3), "CMD3");
  EXPECT_EQ(CommandPictureFile("/data/Orvanta/", 7), "/data/Orvanta/CMD7.BMP");
}

}  // namespace
}  // namespace orvanta
