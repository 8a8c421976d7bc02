// Each object's track in a session log: its positions in the order they
// were logged, each with the clock time it was logged at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "georeference/crs_transform.h"
#include "georeference/track_writer.h"

namespace orvanta {

struct SessionTrack {
  std::int32_t type = 0, id = 0;
  std::string name;  // the object's last description (UTF-8), else "TYPE t ID i"
  // Positions as logged (the positions' coordinate system), with their
  // times in seconds since 1970 (UTC, from the log's local begin time).
  std::vector<double> x, y;
  std::vector<std::int64_t> timeUtc;
};

struct SessionTrackFilter {
  std::vector<std::int32_t> ids;  // empty: every object
  // Clock times of the day, seconds from midnight; a range that ends
  // before it begins runs past midnight.
  std::optional<int> from, to;
};

// The local begin time of a log ("ORVANTA BEGIN SESSION: dd/mm/yyyy  hh:mm:ss")
// as seconds since 1970 UTC and as seconds from that day's midnight.
struct SessionBegin {
  std::int64_t utc = 0;
  int secondOfDay = 0;
};
std::optional<SessionBegin> ReadSessionBegin(const std::vector<std::string>& lines);

// Objects in the order they first appear. Entries whose position is no
// number are passed over.
std::vector<SessionTrack> ReadSessionTracks(const std::vector<std::string>& lines, const SessionBegin& begin,
                                            const SessionTrackFilter& filter);

// The tracks in WGS84, through `toWgs84` from the positions' system, each
// point with its time; positions that don't transform are left out and
// counted in `dropped`, tracks left without points go.
std::vector<Track> TracksInWgs84(std::vector<SessionTrack> tracks, const CrsTransform& toWgs84, std::size_t& dropped);

// "HH:MM:SS" as seconds from midnight.
std::optional<int> ClockSeconds(const std::string& text);

}  // namespace orvanta
