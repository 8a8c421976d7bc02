// Coordinates between reference systems through PROJ, as the control will
// use it: definitions as users write them, longitude or easting first, and
// points that can't be placed marked, never wrong.
#include "georeference/crs_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvanta {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Madrid, Puerta del Sol, in WGS84 and in ETRS89 / UTM zone 30N.
constexpr double kLon = -3.7037902, kLat = 40.4167754;
constexpr double kEasting = 440291.0, kNorthing = 4474254.0;

TEST(CrsTransform, DefinitionsAsUsersWriteThemWithLongitudeOrEastingFirst) {
  const char* utm30[] = {
      "EPSG:25830",
      "+proj=utm +zone=30 +ellps=GRS80 +units=m +no_defs",
      R"(PROJCS["ETRS89 / UTM zone 30N",GEOGCS["ETRS89",DATUM["European_Terrestrial_Reference_System_1989",)"
      R"(SPHEROID["GRS 1980",6378137,298.257222101]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],)"
      R"(PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",-3],)"
      R"(PARAMETER["scale_factor",0.9996],PARAMETER["false_easting",500000],PARAMETER["false_northing",0],)"
      R"(UNIT["metre",1]])",
  };
  for (const char* target : utm30) {
    std::string error;
    const auto t = CrsTransform::Create("EPSG:4326", target, error);
    ASSERT_TRUE(t) << error;
    EXPECT_FALSE(t->TargetIsGeographic());
    std::vector<double> x{kLon}, y{kLat};
    t->Transform(x, y);
    EXPECT_NEAR(x[0], kEasting, 2.0) << target;
    EXPECT_NEAR(y[0], kNorthing, 2.0) << target;
  }
  // And back: a landmark placed on the map goes to servers in degrees.
  std::string error;
  const auto back = CrsTransform::Create("EPSG:25830", "EPSG:4326", error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(back->TargetIsGeographic());
  std::vector<double> x{kEasting}, y{kNorthing};
  back->Transform(x, y);
  EXPECT_NEAR(x[0], kLon, 1e-4);
  EXPECT_NEAR(y[0], kLat, 1e-4);
}

TEST(CrsTransform, DefinitionsThatCannotBeReadAreNamed) {
  const struct {
    const char* from;
    const char* to;
    const char* said;
  } cases[] = {
      {"EPSG:4326", "garbage \x01\xff", "The coordinate system \"garbage"},
      {"EPSG:999999", "EPSG:25830", "The coordinate system \"EPSG:999999\" can't be read"},
      {"EPSG:4326", "", "The coordinate system \"\" can't be read"},
      {"EPSG:4326", "+proj=pipeline +step +proj=unitconvert", "The coordinate system"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(CrsTransform::Create(c.from, c.to, error), nullptr) << c.to;
    EXPECT_EQ(error.find(c.said), 0u) << error;
  }
}

// Positions that can't be placed come out as NaN, each on its own; the
// points beside them transform as usual.
TEST(CrsTransform, PointsThatCannotBePlacedAreMarked) {
  std::string error;
  const auto t = CrsTransform::Create("EPSG:4326", "EPSG:25830", error);
  ASSERT_TRUE(t) << error;
  std::vector<double> x{kNaN, 1e300, kLon, -3.7, kLon, 150.0};
  std::vector<double> y{kLat, kLat, 91.0, 40.4, kLat, 40.0};
  t->Transform(x, y);
  for (std::size_t i : {0u, 1u, 2u, 5u}) {  // not finite, not a latitude, outside the zone's area of use
    EXPECT_TRUE(std::isnan(x[i]) && std::isnan(y[i])) << i << ": " << x[i] << ", " << y[i];
  }
  EXPECT_NEAR(x[4], kEasting, 2.0);
  EXPECT_FALSE(std::isnan(x[3]));
}

}  // namespace
}  // namespace orvanta
