// The values of the configuration dialog's "General" tab: what it shows of
// the configuration file, and the checks before they are saved. The keys,
// their limits and their check boxes come from the settings' field table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "settings/config_data.h"

namespace orvanta {

// The tab's fields: the sizes as the operator typed them, everything else
// as the settings hold it.
struct GeneralValues {
  std::string Width = "800";
  std::string Height = "600";
  struct_CONFIG_DATA Settings;
};

inline constexpr const char* kMissingWidth = "Missing data: width";
inline constexpr const char* kMissingHeight = "Missing data: height";

// What the tab shows of the settings: the number of decimals within its
// limits, and a map type other than 0, 1 or 2 as no start-up map.
GeneralValues GeneralValuesFrom(const struct_CONFIG_DATA& settings);

// What the file holds, as the tab shows it.
GeneralValues ReadGeneralValues(const std::string& cfgFile);

// 1 when the file name ends in ".DXF" in any case, else 2.
int32_t MapTypeForFile(std::string_view path);

// The settings to save, or the message that says why nothing is saved: a
// width or height that is not an integer, or one out of its range.
std::variant<struct_CONFIG_DATA, std::string> CheckGeneralValues(const GeneralValues& values);

}  // namespace orvanta
