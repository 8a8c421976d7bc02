// The demo's data folder: the town drawing as the start-up map, a UDP
// channel for the feed, a view an operator watching traffic wants, two
// geofences and a bus route as an overlay.
#pragma once

#include <string>

#include "settings/view_options.h"

namespace orvanta::town {

inline constexpr const char* kTownFileName = "town.dxf";
inline constexpr const char* kTownPrjName = "town.prj";

// Labels, heading arrows, trails of 20 positions, objects stale after 30 s,
// time stamps, alerts quiet for 30 s, the channel strip and the scale bar.
ViewOptions SampleViewOptions();

// Writes into `dir` (created when missing) each file that is not there yet,
// so that what was changed since stays: the town drawing and its .prj
// (town.prj, its place on Earth as WKT), orvanta.cfg
// opening it, map.udp with a channel 127.0.0.1#4444@5555, an empty map.tcp
// (the feed serves no TCP channel), orvanta.view, geofences.geojson (a
// circle on the market and the station's yard, in WGS84) and
// overlays/bus_route.geojson.
// False with `error` naming the file that could not be written.
bool WriteSampleFolder(const std::string& dir, std::string& error);

}  // namespace orvanta::town
