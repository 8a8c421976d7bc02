/*
 * Checks the file helpers on literal strings and in temporary folders: splitting accepts CR, LF
 * and CR LF, text is written with CR LF, and writes and copies replace a target whole.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using namespace orvanta;

TEST(SplitLines, CrLfAndCrLfEndings) {
  EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(splitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  // LF then CR is two line ends, not a pair, and the final one adds no further empty line.
  EXPECT_EQ(splitLines("\n\r"), (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(splitLines("").empty());
}

TEST(TextFiles, WrittenWithCrLfAndReplacedWhole) {
  test::TempDir dir;
  std::string path = dir.file("a.txt");
  ASSERT_TRUE(writeTextLines(path, {"one", "", "three"}));
  std::string raw;
  ASSERT_TRUE(readWholeFile(path, raw));
  EXPECT_EQ(raw, "one\r\n\r\nthree\r\n");
  ASSERT_TRUE(writeTextLines(path, {"x"}));
  std::vector<std::string> lines;
  ASSERT_TRUE(readTextLines(path, lines));
  EXPECT_EQ(lines, std::vector<std::string>{"x"});
  // No temporary file is left beside it.
  int count = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++count;
  EXPECT_EQ(count, 1);
  // The missing parent folder is not created, so the write fails.
  EXPECT_FALSE(writeTextLines(dir.file("missing/sub.txt"), {"x"}));
}

TEST(FileNames, FolderAndNameParts) {
  EXPECT_EQ(extractFileName("/data/maps/city.dxf"), "city.dxf");
  // The folder part keeps its final slash, so folder plus name gives the path again.
  EXPECT_EQ(extractFileDir("/data/maps/city.dxf"), "/data/maps/");
  EXPECT_EQ(extractFileName("city.dxf"), "city.dxf");
  EXPECT_EQ(extractFileDir("city.dxf"), "");
}

TEST(FileCopy, ReplacesTheTarget) {
  test::TempDir dir;
  ASSERT_TRUE(writeFileAtomic(dir.file("a"), "new"));
  // Longer than the new text, so bytes left over from it would show.
  ASSERT_TRUE(writeFileAtomic(dir.file("b"), "old content"));
  ASSERT_TRUE(copyFile(dir.file("a"), dir.file("b")));
  std::string b;
  ASSERT_TRUE(readWholeFile(dir.file("b"), b));
  EXPECT_EQ(b, "new");
  EXPECT_FALSE(copyFile(dir.file("none"), dir.file("c")));
  EXPECT_FALSE(fileExists(dir.file("c")));
}
