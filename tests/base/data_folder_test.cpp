/*
 * Checks how the data folder is chosen and how file paths are built inside it.
 */
#include "base/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvanta;

TEST(DataFolder, PathsAndOverride) {
  FilePaths p = MakeFilePaths("/x/Orvanta");
  EXPECT_EQ(p.DataDir, "/x/Orvanta/");
  EXPECT_EQ(p.CfgFile, "/x/Orvanta/orvanta.cfg");
  EXPECT_EQ(p.UserCommandsFile, "/x/Orvanta/user_btn.cmd");

  ::unsetenv("ORVANTA_DATA_DIR");
  EXPECT_EQ(ResolveDataDir("/opt/app/"), "/opt/app/Orvanta/");
  ::setenv("ORVANTA_DATA_DIR", "/tmp/elsewhere", 1);
  // The override replaces the whole path, with no Orvanta folder added.
  EXPECT_EQ(ResolveDataDir("/opt/app/"), "/tmp/elsewhere/");
  ::unsetenv("ORVANTA_DATA_DIR");
}

// The stem ends at the first dot and the extension starts after the last, so a.b.jpg gives a_jpg.
// With no dot both are empty, which leaves _.
TEST(DataFolder, SideFileNames) {
  struct Case { const char* map; const char* out; } cases[] = {
      {"C:/maps/city.dxf", "/d/city_dxf.UOB"}, {"a.b.jpg", "/d/a_jpg.UOB"},
      {"plano.bmp", "/d/plano_bmp.UOB"}, {"/m/noext", "/d/_.UOB"}};
  for (const auto& c : cases) EXPECT_EQ(SideFileName("/d/", c.map, ".UOB"), c.out) << c.map;
}
