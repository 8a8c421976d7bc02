/*
 * Covers the map library, a text file with one map name per line, and the placing of a chosen map
 * in the data folder. The lists are written and read back through real files, damaged ones
 * included. PlaceMap only tells how a chosen file stands to the data folder; CopyMapIntoDataFolder
 * does the copying and fills in a reason when it fails.
 */
#include "settings/map_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

TEST(MapLibrary, ReadsAnyLineEndKeepingEmptyLinesAndWritesCrLf) {
  test::TempDir dir;
  const std::string lib = dir.file("orvantadxf.lib");
  // CR, LF and CR LF each end one line: the LF ends b.dxf, and the CR LF behind it ends an empty
  // line. The last name counts without a line end.
  ASSERT_TRUE(writeFileAtomic(lib, "a.dxf\rb.dxf\n\r\nc.dxf\r\n\nd.dxf"));
  const std::vector<std::string> expected{"a.dxf", "b.dxf", "", "c.dxf", "", "d.dxf"};
  EXPECT_EQ(ReadMapLibrary(lib), expected);

  ASSERT_TRUE(WriteMapLibrary(lib, expected));
  std::string bytes;
  ASSERT_TRUE(readWholeFile(lib, bytes));
  EXPECT_EQ(bytes, "a.dxf\r\nb.dxf\r\n\r\nc.dxf\r\n\r\nd.dxf\r\n");
  // The CR LF now written after d.dxf must not read as a seventh, empty entry.
  EXPECT_EQ(ReadMapLibrary(lib), expected);

  EXPECT_TRUE(ReadMapLibrary(dir.file("missing.lib")).empty());
  ASSERT_TRUE(WriteMapLibrary(lib, {}));
  // An empty list leaves a file of no bytes, not one with a blank line.
  EXPECT_EQ(fileSize(lib), 0);
}

TEST(MapLibrary, HostileFilesGiveWhatCanNameAMap) {
  test::TempDir dir;
  const std::string lib = dir.file("orvantaras.lib");
  // 100,000 lines.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "map" + std::to_string(i) + ".jpg\r\n";
  ASSERT_TRUE(writeFileAtomic(lib, many));
  const std::vector<std::string> entries = ReadMapLibrary(lib);
  ASSERT_EQ(entries.size(), 100000u);
  EXPECT_EQ(entries.back(), "map99999.jpg");

  // A 10 MB line between two names cannot name a map and is left out.
  ASSERT_TRUE(writeFileAtomic(lib, "first.jpg\r\n" + std::string(10 << 20, 'x') + "\r\nlast.jpg\r\n"));
  EXPECT_EQ(ReadMapLibrary(lib), (std::vector<std::string>{"first.jpg", "last.jpg"}));

  // Binary junk reads as whatever lines it holds, never more than it has.
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  ASSERT_TRUE(writeFileAtomic(lib, junk));
  // Line ends are not part of the entries, so their sizes together can't pass the size of the
  // file.
  size_t total = 0;
  for (const std::string& e : ReadMapLibrary(lib)) {
    EXPECT_LE(e.size(), kMaxLibraryEntry);
    total += e.size();
  }
  EXPECT_LE(total, junk.size());
}

TEST(MapLibrary, PlacingAChosenMap) {
  test::TempDir data, elsewhere;
  ASSERT_TRUE(writeFileAtomic(elsewhere.file("new.dxf"), "0\r\nEOF\r\n"));
  ASSERT_TRUE(writeFileAtomic(elsewhere.file("same.dxf"), "same"));
  ASSERT_TRUE(writeFileAtomic(data.file("same.dxf"), "same"));
  ASSERT_TRUE(writeFileAtomic(elsewhere.file("other.dxf"), "new content"));
  ASSERT_TRUE(writeFileAtomic(data.file("other.dxf"), "old content"));
  ASSERT_TRUE(writeFileAtomic(data.file("local.dxf"), "local"));

  struct Case {
    std::string chosen;
    MapPlacement expected;
  } cases[] = {
      {elsewhere.file("new.dxf"), MapPlacement::Copy},
      {elsewhere.file("same.dxf"), MapPlacement::SameCopyThere},
      {elsewhere.file("other.dxf"), MapPlacement::NameTaken},
      {data.file("local.dxf"), MapPlacement::InDataFolder},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceMap(c.chosen, data.path()), c.expected) << c.chosen;

  std::string reason;
  // NameTaken does not stop the copy: the old other.dxf is replaced, and the same question then
  // gives SameCopyThere. A caller that wants to keep the old map has to ask PlaceMap first.
  ASSERT_TRUE(CopyMapIntoDataFolder(elsewhere.file("other.dxf"), data.path(), reason));
  EXPECT_TRUE(SameFileContent(elsewhere.file("other.dxf"), data.file("other.dxf")));
  EXPECT_EQ(PlaceMap(elsewhere.file("other.dxf"), data.path()), MapPlacement::SameCopyThere);
}

TEST(MapLibrary, AFailedCopySaysWhy) {
  test::TempDir data, elsewhere;
  ASSERT_TRUE(writeFileAtomic(elsewhere.file("plano.jpg"), "picture"));
  // A folder of the map's name stands in the way of the copy.
  std::filesystem::create_directories(data.file("plano.jpg/inside"));
  std::string reason;
  EXPECT_FALSE(CopyMapIntoDataFolder(elsewhere.file("plano.jpg"), data.path(), reason));
  EXPECT_FALSE(reason.empty());
  // Cleared so that the text of the first failure can't pass for the second one's.
  reason.clear();
  EXPECT_FALSE(CopyMapIntoDataFolder(elsewhere.file("missing.jpg"), data.path(), reason));
  // This is the system's own wording for ENOENT, so the check depends on the platform's C library.
  EXPECT_EQ(reason, "No such file or directory");
}
