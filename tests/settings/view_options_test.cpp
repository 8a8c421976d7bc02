/*
 * Checks that view options survive being written and read back, and that a damaged file costs only
 * the lines that are wrong.
 */
#include "settings/view_options.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

TEST(ViewOptions, RoundTripAndDefaults) {
  test::TempDir dir;
  const std::string path = dir.file("orvanta.view");
  EXPECT_EQ(ReadViewOptions(path), ViewOptions{}) << "no file: every default";
  ViewOptions o;
  o.labels = o.heading = o.timeStamps = o.channelStrip = o.fillWindow = o.scaleBar = o.clusters = true;
  o.trailPoints = 20;
  o.staleSeconds = 30;
  o.alertQuietSeconds = 45;
  o.centerPlace = ViewOptions::CenterPlace::WhereLeft;
  o.centerX = 120;
  o.centerY = 640;
  ASSERT_TRUE(WriteViewOptions(path, o));
  // An option left out by either the writer or the reader would come back as its default and break
  // this comparison.
  EXPECT_EQ(ReadViewOptions(path), o);
}

TEST(ViewOptions, JunkFallsBackLineByLineAndNumbersStayWithinLimits) {
  test::TempDir dir;
  const std::string path = dir.file("orvanta.view");
  ASSERT_TRUE(writeTextLines(path, {"[VIEW]", "LABELS=1", "TRAIL=100000", "STALE=-1", "HEADING=yes please",
                                    "ALERTQUIET=1000000000", "CENTERPLACE=7", "\x01\x02junk", "TIMESTAMPS=1"}));
  // Numbers outside the limits move to the nearest one: TRAIL=100000 to kMaxTrailPoints, STALE=-1
  // to 0. TIMESTAMPS stands after the junk line, so it shows that reading goes on past it.
  const ViewOptions o = ReadViewOptions(path);
  EXPECT_TRUE(o.labels);
  EXPECT_TRUE(o.timeStamps);
  EXPECT_FALSE(o.heading) << "not a number: the default";
  EXPECT_EQ(o.trailPoints, ViewOptions::kMaxTrailPoints);
  EXPECT_EQ(o.staleSeconds, 0);
  EXPECT_EQ(o.alertQuietSeconds, ViewOptions::kMaxSeconds);
  EXPECT_EQ(o.centerPlace, ViewOptions::CenterPlace::WhereLeft);
}

}  // namespace
}  // namespace orvanta
