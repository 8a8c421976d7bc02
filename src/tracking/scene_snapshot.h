// What the screen reads of the tracked objects: a copy the engine brings up
// to date at each frame, so that painting, hit tests and hints never touch
// the engine's own objects, which the record thread changes meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tracking/geofence_index.h"
#include "tracking/short_string.h"
#include "tracking/trail.h"

namespace orvanta {

struct ObjectView {
  std::string name;  // the component name, to find the object again
  std::int32_t type = 0;
  std::int32_t id = 0;
  double x = 0, y = 0;      // world position
  bool positionValid = false;  // x and y came from texts that convert
  std::int32_t picture = -1;  // into SceneSnapshot::pictures
  bool shown = false;         // the map on show shows it now
  // A landmark or a user's object: never drawn faded, no heading arrow.
  bool landmark = false;
  std::int64_t lastReportMs = -1;  // on the engine's clock
  bool hasHeading = false;
  double headingX = 0, headingY = 0;  // world units, y up
  ShortString<64> description;
  std::vector<TrailPoint> trail;  // oldest first; empty while trails are off
};

struct SceneSnapshot {
  std::vector<ObjectView> objects;    // in creation order
  std::vector<std::string> pictures;  // picture names, by index
  std::shared_ptr<const std::vector<FenceShape>> fences;  // the geofences' outlines
  // Counts the updates that changed anything: a frame that finds the same
  // number has nothing new to draw.
  std::uint64_t version = 0;
};

}  // namespace orvanta
