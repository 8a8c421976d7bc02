/*
 * Covers object types and the pictures that stand for them. PictureNameFor works out a picture's
 * name from type and id, asking a callback which files exist; PictureFiles answers from the BMP
 * files of a folder, and a Batch holds its view of that folder still while it lives. User types
 * are stored as pairs of lines, number then description, and AcceptUserType turns the dialog's two
 * texts into a type or refuses them.
 */
#include "settings/object_types.h"

#include <gtest/gtest.h>

#include <set>

#include "base/files.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

TEST(ObjectTypes, PredefinedTable) {
  const auto types = PredefinedTypes();
  ASSERT_EQ(types.size(), 13u);
  // The table runs from 100 to 112 without a gap, in order; 99 and 113 below are the first numbers
  // outside it.
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i].type, 100 + static_cast<int>(i));
  EXPECT_STREQ(types[0].displayName, "LANDMARK");
  EXPECT_STREQ(types[3].bitmapName, "TYPE_BOMBER");
  EXPECT_STREQ(types[5].bitmapName, "TYPE_LORRY");
  EXPECT_STREQ(types[12].displayName, "EMERGENCY VEHICLE");
  EXPECT_EQ(FindPredefinedType(99), nullptr);
  EXPECT_EQ(FindPredefinedType(113), nullptr);
  ASSERT_NE(FindPredefinedType(109), nullptr);
  EXPECT_STREQ(FindPredefinedType(109)->bitmapName, "TYPE_SHIP");

  const std::tuple<const char*, int, int> sizes[] = {
      {"TYPE_LANDMARK", 23, 28}, {"TYPE_WALKER", 17, 30}, {"TYPE_BUS", 34, 30}, {"TYPE_DEFAULT", 26, 26}};
  for (auto [name, w, h] : sizes) {
    // Starting from 0 makes a name that sets no size fail the comparison.
    int width = 0, height = 0;
    BuiltinPictureSize(name, width, height);
    EXPECT_EQ(width, w) << name;
    EXPECT_EQ(height, h) << name;
  }
}

TEST(ObjectTypes, PicturePrecedence) {
  struct Case {
    // Names without .BMP that the callback reports as present.
    std::int32_t type, id;
    std::set<std::string> files;
    const char* picture;
  };
  // A file for the exact type and id wins. After it, type 109 takes the table's TYPE_SHIP even
  // when a TYPE_109 file exists. A type outside the table, such as 150, takes its own TYPE_150 if
  // that is there and TYPE_DEFAULT otherwise.
  const Case cases[] = {
      {109, 7, {"TYPE_109_e7"}, "TYPE_109_e7"},
      {109, 7, {}, "TYPE_SHIP"},
      {109, 7, {"TYPE_SHIP", "TYPE_109"}, "TYPE_SHIP"},  // the caller loads TYPE_SHIP.BMP
      {150, 1, {}, "TYPE_DEFAULT"},
      {150, 1, {"TYPE_DEFAULT"}, "TYPE_DEFAULT"},
      {150, 1, {"TYPE_150", "TYPE_DEFAULT"}, "TYPE_150"},
      {150, 1, {"TYPE_150_e1", "TYPE_150"}, "TYPE_150_e1"},
      {200, 3, {"TYPE_200"}, "TYPE_200"},
      {-5, -9, {"TYPE_-5_e-9"}, "TYPE_-5_e-9"},
      {100, 0, {}, "TYPE_LANDMARK"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureNameFor(c.type, c.id, [&](const std::string& n) { return c.files.count(n) > 0; }), c.picture)
        << c.type << "/" << c.id;
  }
}

// The folder is listed, not asked file by file: a picture added or taken
// away is seen at the next question all the same, at once (in the clock
// tick of the listing too), and only files count.
TEST(ObjectTypes, PictureFilesInTheDataFolder) {
  test::TempDir dir;
  PictureFiles files(dir.path());
  EXPECT_EQ(files.NameFor(109, 7), "TYPE_SHIP");
  ASSERT_TRUE(writeFileAtomic(dir.file("TYPE_109_e7.BMP"), "BM"));
  // The same PictureFiles object sees the new file; it need not be made again.
  EXPECT_EQ(files.NameFor(109, 7), "TYPE_109_e7");
  ASSERT_TRUE(writeFileAtomic(dir.file("type_150.bmp"), "BM"));  // the name is upper case
  EXPECT_EQ(files.NameFor(150, 1), "TYPE_DEFAULT");
  // Stands beside type_150.bmp, so the test counts on a file system that tells upper from lower
  // case. A folder of the right name is still no picture.
  ASSERT_TRUE(createDirectory(dir.file("TYPE_150.BMP")));
  EXPECT_EQ(files.NameFor(150, 1), "TYPE_DEFAULT");
  ASSERT_TRUE(removeFile(dir.file("TYPE_109_e7.BMP")));
  EXPECT_EQ(files.NameFor(109, 7), "TYPE_SHIP");

  // Within a batch the folder is looked at once: what comes later waits
  // for the next batch.
  {
    const PictureFiles::Batch batch(files);
    EXPECT_EQ(files.NameFor(200, 1), "TYPE_DEFAULT");
    ASSERT_TRUE(writeFileAtomic(dir.file("TYPE_200.BMP"), "BM"));
    // Asks for id 2, which has not been asked before, so the answer shows the old view of the
    // folder and not just a remembered name.
    EXPECT_EQ(files.NameFor(200, 2), "TYPE_DEFAULT");
  }
  // The braces above ended the first batch; this one looks at the folder afresh and finds
  // TYPE_200.BMP.
  const PictureFiles::Batch next(files);
  EXPECT_EQ(files.NameFor(200, 2), "TYPE_200");
}

TEST(ObjectTypes, UserTypeList) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    Lines lines;
    std::vector<UserType> types;
  };
  // Lines are taken two at a time. A pair with an empty description is skipped whole, so 201 and
  // Horse still belong together, and a number left over at the end is dropped.
  const Case cases[] = {
      {"pairs", {"200", "Tractor", "201", "Horse"}, {{"200", "Tractor"}, {"201", "Horse"}}},
      {"three lines give one type", {"200", "Tractor", "201"}, {{"200", "Tractor"}}},
      {"empty description skips the pair", {"200", "", "201", "Horse"}, {{"201", "Horse"}}},
      {"type text not validated", {"abc", "Thing"}, {{"abc", "Thing"}}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseUserTypes(c.lines), c.types) << c.what;

  test::TempDir dir;
  const std::string path = dir.file("userobjects.lib");
  EXPECT_TRUE(ReadUserTypes(path).empty());
  // A line break inside a description would shift every pair after it, so the writer puts a blank
  // for the CR and another for the LF.
  const std::vector<UserType> types = {{"200", "Tractor"}, {"305", "Two\r\nlines"}};
  ASSERT_TRUE(WriteUserTypes(path, types));
  std::string raw;
  ASSERT_TRUE(readWholeFile(path, raw));
  EXPECT_EQ(raw, "200\r\nTractor\r\n305\r\nTwo  lines\r\n");
  EXPECT_EQ(ReadUserTypes(path), (std::vector<UserType>{{"200", "Tractor"}, {"305", "Two  lines"}}));
}

TEST(ObjectTypes, UserTypeDialogAccept) {
  struct Case {
    const char* text;
    const char* description;
    bool accepted;
    std::int32_t type;
    const char* result;
  };
  // 200 is the lowest number accepted. A description that is empty or all blanks becomes TYPE_ and
  // the number, and 99999999999 is refused because it does not fit 32 bits.
  const Case cases[] = {
      {"199", "x", false, 0, ""},     {"200", "", true, 200, "TYPE_200"},
      {"200", "   ", true, 200, "TYPE_200"}, {"4567", "Crane", true, 4567, "Crane"},
      {"", "x", false, 0, ""},        {"99999999999", "x", false, 0, ""},
  };
  for (const Case& c : cases) {
    const auto r = AcceptUserType(c.text, c.description);
    ASSERT_EQ(r.has_value(), c.accepted) << c.text;
    if (!r) continue;
    EXPECT_EQ(r->type, c.type);
    EXPECT_EQ(r->description, c.result);
  }
  EXPECT_STREQ(kUserTypeInvalidMessage, "TYPE value is not valid.\rGive an integer number great or equal to 200.");
}

}  // namespace
}  // namespace orvanta
