/*
 * Writes tracks to GPX, KML or GeoJSON. WriteTracks chooses the GDAL drivers and the working
 * file's suffix, then hands WriteVectorFile a callback that fills the open dataset. GPX goes out
 * as one layer of points, while the other two share a routine that writes one feature per track,
 * with KML adding a second layer of timed points. A routine that returns false without a message
 * leaves WriteVectorFile to take GDAL's last one.
 */
#include "georeference/track_writer.h"

#include "georeference/vector_output.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <utility>

namespace orvanta {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "2026-12-17T10:20:30Z"
std::string isoTime(std::int64_t utc) {
  const std::time_t t = static_cast<std::time_t>(utc);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

void setTime(OGRFeatureH feature, int field, std::int64_t utc) {
  const std::time_t t = static_cast<std::time_t>(utc);
  std::tm p{};
  gmtime_r(&t, &p);
  // The tm structure counts years from 1900 and months from 0, so December 2026 arrives as 126 and
  // 11 and is written as 2026 and 12.
  OGR_F_SetFieldDateTimeEx(feature, field, p.tm_year + 1900, p.tm_mon + 1, p.tm_mday, p.tm_hour, p.tm_min,
                           static_cast<float>(p.tm_sec), 100);  // 100: UTC
}

void addFields(OGRLayerH layer, std::initializer_list<std::pair<const char*, OGRFieldType>> fields) {
  for (const auto& [name, type] : fields) {
    OGRFieldDefnH field = OGR_Fld_Create(name, type);
    // TRUE lets the driver adjust a field it can't store exactly as asked. The layer copies the
    // definition, so it is destroyed here each time.
    OGR_L_CreateField(layer, field, TRUE);
    OGR_Fld_Destroy(field);
  }
}

// A point feature with its fields already set, into the layer; the
// feature is let go.
bool addPoint(OGRLayerH layer, OGRFeatureH feature, const TrackPoint& p, std::string& error) {
  OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
  OGR_G_SetPoint_2D(point, 0, p.lon, p.lat);
  // The feature takes ownership of the point, so destroying the feature frees both, whether or not
  // the write succeeded. Callers must not touch the feature afterwards.
  OGR_F_SetGeometryDirectly(feature, point);
  const bool ok = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
  OGR_F_Destroy(feature);
  if (!ok) error = CPLGetLastErrorMsg();
  return ok;
}

bool writeGpx(GDALDatasetH ds, const std::vector<Track>& tracks, std::string& error) {
  OGRLayerH layer = GDALDatasetCreateLayer(ds, "track_points", nullptr, wkbPoint, nullptr);
  if (!layer) return false;
  addFields(layer, {{"track_fid", OFTInteger}, {"track_seg_id", OFTInteger}, {"track_name", OFTString},
                    {"time", OFTDateTime}});
  // The driver keeps GPX's own schema: fields are found by name. Its name
  // goes on a track's first point, which opens the <trk>.
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  const int fid = OGR_FD_GetFieldIndex(defn, "track_fid"), seg = OGR_FD_GetFieldIndex(defn, "track_seg_id");
  const int time = OGR_FD_GetFieldIndex(defn, "time"), name = OGR_FD_GetFieldIndex(defn, "track_name");
  // One feature and one point, filled again for every track point: a
  // large log has millions of them.
  OGRFeatureH feature = OGR_F_Create(defn);
  OGR_F_SetGeometryDirectly(feature, OGR_G_CreateGeometry(wkbPoint));
  // The feature owns this point; the handle is only borrowed for refilling and ends with the
  // feature.
  OGRGeometryH point = OGR_F_GetGeometryRef(feature);
  bool ok = true;
  for (std::size_t t = 0; ok && t < tracks.size(); ++t) {
    // The track's index tells the driver where one track ends and the next begins. Every track is
    // a single segment, number 0, and a track without points writes nothing.
    OGR_F_SetFieldInteger(feature, fid, static_cast<int>(t));
    OGR_F_SetFieldInteger(feature, seg, 0);
    for (std::size_t i = 0; ok && i < tracks[t].points.size(); ++i) {
      const TrackPoint& p = tracks[t].points[i];
      if (name >= 0) {
        // The feature is reused, so the name set for point 0 has to be cleared at point 1; it then
        // stays clear until the next track's first point sets it again.
        if (i == 0)
          OGR_F_SetFieldString(feature, name, tracks[t].name.c_str());
        else if (i == 1)
          OGR_F_UnsetField(feature, name);
      }
      if (time >= 0) {
        if (p.timeUtc)
          setTime(feature, time, *p.timeUtc);
        else
          OGR_F_UnsetField(feature, time);
      }
      OGR_G_SetPoint_2D(point, 0, p.lon, p.lat);
      // Writing a feature can give it an id. Clearing it makes the next write a new feature and
      // not one with the id already used.
      OGR_F_SetFID(feature, OGRNullFID);
      ok = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
    }
  }
  OGR_F_Destroy(feature);
  if (!ok) error = CPLGetLastErrorMsg();
  return ok;
}

bool writeLines(GDALDatasetH ds, OGRSpatialReferenceH wgs84, bool kml, const std::vector<Track>& tracks,
                std::string& error) {
  // A track of one point is a point: a line needs two.
  const char* rfc7946[] = {"RFC7946=YES", nullptr};
  // The geometry type is left open because lines and single points share this layer. The RFC 7946
  // option belongs to the GeoJSON driver, so KML gets none.
  OGRLayerH lines =
      GDALDatasetCreateLayer(ds, "tracks", wgs84, wkbUnknown, kml ? nullptr : const_cast<char**>(rfc7946));
  if (!lines) return false;
  addFields(lines, {{"name", OFTString}});
  if (!kml) addFields(lines, {{"times", OFTStringList}});
  for (const Track& track : tracks) {
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(lines));
    OGR_F_SetFieldString(feature, 0, track.name.c_str());
    // A track with no points also takes the point branch, and its feature goes to the driver with
    // an empty point.
    OGRGeometryH line = OGR_G_CreateGeometry(track.points.size() > 1 ? wkbLineString : wkbPoint);
    std::vector<std::string> times;
    for (const TrackPoint& p : track.points) {
      if (track.points.size() > 1)
        OGR_G_AddPoint_2D(line, p.lon, p.lat);
      else
        OGR_G_SetPoint_2D(line, 0, p.lon, p.lat);
      // An unknown time becomes an empty string, so that times[i] still belongs to points[i]:
      // three points with the middle one untimed give three entries, the second empty.
      times.push_back(p.timeUtc ? isoTime(*p.timeUtc) : std::string());
    }
    OGR_F_SetGeometryDirectly(feature, line);
    if (!kml) {
      // GDAL expects a null-terminated array of C strings. The pointers lead into the strings of
      // "times", which must not change until the call has copied them.
      std::vector<char*> list;
      for (std::string& t : times) list.push_back(t.data());
      list.push_back(nullptr);
      OGR_F_SetFieldStringList(feature, 1, list.data());
    }
    const bool ok = OGR_L_CreateFeature(lines, feature) == OGRERR_NONE;
    OGR_F_Destroy(feature);
    if (!ok) return error = CPLGetLastErrorMsg(), false;
  }
  if (!kml) return true;
  // KML: each point a placemark of its own with its time stamp.
  OGRLayerH points = GDALDatasetCreateLayer(ds, "track_points", wgs84, wkbPoint, nullptr);
  if (!points) return false;
  addFields(points, {{"name", OFTString}, {"timestamp", OFTDateTime}});
  for (const Track& track : tracks)
    for (const TrackPoint& p : track.points) {
      OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(points));
      OGR_F_SetFieldString(feature, 0, track.name.c_str());
      if (p.timeUtc) setTime(feature, 1, *p.timeUtc);
      // addPoint has already destroyed the feature when it returns, so leaving early here leaks
      // nothing.
      if (!addPoint(points, feature, p, error)) return false;
    }
  return true;
}

}  // namespace

std::optional<TrackFormat> TrackFormatNamed(std::string_view name) {
  const std::string n = lowered(name);
  if (n == "gpx") return TrackFormat::Gpx;
  if (n == "kml") return TrackFormat::Kml;
  if (n == "geojson" || n == "json") return TrackFormat::GeoJson;
  return std::nullopt;
}

std::optional<TrackFormat> TrackFormatFor(std::string_view path) {
  // No check for a slash is needed: "out/run.GPX" gives "GPX", which matches in any case, while
  // "a.b/run" gives "b/run", which matches no format.
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return TrackFormatNamed(path.substr(dot + 1));
}

bool WriteTracks(const std::string& path, TrackFormat format, const std::vector<Track>& tracks,
                 std::string& error) {
  const bool gpx = format == TrackFormat::Gpx, kml = format == TrackFormat::Kml;
  // The order is the preference: LIBKML when this GDAL has it, otherwise the plain KML driver.
  const std::vector<const char*> drivers =
      gpx ? std::vector<const char*>{"GPX"} : kml ? std::vector<const char*>{"LIBKML", "KML"} : std::vector<const char*>{"GeoJSON"};
  // The working name ends in a real extension, as in "run.kml.part.kml", because LIBKML goes by
  // the extension to choose between a KML file, a KMZ archive and a folder.
  return WriteVectorFile(path, drivers, std::string(".part") + (gpx ? ".gpx" : kml ? ".kml" : ".geojson"),
                         [&](GDALDatasetH ds, OGRSpatialReferenceH wgs84, std::string& failure) {
                           return gpx ? writeGpx(ds, tracks, failure) : writeLines(ds, wgs84, kml, tracks, failure);
                         },
                         error);
}

}  // namespace orvanta
