// The sample town: a small riverside town of about 1.2 by 0.85 km, drawn in
// metres with the origin at its south-west corner.
#pragma once

#include <string>
#include <vector>

#include "dxf_writer.h"

namespace orvanta::town {

// Where the town's south-west corner lies in world coordinates. Away from
// (0, 0), where block definitions sit.
inline constexpr Pt kTownOrigin{5000, 3000};

struct Street {
  std::string name;
  std::vector<Pt> centre;  // centre line, as vehicles drive it (local coordinates)
  double width = 14;
};

// The streets of the town; their centre lines go to layer STREETS.
std::vector<Street> Streets();

// The whole drawing as DXF text.
std::string DrawTown();

}  // namespace orvanta::town
