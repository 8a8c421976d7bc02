// Geofences for the benchmarks: `count` star-shaped polygons of `vertices`
// corners each (simple, never crossing themselves), spread over the extent
// on a grid, in map units.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "georeference/geofence_file.h"

namespace orvanta::bench {

inline std::vector<Geofence> MakeFences(int count, int vertices, double width, double height) {
  std::vector<Geofence> fences;
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  const double cellW = width / side, cellH = height / side;
  for (int i = 0; i < count; ++i) {
    const double cx = (i % side + 0.5) * cellW, cy = (i / side + 0.5) * cellH;
    const double r = 0.4 * std::min(cellW, cellH);
    FenceRing ring;
    for (int k = 0; k <= vertices; ++k) {
      const double a = 2 * M_PI * (k % vertices) / vertices;
      const double rk = r * (0.75 + 0.25 * std::sin(7 * a + i));
      ring.push_back({cx + rk * std::cos(a), cy + rk * std::sin(a)});
    }
    fences.push_back({"fence " + std::to_string(i + 1), false, {}, 0, {{std::move(ring)}}});
  }
  return fences;
}

}  // namespace orvanta::bench
