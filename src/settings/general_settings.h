// The values of the configuration dialog's "General" tab: what it shows of
// the configuration file, and the checks before they are saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "settings/config_data.h"

namespace orvanta {

// The tab's fields as texts and states, as the operator sees them.
struct GeneralValues {
  std::string Width = "800";
  std::string Height = "600";
  std::string DefMap;
  std::string TypeMap = "0";
  std::string Legend;
  int NumDec = 0;  // the up-down position, 0 to 3
  bool FillClosed = true, Silent = false, ChangeMap = true, LoadMap = true, SesionLog = true;
  bool Tcp = true, Udp = true, Rs232 = false, Gps = false, Func = false;
};

inline constexpr int kMinNumDec = 0;
inline constexpr int kMaxNumDec = 3;
// Sizes the control can take: one toolbar button wide, the toolbar and the
// print's margin high, and no more than a large screen's pixels.
inline constexpr int32_t kMinControlWidth = 32;
inline constexpr int32_t kMinControlHeight = 64;
inline constexpr int32_t kMaxControlSide = 8192;

inline constexpr const char* kMissingWidth = "Missing data: width";
inline constexpr const char* kMissingHeight = "Missing data: height";

// What the file holds, not what ConfigData holds: a missing file, key or a
// value that is not an integer gives the key's default. A map type other
// than 0, 1 or 2 empties the start-up map and shows type "0".
GeneralValues ReadGeneralValues(const std::string& cfgFile);

// 1 when the file name ends in ".DXF" in any case, else 2.
int32_t MapTypeForFile(std::string_view path);

// The settings to save, or the message that says why nothing is saved: a
// width or height that is not an integer, or one out of range.
std::variant<SavedSettings, std::string> CheckGeneralValues(const GeneralValues& values);

}  // namespace orvanta
