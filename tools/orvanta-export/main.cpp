// orvanta-export: tracks for other GIS tools. Reads a session log (one
// time-stamped track per object), a .PATH file (one line) or the
// geofences (an outline each), transforms
// it to WGS84 longitude and latitude, and writes GPX 1.1, KML 2.2 or
// GeoJSON through GDAL.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "base/number_format.h"
#include "base/text.h"
#include "georeference/crs_transform.h"
#include "georeference/geofence_file.h"
#include "georeference/map_crs.h"
#include "georeference/track_writer.h"
#include "settings/config_data.h"
#include "tracking/session_tracks.h"

using namespace orvanta;

namespace {

const char* kUsage =
    "orvanta-export: writes tracks as GPX, KML or GeoJSON, in WGS84.\n"
    "\n"
    "Usage: orvanta-export [options] INPUT OUTPUT\n"
    "\n"
    "  INPUT              a session log (.REC): one time-stamped track per object;\n"
    "                     or a traced path (.PATH): one line;\n"
    "                     or the geofences (geofences.geojson): an outline each\n"
    "  OUTPUT             the file to write; its extension names the format\n"
    "                     (.gpx, .kml, .geojson) unless --format does\n"
    "  --format F         gpx, kml or geojson\n"
    "  --positions-crs CRS  the coordinate system INPUT's coordinates are in\n"
    "                     (EPSG:4326, a PROJ string or WKT). By default, for a\n"
    "                     session log POSITIONCRS of the data folder's settings, and\n"
    "                     for either the .prj beside INPUT or beside the data\n"
    "                     folder's start-up map (the data folder: ORVANTA_DATA_DIR,\n"
    "                     as for the control)\n"
    "  --objects ID,...   only these objects of a session log\n"
    "  --from HH:MM:SS    only positions logged from this clock time...\n"
    "  --to HH:MM:SS      ...up to this one\n"
    "  --help             this text\n";

// Returns the code it is given, so a caller can report and leave main in one statement. The
// default 1 is for work that failed; 2 is passed for a wrong command line.
int fail(const std::string& text, int code = 1) {
  std::fprintf(stderr, "orvanta-export: %s\n", text.c_str());
  return code;
}

// Where INPUT's coordinates are, when the option does not say: the
// settings' positions' system for a log, then the .prj beside INPUT, then
// the .prj of the start-up map.
std::string InputCrs(const std::string& input, bool sessionLog, std::string& told) {
  // The places are tried in turn and the first that gives a system wins. Only then is told set, to
  // name the source in a later error message. An empty result means that none of them had one.
  const FilePaths paths = MakeFilePaths(ResolveDataDir(ExecutableDir()));
  const struct_CONFIG_DATA settings = ReadSettings(paths.CfgFile);
  if (sessionLog && !settings.PositionCrs.empty()) {
    told = "POSITIONCRS in " + paths.CfgFile;
    return settings.PositionCrs;
  }
  std::string error;
  if (std::string beside = ReadPrjBeside(input, error); !beside.empty()) {
    told = "the .prj beside " + input;
    return beside;
  }
  if (settings.HasStartupMap()) {
    // A map given without a folder is looked for in the data folder. The two are simply joined, so
    // DataDir has to end with a separator.
    const std::string map = extractFileDir(settings.DefMap).empty() ? paths.DataDir + settings.DefMap : settings.DefMap;
    if (std::string own = ReadPrjBeside(map, error); !own.empty()) {
      told = "the .prj of the start-up map " + map;
      return own;
    }
  }
  return {};
}

}  // namespace

// Works in a fixed order: arguments, format, input, coordinate system, tracks, output. The output
// is written in the last step, so a refusal before it creates no file.
int main(int argc, char** argv) {
  std::string input, output, formatName, crs;
  SessionTrackFilter filter;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves the loop's own i past it, so a value is never read as an
    // option. It leaves the program itself when there is none, because a lambda can't return from
    // main.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) std::exit(fail(a + " needs a value", 2));
      return argv[++i];
    };
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--format") {
      formatName = value();
    } else if (a == "--positions-crs") {
      crs = value();
    } else if (a == "--objects") {
      // The added comma closes the last id, so the loop needs no special case for it: "1,2"
      // becomes "1,2," and yields 1 and 2.
      const std::string ids = value() + ",";
      for (std::size_t at = 0, comma; (comma = ids.find(',', at)) != std::string::npos; at = comma + 1) {
        const std::string id = ids.substr(at, comma - at);
        char* end = nullptr;
        const long n = std::strtol(id.c_str(), &end, 10);
        // strtol stops at the first character it can't use, so anything left at end means the id
        // was not a whole number. An empty piece, as in "1,,2", leaves nothing there and needs its
        // own test.
        if (id.empty() || *end) return fail("not an object id: " + id, 2);
        filter.ids.push_back(static_cast<std::int32_t>(n));
      }
    } else if (a == "--from" || a == "--to") {
      const std::string v = value();
      const std::optional<int> seconds = ClockSeconds(v);
      if (!seconds) return fail("not a clock time HH:MM:SS: " + v, 2);
      (a == "--from" ? filter.from : filter.to) = seconds;
    } else if (!a.empty() && a[0] == '-') {
      // Tested before the file names, so an argument that starts with a dash is never taken as
      // INPUT or OUTPUT.
      return fail("unknown option " + a + "\n" + kUsage, 2);
    } else if (input.empty()) {
      input = a;
    } else if (output.empty()) {
      output = a;
    } else {
      return fail(std::string("one input and one output\n") + kUsage, 2);
    }
  }
  if (input.empty() || output.empty()) return fail(kUsage, 2);
  // A given --format wins and the extension is then not looked at. Checked before any input is
  // read.
  const std::optional<TrackFormat> format = formatName.empty() ? TrackFormatFor(output) : TrackFormatNamed(formatName);
  if (!format) return fail("the format of " + output + " is not known: give --format gpx, kml or geojson", 2);

  std::vector<std::string> lines;
  // Done for all three kinds of input, so an unreadable file is refused here with one message.
  // Geofences are then read again by their own reader.
  if (!readTextLines(input, lines)) return fail("can't read " + input);
  // The extension alone decides the kind, in upper or lower case. Whatever is neither a path nor
  // geofences is treated as a session log.
  const bool path = UpperCase(input).ends_with(".PATH");
  const bool fences = UpperCase(input).ends_with(".GEOJSON") || UpperCase(input).ends_with(".JSON");
  GeofenceFile fenceFile;
  std::string told = "--positions-crs";
  if (fences) {
    fenceFile = ReadGeofences(input);
    // Problems are told but don't stop the export as long as at least one fence is left.
    for (const std::string& problem : fenceFile.problems) std::fprintf(stderr, "orvanta-export: %s\n", problem.c_str());
    if (fenceFile.fences.empty()) return fail(input + " holds no geofences");
    // Fences not in map units are in WGS84 already, whatever is asked.
    if (!fenceFile.mapUnits) crs = "EPSG:4326", told = input;
  }
  // Asked only when nothing has set the system yet. The second argument is true for session logs
  // alone, so POSITIONCRS has no effect on paths and fences.
  if (crs.empty()) crs = InputCrs(input, !path && !fences, told);
  if (crs.empty())
    return fail("the coordinate system of " + input +
                " is not known, so its places can't be given in latitude and longitude: give --positions-crs, "
                "set POSITIONCRS, or put a .prj beside the map");
  std::string error;
  const auto toWgs84 = CrsTransform::Create(crs, "EPSG:4326", error);
  if (!toWgs84) return fail(error + " (from " + told + ")");

  std::vector<Track> tracks;
  std::size_t dropped = 0;
  if (fences) {
    // Fences are dressed up as session tracks with only a name and coordinates, so they go through
    // the same transformation as the other inputs.
    std::vector<SessionTrack> outlines;
    for (const Geofence& fence : fenceFile.fences) {
      // A circle gives one ring computed from its centre and radius. A polygon gives the first
      // ring of each part, which in GeoJSON is the outer one; further rings are not exported.
      std::vector<FenceRing> rings;
      if (fence.circle)
        rings.push_back(CircleRing(fence.centre, fence.radius, !fenceFile.mapUnits));
      else
        for (const auto& part : fence.parts) rings.push_back(part.front());
      // Each ring becomes a track of its own, so a fence of three parts yields three outlines with
      // the same name.
      for (const FenceRing& ring : rings) {
        SessionTrack outline{0, 0, cp1252::toUtf8(fence.name), {}, {}, {}};
        for (const FencePoint& p : ring) outline.x.push_back(p.x), outline.y.push_back(p.y);
        outlines.push_back(std::move(outline));
      }
    }
    tracks = TracksInWgs84(std::move(outlines), *toWgs84, dropped);
  } else if (path) {
    SessionTrack line{0, 0, extractFileName(input), {}, {}, {}};
    // Takes the lines in pairs, x and then y. The test on i + 1 keeps the second read inside the
    // list: with five lines, i is 0 and 2, and the fifth is not used.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      double a = 0, b = 0;
      if (!parseDouble(lines[i], a) || !parseDouble(lines[i + 1], b)) return fail(input + " is not a path file");
      line.x.push_back(a);
      line.y.push_back(b);
    }
    tracks = TracksInWgs84({std::move(line)}, *toWgs84, dropped);
  } else {
    // The begin line is needed first because ReadSessionTracks takes it as an argument. The filter
    // from --objects, --from and --to is applied only on this branch.
    const std::optional<SessionBegin> begin = ReadSessionBegin(lines);
    if (!begin) return fail(input + " is not a session log: it has no begin line");
    tracks = TracksInWgs84(ReadSessionTracks(lines, *begin, filter), *toWgs84, dropped);
  }
  // A notice and not a failure: the remaining positions are still written and the exit code stays
  // 0.
  if (dropped > 0) std::fprintf(stderr, "orvanta-export: %zu positions had no place in WGS84 and were left out\n", dropped);
  if (!WriteTracks(output, *format, tracks, error)) return fail("can't write " + output + ": " + error);
  // Counted from the finished tracks, so filtered and dropped positions are not included.
  std::size_t points = 0;
  for (const Track& t : tracks) points += t.points.size();
  std::printf("%zu tracks, %zu points written to %s\n", tracks.size(), points, output.c_str());
  return 0;
}
