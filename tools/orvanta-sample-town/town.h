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

// Where the town lies on Earth: a transverse Mercator grid on GRS80 (ETRS89)
// whose false origin puts the town's middle on Madrid's Puerta del Sol.
inline constexpr const char* kTownCrs =
    "+proj=tmerc +lat_0=40.4167754 +lon_0=-3.7037902 +k=1 +x_0=5600 +y_0=3425 +ellps=GRS80 "
    "+units=m +no_defs +type=crs";
inline constexpr const char* kTownCrsName = "Orvanta sample town grid (transverse Mercator on ETRS89)";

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
