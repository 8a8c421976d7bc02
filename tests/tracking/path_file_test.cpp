/*
 * Tests saving a path's coordinates as text: deriving the target name, formatting the numbers and
 * replacing the file on disk. WritePathFile reports a failure in its result, with written false
 * and a reason for the user to read.
 */
#include "tracking/path_file.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

TEST(PathFile, TargetIsTheNameUpToItsFirstDotPlusPATH) {
  const struct {
    const char* chosen;
    const char* target;
  } cases[] = {
      {"/data/route", "/data/route.PATH"},
      {"/data/route.txt", "/data/route.PATH"},
      {"/data/route.a.b", "/data/route.PATH"},
      {"/data/route.PATH", "/data/route.PATH"},
      {"/my.maps/route", "/my.maps/route.PATH"},  // a dot in the folder is not the name's
      {"route.txt", "route.PATH"},
      {"/data/.hidden", "/data/.PATH"},
  };
  // The search for the dot starts after the last slash. In .hidden nothing stands before the dot,
  // so the target is just .PATH.
  for (const auto& c : cases) EXPECT_EQ(PathFileTarget(c.chosen), c.target) << c.chosen;
}

TEST(PathFile, OneNumberPerLineWithThreeDecimals) {
  // 0.0004 is less than half of the last decimal kept and comes out as 0.000, while the large
  // value keeps its nine leading digits instead of turning to an exponent.
  const double coords[] = {100, 200.5, -3.25, 7, 0.0004, 123456789.12345};
  EXPECT_EQ(PathFileLines(coords),
            (std::vector<std::string>{"100.000", "200.500", "-3.250", "7.000", "0.000", "123456789.123"}));
}

TEST(PathFile, TwoVerticesAreFourLinesEndedByCrLf) {
  test::TempDir dir;
  const std::string file = dir.file("route.PATH");
  // The older content is longer than the new, so a remainder of it would show in the comparison
  // below.
  ASSERT_TRUE(writeFileAtomic(file, "an older path, replaced whole\r\n1\r\n2\r\n3\r\n4\r\n5\r\n"));
  const double coords[] = {100, 200.5, -3.25, 7};
  EXPECT_TRUE(WritePathFile(file, coords).written);
  std::string bytes;
  ASSERT_TRUE(readWholeFile(file, bytes));
  EXPECT_EQ(bytes, "100.000\r\n200.500\r\n-3.250\r\n7.000\r\n");
}

TEST(PathFile, AFileThatCannotBeWrittenGivesTheReason) {
  test::TempDir dir;
  const double coords[] = {1, 2, 3, 4};
  const PathWriteResult missingFolder = WritePathFile(dir.file("no-such-folder/route.PATH"), coords);
  EXPECT_FALSE(missingFolder.written);
  EXPECT_EQ(missingFolder.reason, "No such file or directory");
  // A folder in the file's place: the rename fails and nothing is left behind.
  ASSERT_TRUE(createDirectory(dir.file("taken.PATH")));
  const PathWriteResult folder = WritePathFile(dir.file("taken.PATH"), coords);
  EXPECT_FALSE(folder.written);
  EXPECT_FALSE(folder.reason.empty());
  EXPECT_TRUE(directoryExists(dir.file("taken.PATH")));
}
