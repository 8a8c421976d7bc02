// What the operator chooses about the map's look beyond the control's
// defaults: labels, heading arrows, trails, faded stale objects, time
// stamps and a quiet time for alerts in the messages center, the channel
// strip, where the messages center opens, a map that fills its window, a
// scale bar and crowded objects merged.
// Every default is the control's plain behaviour. Kept in a file of its own
// ("orvanta.view" in the data folder), so the settings file stays as it is.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

struct ViewOptions {
  enum class CenterPlace { OverMap = 0, BelowMap = 1, WhereLeft = 2 };

  bool labels = false;
  bool heading = false;
  int trailPoints = 0;        // 0 off; at most kMaxTrailPoints
  int staleSeconds = 0;       // 0 off
  bool timeStamps = false;    // hh:mm:ss before messages-center lines
  int alertQuietSeconds = 0;  // 0: the plain no-repeat rule
  bool channelStrip = false;  // channel health at the top of the messages center
  CenterPlace centerPlace = CenterPlace::OverMap;
  int centerX = -1, centerY = -1;  // where it was left (WhereLeft)
  bool fillWindow = false;
  bool scaleBar = false;  // a bar in metres, on maps with a coordinate system
  bool clusters = false;  // crowded objects merged into one mark with their count

  static constexpr int kMaxTrailPoints = 1000;
  static constexpr int kMaxSeconds = 24 * 3600;

  friend bool operator==(const ViewOptions&, const ViewOptions&) = default;
};

// Reads the file; a missing file, a missing or bad line gives that
// option's default, and numbers are held within their limits.
ViewOptions ReadViewOptions(const std::string& path);
// Writes every option, by atomic replace; false when it cannot.
bool WriteViewOptions(const std::string& path, const ViewOptions& options);

}  // namespace orvanta
