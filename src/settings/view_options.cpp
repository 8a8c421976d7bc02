/*
 * Loads and stores view options as keys of one INI section. Reading starts from a default
 * ViewOptions and replaces its members one by one, so a file that cannot be loaded yields plain
 * defaults. Limits are applied on reading only; writing stores the values as given. A key has to
 * be spelled alike in both functions for its option to survive a round trip.
 */
#include "settings/view_options.h"

#include <algorithm>

#include "base/ini_file.h"

namespace orvanta {

namespace {
constexpr const char* kSection = "VIEW";

// The fallback is clamped as well, so it must lie between `low` and `high`. For TRAIL, 5000
// becomes 1000 and -3 becomes 0.
int bounded(const IniFile& ini, const char* key, int fallback, int low, int high) {
  return std::clamp(ini.readInteger(kSection, key, fallback), low, high);
}
}  // namespace

ViewOptions ReadViewOptions(const std::string& path) {
  ViewOptions o;
  IniFile ini;
  if (!ini.load(path)) return o;
  o.labels = ini.readBool(kSection, "LABELS", o.labels);
  o.heading = ini.readBool(kSection, "HEADING", o.heading);
  o.trailPoints = bounded(ini, "TRAIL", o.trailPoints, 0, ViewOptions::kMaxTrailPoints);
  o.staleSeconds = bounded(ini, "STALE", o.staleSeconds, 0, ViewOptions::kMaxSeconds);
  o.timeStamps = ini.readBool(kSection, "TIMESTAMPS", o.timeStamps);
  o.alertQuietSeconds = bounded(ini, "ALERTQUIET", o.alertQuietSeconds, 0, ViewOptions::kMaxSeconds);
  o.channelStrip = ini.readBool(kSection, "CHANNELS", o.channelStrip);
  // The bounds keep the cast within the enumerators 0 to 2; a new place needs a higher upper
  // bound.
  o.centerPlace = static_cast<ViewOptions::CenterPlace>(bounded(ini, "CENTERPLACE", 0, 0, 2));
  // -1 is both the fallback and the lowest value let through, so -50 also reads as -1.
  o.centerX = bounded(ini, "CENTERX", -1, -1, 100000);
  o.centerY = bounded(ini, "CENTERY", -1, -1, 100000);
  o.fillWindow = ini.readBool(kSection, "FILLWINDOW", o.fillWindow);
  o.scaleBar = ini.readBool(kSection, "SCALEBAR", o.scaleBar);
  o.clusters = ini.readBool(kSection, "CLUSTERS", o.clusters);
  return o;
}

bool WriteViewOptions(const std::string& path, const ViewOptions& o) {
  IniFile ini;
  // The result is ignored because a first save may find no file.
  ini.load(path);  // other lines of a hand-edited file stay
  ini.writeBool(kSection, "LABELS", o.labels);
  ini.writeBool(kSection, "HEADING", o.heading);
  ini.writeInteger(kSection, "TRAIL", o.trailPoints);
  ini.writeInteger(kSection, "STALE", o.staleSeconds);
  ini.writeBool(kSection, "TIMESTAMPS", o.timeStamps);
  ini.writeInteger(kSection, "ALERTQUIET", o.alertQuietSeconds);
  ini.writeBool(kSection, "CHANNELS", o.channelStrip);
  ini.writeInteger(kSection, "CENTERPLACE", static_cast<int>(o.centerPlace));
  ini.writeInteger(kSection, "CENTERX", o.centerX);
  ini.writeInteger(kSection, "CENTERY", o.centerY);
  ini.writeBool(kSection, "FILLWINDOW", o.fillWindow);
  ini.writeBool(kSection, "SCALEBAR", o.scaleBar);
  ini.writeBool(kSection, "CLUSTERS", o.clusters);
  return ini.save(path);
}

}  // namespace orvanta
