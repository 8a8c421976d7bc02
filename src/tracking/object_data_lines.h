// The text the object data dialog shows about one scene object, line by line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "georeference/map_crs.h"
#include "tracking/wire_records.h"

namespace orvanta {

// `mapName` is the object's own resolved map ("ALL", a path, ...).
// `where`, when the map has a coordinate system: its latitude and
// longitude, shown after X and Y.
std::vector<std::string> ObjectDataLines(const DataRecord& data, const std::string& mapName,
                                         std::optional<LonLat> where = std::nullopt);

}  // namespace orvanta
