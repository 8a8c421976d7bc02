// Tracks written for other GIS tools through GDAL's vector drivers: GPX
// 1.1, KML 2.2 or GeoJSON (RFC 7946), in WGS84 longitude and latitude.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

struct TrackPoint {
  double lon = 0, lat = 0;
  std::optional<std::int64_t> timeUtc;  // seconds since 1970, when known
};

struct Track {
  std::string name;  // UTF-8
  std::vector<TrackPoint> points;
};

enum class TrackFormat { Gpx, Kml, GeoJson };

// The format an output file's extension names (.gpx, .kml, .geojson or
// .json), or none.
std::optional<TrackFormat> TrackFormatFor(std::string_view path);
std::optional<TrackFormat> TrackFormatNamed(std::string_view name);

// Replaces `path` with the tracks: each a line of its points, a point when
// it has one (GPX: a track of time-stamped points; KML: a placemark with its
// line, and one with a time stamp for each point; GeoJSON: a feature with
// the points' times as a "times" property). False with `error` when it can't
// be written; a failed write leaves no half file.
bool WriteTracks(const std::string& path, TrackFormat format, const std::vector<Track>& tracks,
                 std::string& error);

}  // namespace orvanta
