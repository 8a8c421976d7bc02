// Overlays read through GDAL and placed on the map's system: what each kind
// of file gives, and the files that would cost without bound.
#include "georeference/vector_overlay.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/files.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

TEST(VectorOverlay, EachKindGivesItsPointsLinesAndPolygonsPlacedOnTheMap) {
  test::TempDir dir;
  ASSERT_TRUE(writeFileAtomic(dir.file("zones.geojson"), R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"name":"Zone"},"geometry":{"type":"Polygon","coordinates":[[[-3.705,40.417],[-3.703,40.417],[-3.703,40.418],[-3.705,40.417]]]}},
    {"type":"Feature","properties":{"name":"Road"},"geometry":{"type":"MultiLineString","coordinates":[[[-3.70,40.41],[-3.69,40.41]],[[-3.70,40.42],[-3.69,40.42]]]}},
    {"type":"Feature","properties":{},"geometry":null}]})"));
  const Overlay zones = ReadOverlay(dir.file("zones.geojson"), "EPSG:25830");
  EXPECT_TRUE(zones.problems.empty());
  ASSERT_EQ(zones.features.size(), 3u);  // the polygon, and the road's two lines
  EXPECT_EQ(zones.features[0].kind, OverlayFeature::Kind::Polygon);
  EXPECT_EQ(zones.features[0].name, "Zone");
  EXPECT_NEAR(zones.features[0].parts[0][0].x, 440150, 200) << "UTM 30N metres";
  EXPECT_EQ(zones.features[1].kind, OverlayFeature::Kind::Line);

  // On a map in map units a file in degrees has no place.
  const Overlay none = ReadOverlay(dir.file("zones.geojson"), "");
  EXPECT_TRUE(none.features.empty());
  ASSERT_EQ(none.problems.size(), 1u);
  EXPECT_NE(none.problems[0].find("the map has no coordinate system"), std::string::npos);
  EXPECT_FALSE(IsOverlayFile("map.dxf"));
  EXPECT_TRUE(IsOverlayFile("ROUTE.GPX"));
}

// Under AddressSanitizer every reallocation copies, and GDAL grows a track's
// line a point at a time: a hundredth of the points there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kGpxPoints = 10'000;
#else
constexpr int kGpxPoints = 1'000'000;
#endif

TEST(VectorOverlay, AGpxOfAMillionPointsIsReadWholeAndTracksAreNotReadTwice) {
  test::TempDir dir;
  std::string gpx = R"(<?xml version="1.0"?><gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1"><trk><name>long</name><trkseg>)";
  gpx.reserve(60u << 20);
  char point[96];
  for (int i = 0; i < kGpxPoints; ++i) {
    std::snprintf(point, sizeof point, R"(<trkpt lat="%.6f" lon="%.6f"/>)", 40 + i * 1e-6, -3 - i * 1e-6);
    gpx += point;
  }
  gpx += "</trkseg></trk></gpx>";
  ASSERT_TRUE(writeFileAtomic(dir.file("long.gpx"), gpx));
  const Overlay overlay = ReadOverlay(dir.file("long.gpx"), "EPSG:4326");
  EXPECT_TRUE(overlay.problems.empty());
  EXPECT_EQ(overlay.points, static_cast<std::size_t>(kGpxPoints));
  ASSERT_EQ(overlay.features.size(), 1u);
  EXPECT_EQ(overlay.features[0].kind, OverlayFeature::Kind::Line);
}

}  // namespace
}  // namespace orvanta
