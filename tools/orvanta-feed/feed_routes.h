// Where the fed objects go: a random walk inside a rectangle, or along the
// polylines and lines of a DXF drawing; a step per update, or driven in time
// at street speeds with stops and spells out of touch.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvanta::feed {

struct Point {
  double x = 0, y = 0;
};

struct Extent {
  double minX = 0, minY = 0, maxX = 1000, maxY = 1000;
};

// Traffic in time: each object keeps one speed, map units taken as metres.
struct Driving {
  double minKmh = 30, maxKmh = 60;
  double stoppingShare = 0;  // objects that stop now and then for a few seconds
  double quietShare = 0;     // objects that now and then report nothing for a minute or two
};

// Where an object is at a moment of the run, and whether it reports.
struct Report {
  Point at;
  double kmh = 0;      // 0 while it stands
  bool quiet = false;  // out of touch: nothing is sent for it
};

class Routes {
 public:
  // Random walks of `step` map units per update inside `extent`.
  Routes(int objects, Extent extent, double step, std::uint32_t seed);
  // Walks along the drawing's paths; false (with `error`) when the file has
  // none. The extent becomes the drawing's.
  // Only the entities of `layer` when it is not empty.
  bool loadDxf(const std::string& file, std::string& error, const std::string& layer = {});

  Point start(int object);  // first position of an object
  Point next(int object);   // its next position
  // Objects from now on drive in time (call before start).
  void setDriving(const Driving& driving);
  // The object `seconds` into the run, moved on from its last report at
  // its speed; seconds only grow from call to call.
  Report drive(int object, double seconds);
  std::size_t pathCount() const { return paths_.size(); }
  const Extent& extent() const { return extent_; }
  Point randomPoint();
  // A random point on the paths (a random point when there are none), so a
  // landmark stands where vehicles pass; `clearance` away from the other
  // paths where a few tries find such a place.
  Point randomPathPoint(double clearance = 0);

 private:
  struct Walker {
    Point at;
    std::size_t path = 0, segment = 0;
    double along = 0;  // distance into the segment
    int direction = 1;
    // Driving in time.
    double unitsPerSecond = 0, lastSeconds = 0;
    bool stops = false, goesQuiet = false;
    double toNextStop = 0, standsUntil = 0;
    double quietFrom = 0, quietUntil = 0;
  };
  void startDriving(Walker& w);
  Point advanceOnPath(Walker& w, double distance);
  Point randomStep(Walker& w, double distance);
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  Extent extent_;
  double step_;
  bool driving_ = false;
  Driving driveRules_;
  std::mt19937 rng_;
  std::vector<Walker> walkers_;
  std::vector<std::vector<Point>> paths_;
};

}  // namespace orvanta::feed
