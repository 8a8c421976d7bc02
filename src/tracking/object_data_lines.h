// The text the object data dialog shows about one scene object, line by line.
#pragma once

#include <string>
#include <vector>

#include "tracking/wire_records.h"

namespace orvanta {

// `mapName` is the object's own resolved map ("ALL", a path, ...).
std::vector<std::string> ObjectDataLines(const DataRecord& data, const std::string& mapName);

}  // namespace orvanta
