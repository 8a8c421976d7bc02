// orvanta-export end to end: a session log and a path in, GPX, KML and
// GeoJSON out, read back with GDAL's ogrinfo; and the inputs it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/files.h"
#include "georeference/geofence_file.h"
#include "support/records.h"
#include "support/session_logs.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

using namespace test;

// The code stays -1 when the command could not be started or did not end by a normal exit, so it
// can't be mistaken for one of the tool's own codes.
struct Outcome {
  int code = -1;
  std::string out;
};

// A command in a data folder of its own, the clock in UTC.
Outcome run(const TempDir& dir, const std::string& command) {
  Outcome r;
  // Going into the folder lets the tests name files without a path. ORVANTA_DATA_DIR points there
  // too, so settings come from the test's folder and not from the machine's. Error output is
  // joined to normal output, so r.out can be searched for both.
  const std::string line = "cd '" + dir.path() + "' && TZ=UTC ORVANTA_DATA_DIR='" + dir.path() + "' " + command + " 2>&1";
  std::FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  // Reads until the command closes its output. This has to come before pclose, or a command with
  // much to say could be cut off while still writing.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
  const int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Moves on by one character after each find, so overlapping matches count as well.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Two vehicles in degrees, a position every second from 10:00:01; one
// position that is no number.
void WriteDrive(const std::string& file) {
  LogBuilder log;
  // The data records carry a position themselves, which makes the first point of each track, at
  // 1000 ms.
  log.data(1000, dataRecord(1, 101, "-3.7000000", "40.4100000", "bus 7"))
      .data(1000, dataRecord(2, 102, "-3.7100000", "40.4200000", "tram 2"));
  // Five more positions each, from 2000 to 6000 ms. With the first one that is 6 points per
  // vehicle and 12 in all, the number the tests look for.
  for (int s = 2; s <= 6; ++s) {
    // The digit goes into the third decimal: s = 2 gives longitude -3.7020000 for the first
    // vehicle and latitude 40.4220000 for the second.
    log.position(s * 1000, positionRecord(1, 101, "-3.70" + std::to_string(s) + "0000", "40.4100000"))
        .position(s * 1000, positionRecord(2, 102, "-3.7100000", "40.42" + std::to_string(s) + "0000"));
  }
  // If this one were taken, vehicle 2 would have 7 points and the total would be 13.
  log.position(7000, positionRecord(2, 102, "north", "40.43"));
  ASSERT_TRUE(writeFileAtomic(file, log.finish()));
}

const std::string kTool = ORVANTA_EXPORT_TOOL;

TEST(Export, ASessionLogBecomesOneTimedTrackPerObjectInEachFormat) {
  TempDir dir;
  WriteDrive(dir.file("drive.REC"));
  Outcome r = run(dir, kTool + " --positions-crs EPSG:4326 drive.REC drive.gpx");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("2 tracks, 12 points"), std::string::npos) << r.out;
  Outcome back = run(dir, "ogrinfo -ro -al drive.gpx track_points");
  ASSERT_EQ(back.code, 0) << back.out;
  EXPECT_NE(back.out.find("Feature Count: 12"), std::string::npos) << back.out;
  // The first and last stamps, 1000 and 6000 ms into the log, come out as 10:00:01 and 10:00:06.
  EXPECT_NE(back.out.find("time (DateTime) = 2026/12/15 10:00:01+00"), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("time (DateTime) = 2026/12/15 10:00:06+00"), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("POINT (-3.706 40.41)"), std::string::npos) << back.out;
  EXPECT_EQ(count(run(dir, "ogrinfo -ro -al -q drive.gpx tracks").out, "OGRFeature(tracks)"), 2u);

  ASSERT_EQ(run(dir, kTool + " --positions-crs EPSG:4326 drive.REC drive.geojson").code, 0);
  back = run(dir, "ogrinfo -ro -al drive.geojson");
  EXPECT_NE(back.out.find("Feature Count: 2"), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("name (String) = bus 7"), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("2026-12-15T10:00:06Z"), std::string::npos) << back.out;
  // The line starts at the data record's place and goes on to the position for s = 2.
  EXPECT_NE(back.out.find("LINESTRING (-3.7 40.41,-3.702 40.41"), std::string::npos) << back.out;

  // The extension .xml is there on purpose: it names no format, so --format has to decide.
  ASSERT_EQ(run(dir, kTool + " --positions-crs EPSG:4326 --format kml drive.REC drive.xml").code, 0);
  back = run(dir, "ogrinfo -ro -al -q drive.xml");
  EXPECT_EQ(count(back.out, "LINESTRING"), 2u) << back.out;
  // The word LINESTRING does not contain POINT, so the tracks' lines don't add to this count.
  EXPECT_EQ(count(back.out, "POINT"), 12u) << back.out;
}

TEST(Export, SomeObjectsAndATimeRange) {
  TempDir dir;
  WriteDrive(dir.file("drive.REC"));
  // Both ends of the range count: 10:00:03, 10:00:04 and 10:00:05 give 3 points. The name "tram 2"
  // was logged at 10:00:01, before the range, and must still reach the track.
  const Outcome r = run(dir, kTool + " --positions-crs EPSG:4326 --objects 2 --from 10:00:03 --to 10:00:05 drive.REC part.gpx");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("1 tracks, 3 points"), std::string::npos) << r.out;
  const Outcome points = run(dir, "ogrinfo -ro -al -q part.gpx track_points");
  EXPECT_EQ(count(points.out, "OGRFeature(track_points)"), 3u) << points.out;
  // The name is the track's.
  const Outcome track = run(dir, "ogrinfo -ro -al -q part.gpx tracks");
  EXPECT_EQ(count(track.out, "name (String) = tram 2"), 1u) << track.out;
}

TEST(Export, APathInTheMapsSystemIsGivenInDegrees) {
  TempDir dir;
  // The sample town's grid: its false origin (5600, 3425) is Puerta del Sol.
  ASSERT_TRUE(writeFileAtomic(dir.file("route.prj"),
                              "+proj=tmerc +lat_0=40.4167754 +lon_0=-3.7037902 +k=1 +x_0=5600 +y_0=3425 "
                              "+ellps=GRS80 +units=m +no_defs +type=crs\n"));
  // A path file holds x and y on lines of their own, so these four lines are two points, 100 m
  // apart from west to east.
  ASSERT_TRUE(writeTextLines(dir.file("route.PATH"), {"5600.000", "3425.000", "5700.000", "3425.000"}));
  // No --positions-crs and no settings file, so the system can only come from route.prj beside the
  // input.
  ASSERT_EQ(run(dir, kTool + " route.PATH route.geojson").code, 0);
  const Outcome back = run(dir, "ogrinfo -ro -al -q route.geojson");
  // The false origin must land on lon_0 and lat_0 exactly. At this latitude 100 m east is about
  // 0.00118 degrees, which takes -3.70379 to -3.70261.
  EXPECT_NE(back.out.find("LINESTRING (-3.7037902 40.4167754,-3.70261"), std::string::npos) << back.out;
}

TEST(Export, TheGeofencesAsOutlines) {
  TempDir dir;
  // In map units on the sample town's grid: the .prj beside the file places them.
  ASSERT_TRUE(writeFileAtomic(dir.file("geofences.prj"),
                              "+proj=tmerc +lat_0=40.4167754 +lon_0=-3.7037902 +k=1 +x_0=5600 +y_0=3425 "
                              "+ellps=GRS80 +units=m +no_defs +type=crs\n"));
  std::string error;
  // One fence of each kind: a polygon whose ring repeats its first corner at the end, and a circle
  // of radius 50.
  ASSERT_TRUE(WriteGeofences(dir.file("geofences.geojson"),
                             {{"yard", false, {}, 0, {{{{5600, 3425}, {5700, 3425}, {5700, 3525}, {5600, 3425}}}}},
                              {"gate", true, {5600, 3425}, 50, {}}},
                             true, error))
      << error;
  // The output's extension .json has to name the format by itself, as no --format is given.
  ASSERT_EQ(run(dir, kTool + " geofences.geojson fences.json").code, 0);
  const Outcome back = run(dir, "ogrinfo -ro -al -q fences.json");
  EXPECT_NE(back.out.find("yard"), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("gate"), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("(-3.7037902 40.4167754,-3.70261"), std::string::npos) << back.out;
}

TEST(Export, WhatItCantDoIsSaidAndNothingIsWritten) {
  TempDir dir;
  WriteDrive(dir.file("drive.REC"));
  // Each case has the arguments, the expected exit code and a piece of the expected message. Code
  // 2 is for a command line that can't be used, 1 for work that failed after it was understood.
  const struct {
    std::string arguments;
    int code;
    const char* said;
  } cases[] = {
      {"drive.REC out.gpx", 1, "is not known"},                                // no system anywhere
      {"--positions-crs nonsense drive.REC out.gpx", 1, "can't be read"},      // a system PROJ can't read
      {"--positions-crs EPSG:4326 drive.REC out.txt", 2, "is not known: give --format"},
      {"--positions-crs EPSG:4326 --from 25:00:00 drive.REC out.gpx", 2, "not a clock time"},
      {"--positions-crs EPSG:4326 --objects 1,x drive.REC out.gpx", 2, "not an object id"},
      {"--positions-crs EPSG:4326 missing.REC out.gpx", 1, "can't read missing.REC"},
      {"--positions-crs EPSG:4326 drive.REC nowhere/out.gpx", 1, "can't write nowhere/out.gpx"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(dir, kTool + " " + c.arguments);
    // EXPECT and not ASSERT, so one failing case doesn't hide the rest; the arguments are printed
    // to show which it was.
    EXPECT_EQ(r.code, c.code) << c.arguments << ": " << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << c.arguments << ": " << r.out;
  }
  // The cases share one folder, so a single check covers all that name out.gpx. It must stand
  // before the run below, which does write that file.
  EXPECT_FALSE(fileExists(dir.file("out.gpx")));
  // The settings' positions' system is taken when the option is not given.
  ASSERT_TRUE(writeTextLines(dir.file("orvanta.cfg"), {"[ORVANTA]", "POSITIONCRS=EPSG:4326"}));
  // The same arguments as the first case, which now succeed because the settings supply the
  // system.
  EXPECT_EQ(run(dir, kTool + " drive.REC out.gpx").code, 0);
}

}  // namespace
}  // namespace orvanta
