// The coordinate system of the map on show, as the operator sees it: where
// a map point lies in longitude and latitude, how many metres a map unit
// covers on the ground, and distances measured on the ellipsoid.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "georeference/crs_transform.h"

namespace orvanta {

struct LonLat {
  double lon = 0, lat = 0;
};

// The definition in the ".prj" beside a map (same folder, same name up to
// the last "."), trimmed; empty when there is none. Larger than 64 KB is
// no definition: `error` says so.
std::string ReadPrjBeside(const std::string& mapPath, std::string& error);

class MapCrs {
 public:
  // Null, with `error` naming the definition, when PROJ can't read it.
  static std::unique_ptr<MapCrs> Create(const std::string& definition, std::string& error);

  const std::string& Definition() const { return definition_; }
  // In degrees: world x is longitude, y latitude.
  bool Geographic() const { return toLonLat_->SourceIsGeographic(); }
  std::optional<LonLat> ToLonLat(double x, double y) const;
  // Metres on the ground that one map unit along x covers at a map point;
  // none where the map has no place on Earth.
  std::optional<double> MetresPerUnit(double x, double y) const;

 private:
  MapCrs(std::string definition, std::unique_ptr<CrsTransform> toLonLat)
      : definition_(std::move(definition)), toLonLat_(std::move(toLonLat)) {}
  std::string definition_;
  std::unique_ptr<CrsTransform> toLonLat_;
};

// The definition as WKT, the way GIS tools write a ".prj", named `name`
// when one is given; empty when PROJ can't read it.
std::string CrsAsWkt(const std::string& definition, const std::string& name = {});

// Metres between two points on the WGS84 ellipsoid (the geodesic).
double GeodesicMetres(LonLat a, LonLat b);

// "Lat: 40.416775  Lon: -3.703790" for the coordinate caption.
std::string LatLonText(LonLat p);

}  // namespace orvanta
