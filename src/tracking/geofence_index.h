// The geofences placed on the map on show, and the test of a position
// against them: GEOS prepared polygons and plain circles, found through a
// grid over the fences' bounding boxes so that a position tests only the
// fences near it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "georeference/geofence_file.h"

struct GEOSGeom_t;
struct GEOSPrepGeom_t;

namespace orvanta {

// A fence in map coordinates.
struct MapFence {
  std::string name;  // code page 1252
  bool circle = false;
  FencePoint centre;
  double radius = 0;  // map units, or metres on a map in degrees
  std::vector<std::vector<FenceRing>> parts;  // a polygon's
};

// What the screen draws of a fence: its outline in map coordinates.
struct FenceShape {
  std::string name;
  std::vector<FenceRing> rings;
  FencePoint label;  // where its name goes
};

class GeofenceIndex {
 public:
  GeofenceIndex();
  ~GeofenceIndex();
  GeofenceIndex(const GeofenceIndex&) = delete;
  GeofenceIndex& operator=(const GeofenceIndex&) = delete;

  // Replaces the fences. `geodesic`: the map is in degrees and circles'
  // radii are metres. A polygon GEOS finds invalid (one that crosses
  // itself) is left out, with a line in `problems`.
  void Set(std::vector<MapFence> fences, bool geodesic, std::vector<std::string>& problems);
  std::size_t Size() const { return fences_.size(); }
  const MapFence& Fence(std::size_t i) const;
  // The fences' outlines for the screen.
  std::vector<FenceShape> Shapes() const;

  // The fences that hold the point, in fence order, into `out`.
  void Containing(double x, double y, std::vector<std::uint32_t>& out) const;

 private:
  struct Geos;
  struct Box {
    double minX, minY, maxX, maxY;
    bool Holds(double x, double y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
  };
  struct Entry {
    MapFence fence;
    Box box;
    GEOSGeom_t* geometry = nullptr;  // a polygon's, and its prepared form
    const GEOSPrepGeom_t* prepared = nullptr;
  };
  bool Holds(const Entry& entry, double x, double y) const;

  std::unique_ptr<Geos> geos_;
  std::vector<Entry> fences_;
  bool geodesic_ = false;
  // The grid: cells of the box around every fence, each listing the fences
  // whose box meets it.
  Box all_{0, 0, 0, 0};
  int columns_ = 0, rows_ = 0;
  double cellWidth_ = 1, cellHeight_ = 1;
  std::vector<std::vector<std::uint32_t>> cells_;
};

}  // namespace orvanta
