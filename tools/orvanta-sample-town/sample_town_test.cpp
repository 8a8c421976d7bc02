// The demo's data folder holds what the demo starts from, and keeps what
// was changed in it since.
#include <gtest/gtest.h>

#include "settings/view_options.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "georeference/geofence_file.h"
#include "georeference/vector_overlay.h"
#include "sample_folder.h"
#include "town.h"
#include "support/temp_dir.h"

namespace orvanta::town {
namespace {

TEST(SampleFolder, HoldsTheTownItsChannelAndAnOperatorsView) {
  test::TempDir temp;
  const std::string dir = temp.file("demo");
  std::string error;
  ASSERT_TRUE(WriteSampleFolder(dir, error)) << error;
  const FilePaths paths = MakeFilePaths(dir);

  const ViewOptions view = ReadViewOptions(paths.ViewOptionsFile);
  EXPECT_TRUE(view.labels);
  EXPECT_TRUE(view.heading);
  EXPECT_EQ(view.trailPoints, 20);
  EXPECT_EQ(view.staleSeconds, 30);
  EXPECT_TRUE(view.timeStamps);
  EXPECT_EQ(view.alertQuietSeconds, 30);
  EXPECT_TRUE(view.channelStrip);
  EXPECT_EQ(view.centerPlace, ViewOptions::CenterPlace::BelowMap);
  EXPECT_TRUE(view.fillWindow);

  IniFile cfg;
  ASSERT_TRUE(cfg.load(paths.CfgFile));
  EXPECT_EQ(cfg.readString("ORVANTA", "DEFMAP", ""), kTownFileName);
  EXPECT_EQ(cfg.readInteger("ORVANTA", "TYPEMAP", 0), 1);
  std::vector<std::string> channels;
  ASSERT_TRUE(readTextLines(paths.UdpChannelsFile, channels));
  EXPECT_EQ(channels, std::vector<std::string>{"127.0.0.1#4444@5555"});
  ASSERT_TRUE(readTextLines(paths.TcpChannelsFile, channels));
  EXPECT_TRUE(channels.empty()) << "no TCP channel that nothing serves";
  EXPECT_GT(fileSize(paths.DataDir + kTownFileName), 100000);
  // A geofence on the market and one on the station's yard, in WGS84 near
  // the Puerta del Sol; the bus route over the town.
  const GeofenceFile fences = ReadGeofences(paths.DataDir + kGeofencesFileName);
  ASSERT_EQ(fences.fences.size(), 2u);
  EXPECT_FALSE(fences.mapUnits);
  EXPECT_NEAR(fences.fences[0].centre.x, -3.7058, 0.001);
  EXPECT_NEAR(fences.fences[0].centre.y, 40.4164, 0.001);
  const Overlay route = ReadOverlay(paths.DataDir + "overlays/bus_route.geojson", kTownCrs);
  EXPECT_TRUE(route.problems.empty());
  EXPECT_EQ(route.features.size(), 4u);

  // Run again over an operator's own view: it stays.
  ViewOptions own;
  own.trailPoints = 5;
  ASSERT_TRUE(WriteViewOptions(paths.ViewOptionsFile, own));
  ASSERT_TRUE(WriteSampleFolder(dir, error)) << error;
  EXPECT_EQ(ReadViewOptions(paths.ViewOptionsFile), own);
}

}  // namespace
}  // namespace orvanta::town
