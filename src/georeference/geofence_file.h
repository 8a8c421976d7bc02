// The geofences of the data folder (geofences.geojson): circles and
// polygons with names, as GeoJSON (RFC 7946) in WGS84 longitude and
// latitude, or in the map's own units when the map has no coordinate
// system. Read and written through GDAL's GeoJSON driver, so that other
// GIS tools, hosts and server-side tools can read and write the file too.
//
// A circle is written as the polygon other tools draw, with "shape":
// "circle", its centre and its radius (metres in WGS84, map units
// otherwise) among the properties, which the control checks against.
// Fences in map units carry "units": "map".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta {

struct FencePoint {
  double x = 0, y = 0;  // longitude and latitude, or map units
  friend bool operator==(const FencePoint&, const FencePoint&) = default;
};
using FenceRing = std::vector<FencePoint>;  // closed: the last point is the first

struct Geofence {
  std::string name;  // code page 1252
  bool circle = false;
  FencePoint centre;  // a circle's
  double radius = 0;  // a circle's: metres in WGS84, else map units
  // A polygon's parts, each its outer ring then its holes (a circle's
  // outline too, as the file holds it).
  std::vector<std::vector<FenceRing>> parts;

  friend bool operator==(const Geofence&, const Geofence&) = default;
};

struct GeofenceFile {
  bool mapUnits = false;
  std::vector<Geofence> fences;
  // What could not be read: one line per fence passed over, or the file.
  std::vector<std::string> problems;
};

inline constexpr const char* kGeofencesFileName = "geofences.geojson";
// Bounds that keep a file from costing without limit.
inline constexpr std::int64_t kMaxGeofenceFileBytes = 64ll << 20;
inline constexpr std::size_t kMaxFenceVertices = 100'000;

// A missing file has no fences and no problems.
GeofenceFile ReadGeofences(const std::string& path);
// Replaces the file (written beside, then renamed); false with `error`.
bool WriteGeofences(const std::string& path, const std::vector<Geofence>& fences, bool mapUnits,
                    std::string& error);
// The outline of a circle as a closed ring of `points` points, for a circle
// in map units (metres on a projected map) or, with `geographic`, a radius
// in metres around a centre in degrees.
FenceRing CircleRing(FencePoint centre, double radius, bool geographic, int points = 72);

}  // namespace orvanta
