/*
 * Fills a folder with the files the demo starts from, each written only when it is absent, so a
 * second run repairs gaps without undoing edits. The fences and the bus route are given in the
 * town's local coordinates and turned into WGS84 on the way out. The first file that fails ends
 * the run; those written before it stay.
 */
#include "sample_folder.h"

#include "base/data_folder.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "georeference/crs_transform.h"
#include "georeference/geofence_file.h"
#include "georeference/map_crs.h"
#include "georeference/track_writer.h"
#include "town.h"

namespace orvanta::town {

namespace {

// Town points (local coordinates) in WGS84 longitude and latitude.
std::vector<FencePoint> InWgs84(const std::vector<Pt>& local) {
  std::string error;
  const auto toWgs84 = CrsTransform::Create(kTownCrs, "EPSG:4326", error);
  std::vector<FencePoint> out;
  for (const Pt& p : local) {
    // The transform works on map coordinates, so the origin goes on first. It changes the arrays
    // in place, hence one-element arrays rather than plain values.
    double x[1] = {p.x + kTownOrigin.x}, y[1] = {p.y + kTownOrigin.y};
    if (toWgs84) toWgs84->Transform(x, y);
    out.push_back({x[0], y[0]});
  }
  return out;
}

// Two geofences for the demo's feed to cross: a circle on the market, the
// station's yard.
bool WriteSampleFences(const std::string& file, std::string& error) {
  // One point in gives one point out, so the index is in range.
  const FencePoint market = InWgs84({{420, 388}})[0];
  // The ring is closed by repeating its first point at the end.
  FenceRing yard = InWgs84({{540, 700}, {680, 700}, {680, 800}, {540, 800}, {540, 700}});
  return WriteGeofences(file, {{"Market square", true, market, 60, {}}, {"Station yard", false, {}, 0, {{yard}}}},
                        false, error);
}

// An overlay: the bus route along Main Avenue and up Station Road, with its stops.
bool WriteSampleOverlay(const std::string& file, std::string& error) {
  // Serves lines and places alike: a list with one point becomes a track of one point, as for the
  // stops.
  auto track = [](const std::string& name, const std::vector<Pt>& local) {
    Track t{name, {}};
    for (const FencePoint& p : InWgs84(local)) t.points.push_back({p.x, p.y, std::nullopt});
    return t;
  };
  return WriteTracks(file, TrackFormat::GeoJson,
                     {track("Bus route 1", {{0, 400}, {600, 400}, {600, 762}, {1200, 762}}),
                      track("Market", {{420, 400}}), track("Station", {{600, 748}}), track("Hospital", {{700, 400}})},
                     error);
}

}  // namespace

// Fields not set here keep the defaults of ViewOptions.
ViewOptions SampleViewOptions() {
  ViewOptions v;
  v.labels = true;
  v.heading = true;
  v.trailPoints = 20;
  v.staleSeconds = 30;
  v.timeStamps = true;
  v.alertQuietSeconds = 30;
  v.channelStrip = true;
  v.centerPlace = ViewOptions::CenterPlace::BelowMap;  // the map stays in sight
  v.fillWindow = true;
  v.scaleBar = true;
  v.clusters = true;
  return v;
}

bool WriteSampleFolder(const std::string& dir, std::string& error) {
  const FilePaths paths = MakeFilePaths(dir);
  if (!directoryExists(dir) && !createDirectory(dir)) {
    error = "cannot create " + dir;
    return false;
  }
  // Sets the message and returns false, so that a failed step can be reported and left in one
  // statement.
  auto fail = [&error](const std::string& file) {
    error = "cannot write " + file;
    return false;
  };
  const std::string townFile = paths.DataDir + kTownFileName;
  // The tests run left to right, so the town is drawn only when its file is missing.
  if (!fileExists(townFile) && !writeFileAtomic(townFile, DrawTown())) return fail(townFile);
  const std::string prjFile = paths.DataDir + kTownPrjName;
  if (!fileExists(prjFile) && !writeFileAtomic(prjFile, CrsAsWkt(kTownCrs, kTownCrsName) + "\n")) return fail(prjFile);
  if (!fileExists(paths.CfgFile)) {
    IniFile cfg;
    cfg.writeString("ORVANTA", "DEFMAP", kTownFileName);
    cfg.writeInteger("ORVANTA", "TYPEMAP", 1);
    // The feed sends GPS latitude and longitude, as real receivers do.
    cfg.writeString("ORVANTA", "POSITIONCRS", "EPSG:4326");
    if (!cfg.save(paths.CfgFile)) return fail(paths.CfgFile);
  }
  if (!fileExists(paths.UdpChannelsFile) && !writeTextLines(paths.UdpChannelsFile, {"127.0.0.1#4444@5555"}))
    return fail(paths.UdpChannelsFile);
  // The feed serves UDP only: no TCP channel that nothing answers.
  if (!fileExists(paths.TcpChannelsFile) && !writeTextLines(paths.TcpChannelsFile, {}))
    return fail(paths.TcpChannelsFile);
  if (!fileExists(paths.ViewOptionsFile) && !WriteViewOptions(paths.ViewOptionsFile, SampleViewOptions()))
    return fail(paths.ViewOptionsFile);
  const std::string fences = paths.DataDir + kGeofencesFileName;
  // The argument is put together before fail overwrites error, so the cause found by the writer is
  // kept behind the file name.
  if (!fileExists(fences) && !WriteSampleFences(fences, error)) return fail(fences + ": " + error);
  const std::string overlays = paths.DataDir + "overlays";
  const std::string route = overlays + "/bus_route.geojson";
  // The folder has to exist before the route can be written into it.
  if (!directoryExists(overlays) && !createDirectory(overlays)) return fail(overlays);
  if (!fileExists(route) && !WriteSampleOverlay(route, error)) return fail(route + ": " + error);
  return true;
}

}  // namespace orvanta::town
