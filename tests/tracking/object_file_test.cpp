/*
 * Tests the text file that keeps a map's landmark objects as groups of seventeen lines: how file
 * and object names are formed, how a record becomes a group and how groups are read back.
 * WriteObjectEntries and ReadObjectEntries go through a real file in a temporary folder, while
 * ParseObjectLines takes the lines directly, so damaged input is made by changing one index of a
 * good group. A group that does not convert is dropped and its good neighbours still come out. The
 * last tests feed the readers random lines, random bytes and stored inputs.
 */
#include "tracking/object_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "base/files.h"
#include "support/crash_inputs.h"
#include "support/temp_dir.h"
#include "support/text_readers.h"

namespace orvanta {
namespace {

// Nearly all fields get a value of their own, so a lost or swapped one shows up when records are
// compared. The map is set too, although a group has no line for it.
DataRecord landmark(int id, const std::string& description) {
  DataRecord r;
  r.id = id;
  r.type = 100;
  r.status = 3;
  r.landmark = true;
  r.distance = 150;
  r.description = description;
  r.map = "/maps/city.dxf";
  r.x = "120.5";
  r.y = "-40";
  r.z = "0";
  r.velocity = "0 km/h";
  r.userInt1 = 11;
  r.userInt2 = -12;
  r.userInt3 = 13;
  r.userText1 = "first";
  r.userText2 = "second";
  r.userText3 = std::string(255, 'x');
  return r;
}

std::vector<std::string> group(const std::string& name, const DataRecord& r) { return ObjectLines(name, r); }

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ObjectFile, NameOfTheFile) {
  // The result joins the part before the first dot and the part after the last one with an
  // underscore, so harbour.v2.jpg loses its v2. Without a dot both parts are empty, which turns
  // noext into _.UOB. Slash and backslash both end the folder.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/maps/city.dxf", "/data/city_dxf.UOB"},
      {"C:\\maps\\city.dxf", "/data/city_dxf.UOB"},
      {"harbour.v2.jpg", "/data/harbour_jpg.UOB"},
      {"noext", "/data/_.UOB"},
      {"/maps/.hidden", "/data/_hidden.UOB"},
  };
  for (auto [map, file] : cases) EXPECT_EQ(ObjectFileNameFor("/data/", map), file) << map;
  EXPECT_EQ(ObjectNameFor(101, 7), "OBJZEL_101_e7");
  EXPECT_EQ(ObjectNameFor(-1, -20), "OBJZEL_-1_e-20");
}

TEST(ObjectFile, SeventeenLinesPerObject) {
  const auto lines = ObjectLines("OBJZEL_100_e5", landmark(5, "Gate"));
  // Index 4 is the description, 5 the landmark flag, 6 the distance, 7 to 10 the position and
  // velocity, 11 to 13 the user integers and 14 to 16 the user texts. The tests below damage
  // groups by these indexes, so a change of order must be followed there.
  const std::vector<std::string> expected = {
      "OBJZEL_100_e5", "5",  "100", "3",  "Gate",  "1",      "150",
      "120.5",         "-40", "0",  "0 km/h", "11", "-12", "13",
      "first",         "second", std::string(255, 'x')};
  EXPECT_EQ(lines, expected);
}

TEST(ObjectFile, LineBreaksInTextsBecomeBlanks) {
  DataRecord r = landmark(1, "two\r\nlines");
  r.userText2 = "a\nb";
  const auto lines = ObjectLines("OBJZEL_100_e1", r);
  ASSERT_EQ(lines.size(), 17u);
  // CR and LF are replaced one for one, so a CRLF leaves two blanks. A break left in the text
  // would add a line and shift the fields after it.
  EXPECT_EQ(lines[4], "two  lines");
  EXPECT_EQ(lines[15], "a b");
}

TEST(ObjectFile, WriteAndReadBack) {
  test::TempDir dir;
  const std::string path = dir.file("city_dxf.UOB");
  std::vector<ObjectFileEntry> entries = {{"OBJZEL_100_e1", landmark(1, "Gate"), false},
                                          {"OBJZEL_100_e2", landmark(2, "Bridge"), false}};
  entries[1].record.type = 100;
  entries[1].record.landmark = false;  // written as "1" whatever it holds
  ASSERT_TRUE(WriteObjectEntries(path, entries));
  std::string raw;
  ASSERT_TRUE(readWholeFile(path, raw));
  // The name has 13 characters, so with its CRLF, the id "1" and another CRLF this is 13 + 2 + 1 +
  // 2 = 18.
  EXPECT_EQ(raw.substr(0, 18), "OBJZEL_100_e1\r\n1\r\n");
  // Two groups of 17 lines, with the last line ended as well.
  EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 34);

  const auto read = ReadObjectEntries(path, "/maps/other.dxf");
  ASSERT_EQ(read.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    DataRecord expected = entries[i].record;
    expected.landmark = true;
    expected.map = "/maps/other.dxf";  // the map the file is read for
    EXPECT_EQ(read[i].name, entries[i].name);
    EXPECT_EQ(read[i].record, expected);
    EXPECT_FALSE(read[i].alreadyPresent);
  }

  // An empty list still leaves a file behind. Reading that file and reading a missing one both
  // give an empty list, so a caller cannot tell them apart by the result.
  ASSERT_TRUE(WriteObjectEntries(path, {}));
  EXPECT_TRUE(fileExists(path));
  EXPECT_TRUE(ReadObjectEntries(path, "x").empty());
  EXPECT_TRUE(ReadObjectEntries(dir.file("missing.UOB"), "x").empty());
}

TEST(ObjectFile, MapFieldIsCutTo128) {
  const auto read = ParseObjectLines(group("OBJZEL_100_e1", landmark(1, "a")), std::string(200, 'm'));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].record.map.view(), std::string(128, 'm'));
}

TEST(ObjectFile, LongTextsAreCutToTheirFields) {
  auto lines = group("OBJZEL_100_e1", landmark(1, "a"));
  lines[4] = std::string(100, 'd');
  lines[7] = "12345678901234567890";
  lines[16] = std::string(400, 't');
  const auto read = ParseObjectLines(lines, "m");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].record.description.size(), 64u);
  // Of the 20 digits the field keeps the first 16; the group is cut to fit, not rejected.
  EXPECT_EQ(read[0].record.x.view(), "1234567890123456");
  EXPECT_EQ(read[0].record.userText3.size(), 255u);
}

TEST(ObjectFile, BadObjectsAreSkippedGoodOnesKept) {
  const auto good1 = group("OBJZEL_100_e1", landmark(1, "one"));
  const auto good2 = group("OBJZEL_100_e2", landmark(2, "two"));
  auto badId = group("OBJZEL_100_e3", landmark(3, "three"));
  badId[1] = "x3";
  auto badDistance = group("OBJZEL_100_e4", landmark(4, "four"));
  badDistance[6] = "12.5";
  auto badUser = group("OBJZEL_100_e5", landmark(5, "five"));
  badUser[12] = "junk";
  auto emptyUsers = group("OBJZEL_100_e6", landmark(6, "six"));
  // An empty user integer reads as 0, whereas "junk" in the same place costs badUser its whole
  // group.
  emptyUsers[11] = emptyUsers[12] = emptyUsers[13] = "";
  auto sixthZero = group("OBJZEL_100_e7", landmark(7, "seven"));
  sixthZero[5] = "0";
  auto truncated = group("OBJZEL_100_e8", landmark(8, "eight"));
  // What remains is the name, the id and the type, so the input ends where the status should be.
  truncated.resize(3);

  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> names;
  };
  // The group cut short shows that a failed group does not swallow seventeen lines: e9 takes "9"
  // as its id, then meets the name line of e2 where its type should be, and e2 must still be read.
  const Case cases[] = {
      {"junk before and between", join({{"junk", "", "more junk"}, good1, {"x"}, good2}),
       {"OBJZEL_100_e1", "OBJZEL_100_e2"}},
      {"first line lacks the prefix", join({{"OBJ_100_e9"}, good1}), {"OBJZEL_100_e1"}},
      {"id that does not convert", join({good1, badId, good2}), {"OBJZEL_100_e1", "OBJZEL_100_e2"}},
      {"distance that does not convert", join({badDistance, good2}), {"OBJZEL_100_e2"}},
      {"user integer that does not convert", join({badUser, good1}), {"OBJZEL_100_e1"}},
      {"empty user integers are 0", emptyUsers, {"OBJZEL_100_e6"}},
      {"sixth line 0 is still a landmark", sixthZero, {"OBJZEL_100_e7"}},
      {"missing lines at the end", join({good1, truncated}), {"OBJZEL_100_e1"}},
      {"group cut short by the next", join({{"OBJZEL_100_e9", "9"}, good2}), {"OBJZEL_100_e2"}},
      {"empty file", {}, {}},
  };
  for (const Case& c : cases) {
    const auto read = ParseObjectLines(c.lines, "map");
    std::vector<std::string> names;
    for (const auto& e : read) {
      if (!e.alreadyPresent) names.push_back(e.name);
      EXPECT_TRUE(e.record.landmark || e.alreadyPresent) << c.what;
    }
    EXPECT_EQ(names, c.names) << c.what;
  }
  const auto users = ParseObjectLines(emptyUsers, "map");
  EXPECT_EQ(users[0].record.userInt1, 0);
  // The empty integers still occupy their lines, so the first text is found at index 14 as usual.
  EXPECT_EQ(users[0].record.userText1.view(), "first");
}

TEST(ObjectFile, NamesAlreadyTaken) {
  const auto good1 = group("OBJZEL_100_e1", landmark(1, "one"));
  const auto good2 = group("OBJZEL_100_e2", landmark(2, "two"));
  // A component of that name exists: only the name is reported, the rest of
  // the group is passed over line by line.
  auto read = ParseObjectLines(join({good1, good2}), "map",
                               [](const std::string& name) { return name == "OBJZEL_100_e1"; });
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(read[0].alreadyPresent);
  EXPECT_EQ(read[0].name, "OBJZEL_100_e1");
  EXPECT_FALSE(read[1].alreadyPresent);

  // The same object twice in one file is created once.
  read = ParseObjectLines(join({good1, good1}), "map");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_FALSE(read[0].alreadyPresent);
  EXPECT_TRUE(read[1].alreadyPresent);

  // A name line that disagrees with its id and type: the object would be
  // created under a name already in use.
  auto clash = group("OBJZEL_100_e77", landmark(1, "clash"));
  read = ParseObjectLines(join({good1, clash}), "map");
  // Id 1 and type 100 give the name OBJZEL_100_e1, which good1 has already taken, so the second
  // group is dropped without even an alreadyPresent entry.
  ASSERT_EQ(read.size(), 1u);
}

// Any content at all: never a crash, never more entries than name lines.
TEST(ObjectFile, RandomContentNeverBreaksTheReader) {
  std::mt19937 rng(7);
  const std::vector<std::string> pool = {"OBJZEL_100_e1", "OBJZEL_", "1", "-5", "", "abc", "0x10", "$1F",
                                         std::string(300, 'z'), "99999999999", "1.5", "OBJZEL_1_e1"};
  // A round has 0 to 79 lines, enough for four whole groups (4 x 17 = 68).
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> lines(rng() % 80);
    for (auto& l : lines) l = pool[rng() % pool.size()];
    const auto read = ParseObjectLines(lines, "m");
    std::size_t nameLines = 0;
    for (const auto& l : lines) nameLines += l.find("OBJZEL_") != std::string::npos;
    EXPECT_LE(read.size(), nameLines);
  }
  test::TempDir dir;
  std::string bytes(5000, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng());
  ASSERT_TRUE(writeFileAtomic(dir.file("junk.UOB"), bytes));
  // The result is not looked at: the test passes when the call returns.
  ReadObjectEntries(dir.file("junk.UOB"), "m");
}

// Every input the text-readers fuzzer ever found failing, read again as
// every kind of text file.
TEST(TextReaders, ReplayEveryInputThatOnceFailed) {
  // With no stored inputs the loop body does not run and the test passes.
  for (const std::filesystem::path& path : test::CrashInputs("text")) {
    std::string bytes;
    ASSERT_TRUE(readWholeFile(path.string(), bytes));
    test::ReadAsEveryTextFile(bytes);
    SUCCEED() << path;
  }
}

}  // namespace
}  // namespace orvanta
