// Overlays: GeoJSON, GPX and KML files drawn over the map (routes, zones,
// points of interest), read through GDAL's vector drivers and placed in
// the map's coordinate system. Only local files are read: a KML link to
// another file or a web address is never followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "georeference/geofence_file.h"

namespace orvanta {

struct OverlayFeature {
  enum class Kind { Point, Line, Polygon };
  Kind kind = Kind::Point;
  std::string name;  // code page 1252; may be empty
  // Point: one part of one point. Line: each line a part. Polygon: its
  // rings, outer and holes, as parts.
  std::vector<FenceRing> parts;
};

struct Overlay {
  std::vector<OverlayFeature> features;
  std::size_t points = 0;
  // What could not be read or placed, named once per file.
  std::vector<std::string> problems;
};

// Bounds that keep one file from costing without limit.
inline constexpr std::int64_t kMaxOverlayFileBytes = 256ll << 20;
inline constexpr std::size_t kMaxOverlayPoints = 2'000'000;

// Whether the file is of a kind an overlay can be (.geojson, .json, .gpx,
// .kml, in any case).
bool IsOverlayFile(const std::string& path);

// The data folder's overlays ("overlays/" in it, ending with "/").
std::string OverlayFolder(const std::string& dataDir);
// Copies a file into the overlays' folder (made when missing); false with
// `error` for a file of another kind or one that can't be copied.
bool AddOverlayFile(const std::string& dataDir, const std::string& path, std::string& error);

// Reads the file and places it on a map in `mapCrs` (a definition PROJ
// reads; empty: map units, for a file in no system of its own or in the
// map's units).
Overlay ReadOverlay(const std::string& path, const std::string& mapCrs);

}  // namespace orvanta
