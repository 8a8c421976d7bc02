// Rasters that place themselves, read through GDAL window by window: what
// they say of their place, what a window reads, and the broken files real
// users have, each shown as far as it can be, with a clear line.
#include "georeference/geo_raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/files.h"
#include "support/rasters.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

using namespace test;

// 400 x 200 pixels of 2 m from (440000, 4474000) down, in ETRS89 / UTM 30N.
constexpr std::array<double, 6> kUtm{440000, 2, 0, 4474400, 0, -2};

std::vector<std::uint8_t> read(const GeoRaster& raster, double x, double y, double w, double h, int outW, int outH,
                               std::string& broken) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(outW) * outH * 4);
  if (!raster.Read(x, y, w, h, outW, outH, rgba.data(), broken)) rgba.clear();
  return rgba;
}

bool writeText(const std::string& path, const std::string& text) { return writeFileAtomic(path, text); }

TEST(GeoRaster, AGeoTiffSaysWhereItIsAndReadsByWindow) {
  TempDir dir;
  const std::string tif = dir.file("aerial.tif");
  ASSERT_TRUE(WriteCopy(PatternRaster(400, 200, kUtm, "EPSG:25830"), "GTiff", tif, {"TILED=YES"}));
  ASSERT_TRUE(AddOverviews(tif, {2, 4}));
  std::string error;
  const auto raster = GeoRaster::Open(tif, error);
  ASSERT_TRUE(raster) << error;
  EXPECT_EQ(raster->Width(), 400);
  EXPECT_EQ(raster->Height(), 200);
  EXPECT_EQ(raster->Extent(), (GeoRect{440000, 4474000, 440800, 4474400}));
  EXPECT_NE(raster->Crs().find("UTM zone 30N"), std::string::npos);
  EXPECT_EQ(raster->Overviews(), 2);

  // A window at its own size is its pixels; at a quarter, every fourth.
  std::string broken;
  auto rgba = read(*raster, 100, 50, 40, 20, 40, 20, broken);
  ASSERT_FALSE(rgba.empty()) << broken;
  for (int y : {0, 19})
    for (int x : {0, 39}) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * 40 + x) * 4];
      EXPECT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}),
                (std::array<std::uint8_t, 4>{PatternAt(100 + x, 50 + y)[0], PatternAt(100 + x, 50 + y)[1], 90, 255}))
          << x << ", " << y;
    }
  rgba = read(*raster, 0, 0, 400, 200, 100, 50, broken);
  ASSERT_FALSE(rgba.empty()) << broken;
  EXPECT_NEAR(rgba[(10 * 100 + 10) * 4], 40, 4);  // red of pixel 40 of the full level
  EXPECT_TRUE(broken.empty()) << broken;
}

TEST(GeoRaster, WorldFilesPlaceAnImageOrAreNamed) {
  TempDir dir;
  const std::string png = dir.file("scan.png");
  ASSERT_TRUE(WriteCopy(PatternRaster(40, 20, {0, 1, 0, 0, 0, 1}, nullptr), "PNG", png));
  removeFile(png + ".aux.xml");
  const struct {
    const char* name;
    const char* text;
    bool placed;
  } cases[] = {
      {"scan.pgw", "2.0\n0\n0\n-2.0\n440001\n4474399\n", true},
      {"scan.wld", "2.0\n0\n0\n-2.0\n440001\n4474399\n", true},
      {"scan.pgw", "0\n0\n0\n0\n440001\n4474399\n", false},     // no pixel size
      {"scan.pgw", "two\nzero\n0\nminus\nx\ny\n", false},         // text
      {"scan.pgw", "2.0\n0\n", false},                           // cut short
  };
  for (const auto& c : cases) {
    for (const char* old : {"scan.pgw", "scan.wld"}) removeFile(dir.file(old));
    ASSERT_TRUE(writeText(dir.file(c.name), c.text));
    std::string error;
    const auto raster = GeoRaster::Open(png, error);
    EXPECT_EQ(raster != nullptr, c.placed) << c.name << ": " << c.text;
    if (raster) {
      EXPECT_EQ(raster->Extent(), (GeoRect{440000, 4474360, 440080, 4474400}));
      EXPECT_TRUE(error.empty());
    } else {
      EXPECT_NE(error.find("The world file " + dir.file(c.name) + " can't be used"), std::string::npos) << error;
    }
  }
  // Without any, it is a plain picture: nothing to tell.
  for (const char* old : {"scan.pgw", "scan.wld"}) removeFile(dir.file(old));
  std::string error;
  EXPECT_EQ(GeoRaster::Open(png, error), nullptr);
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_TRUE(PlacingFilesBeside(png).empty());
}

// Classic little-endian TIFF: the width and height tags made LONG and set.
void declareSize(const std::string& tif, std::uint32_t width, std::uint32_t height) {
  std::string bytes;
  ASSERT_TRUE(readWholeFile(tif, bytes));
  ASSERT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
  std::uint32_t ifd = 0;
  std::memcpy(&ifd, &bytes[4], 4);
  std::uint16_t count = 0;
  std::memcpy(&count, &bytes[ifd], 2);
  for (std::uint16_t i = 0; i < count; ++i) {
    char* entry = &bytes[ifd + 2 + 12 * i];
    std::uint16_t tag = 0;
    std::memcpy(&tag, entry, 2);
    if (tag != 256 && tag != 257) continue;
    const std::uint16_t longType = 4;
    const std::uint32_t value = tag == 256 ? width : height;
    std::memcpy(entry + 2, &longType, 2);
    std::memcpy(entry + 8, &value, 4);
  }
  std::ofstream(tif, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(GeoRaster, HugeOrBrokenGeoTiffsShowWhatTheyCanWithALine) {
  TempDir dir;
  // Declares 10^9 x 10^9 pixels and holds 64 x 64.
  const std::string huge = dir.file("huge.tif");
  ASSERT_TRUE(WriteCopy(PatternRaster(64, 64, kUtm, "EPSG:25830"), "GTiff", huge));
  declareSize(huge, 1'000'000'000, 1'000'000'000);
  std::string error;
  {
    const auto raster = GeoRaster::Open(huge, error);
    ASSERT_TRUE(raster) << error;
    std::string broken;
    EXPECT_TRUE(read(*raster, 0, 0, raster->Width(), raster->Height(), 800, 600, broken).empty());
    EXPECT_NE(broken.find("too large to read at this zoom"), std::string::npos) << broken;
  }
  // Overviews beside it that are garbage: the full level still reads.
  const std::string tif = dir.file("aerial.tif");
  ASSERT_TRUE(WriteCopy(PatternRaster(400, 200, kUtm, "EPSG:25830"), "GTiff", tif));
  ASSERT_TRUE(writeText(tif + ".ovr", std::string(4096, '\x5a')));
  const auto raster = GeoRaster::Open(tif, error);
  ASSERT_TRUE(raster) << error;
  std::string broken;
  const auto rgba = read(*raster, 0, 0, 400, 200, 100, 50, broken);
  ASSERT_FALSE(rgba.empty()) << broken;
}

class MbtilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string set = dir.file("town.mbtiles");
  // 512 x 512 pixels of web-mercator zoom 16 (2.389 m) over Madrid: 2 x 2
  // tiles at level 16, one at 15 and 14.
  void SetUp() override {
    const double res = 2.388657133911758, x0 = -412302.0 - 256 * res, y0 = 4926000.0 + 256 * res;
    ASSERT_TRUE(WriteCopy(PatternRaster(512, 512, {x0, res, 0, y0, 0, -res}, "EPSG:3857"), "MBTiles", set,
                          {"TILE_FORMAT=PNG"}));
    ASSERT_TRUE(AddOverviews(set, {2, 4}));
  }
  std::unique_ptr<GeoRaster> open() {
    std::string error;
    auto raster = GeoRaster::Open(set, error);
    EXPECT_TRUE(raster) << error;
    return raster;
  }
  // Share of pixels without colour in the whole set read at a size.
  double holes(const GeoRaster& raster, int size, std::string& broken) {
    const auto rgba = read(raster, 0, 0, raster.Width(), raster.Height(), size, size, broken);
    if (rgba.empty()) return 1;
    std::size_t n = 0;
    for (std::size_t i = 3; i < rgba.size(); i += 4) n += rgba[i] == 0;
    return static_cast<double>(n) / (rgba.size() / 4);
  }
};

TEST_F(MbtilesTest, ATileSetIsWebMercatorWithItsLevels) {
  const auto raster = open();
  ASSERT_TRUE(raster);
  EXPECT_NE(raster->Crs().find("Pseudo-Mercator"), std::string::npos) << raster->Crs();
  EXPECT_GE(raster->Overviews(), 1);
  std::string broken;
  EXPECT_EQ(holes(*raster, 128, broken), 0.0) << broken;
}

TEST_F(MbtilesTest, AMissingLevelIsDrawnFromTheNearestThatExists) {
  ASSERT_TRUE(RunSql(set, "DELETE FROM tiles WHERE zoom_level = 16"));
  const auto raster = open();
  ASSERT_TRUE(raster);
  std::string broken;
  EXPECT_EQ(holes(*raster, raster->Width(), broken), 0.0) << broken;
}

TEST_F(MbtilesTest, BrokenSetsShowWhatTheyCanAndNameTheRest) {
  // Tiles that are not images, a tile row of -1, no metadata.
  ASSERT_TRUE(RunSql(set, "UPDATE tiles SET tile_data = x'89504e470d0a1a0a0000' WHERE zoom_level = 16 AND "
                          "tile_column = (SELECT MIN(tile_column) FROM tiles WHERE zoom_level = 16) AND tile_row = "
                          "(SELECT MIN(tile_row) FROM tiles WHERE zoom_level = 16)"));
  ASSERT_TRUE(RunSql(set, "INSERT INTO tiles VALUES (16, 0, -1, x'00')"));
  if (const auto raster = open()) {
    std::string broken;
    EXPECT_EQ(holes(*raster, raster->Width(), broken), 0.0);  // the broken tile from the level above
    EXPECT_FALSE(broken.empty());
  }
  ASSERT_TRUE(RunSql(set, "DELETE FROM metadata"));
  std::string error;
  if (const auto raster = GeoRaster::Open(set, error)) {
    std::string broken;
    holes(*raster, 256, broken);
  }
  // Not SQLite at all.
  ASSERT_TRUE(writeText(set, "this is no tile set\n"));
  EXPECT_EQ(GeoRaster::Open(set, error), nullptr);
}

}  // namespace
}  // namespace orvanta
