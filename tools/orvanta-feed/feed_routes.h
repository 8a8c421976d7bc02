// Where the fed objects go: a random walk inside a rectangle, or along the
// polylines and lines of a DXF drawing.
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
  std::size_t pathCount() const { return paths_.size(); }
  const Extent& extent() const { return extent_; }
  Point randomPoint();
  // A random vertex of the paths (a random point when there are none), so a
  // landmark stands where vehicles pass.
  Point randomPathPoint();

 private:
  struct Walker {
    Point at;
    std::size_t path = 0, segment = 0;
    double along = 0;  // distance into the segment
    int direction = 1;
  };
  Point advanceOnPath(Walker& w);

  Extent extent_;
  double step_;
  std::mt19937 rng_;
  std::vector<Walker> walkers_;
  std::vector<std::vector<Point>> paths_;
};

}  // namespace orvanta::feed
