// orvanta-render: draws a map exactly as the control shows it (the same
// reading, the same map scene, no widget and no sockets) into a PNG,
// optionally with the user objects of an object file and the objects of a
// session log up to a chosen time.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <filesystem>

#include "base/data_folder.h"
#include "base/files.h"
#include "georeference/geo_file.h"
#include "scene/map_loader.h"
#include "scene/map_scene.h"
#include "settings/view_options.h"
#include "tracking/tracking_session.h"
#include "base/number_format.h"
#include "base/text.h"
#include "tracking/session_reader.h"

using namespace orvanta;

namespace {

// Draws one map into a PNG and exits, without a window on the screen. The arguments are read
// first; then the map is loaded and handed to a scene, which fits it to the size asked. User
// objects and the records of a session log pass through a tracking engine, whose snapshot is given
// to the scene before anything is painted. The engine's scale-dependent settings need the fitted
// scene, so that order has to stay. Working files live in a temporary folder that is removed on
// the way out. The exit code is 2 for bad arguments, 1 when a needed file or the map fails, and 0
// once the picture is written.
const char* kUsage =
    "orvanta-render: draws a map as the map control shows it, into a PNG.\n"
    "\n"
    "Usage: orvanta-render [options] MAP OUT.png\n"
    "\n"
    "  MAP                a DXF drawing (type 1) or an image (type 2): a picture\n"
    "                     with its .GEO georeference file beside it, a GeoTIFF,\n"
    "                     an image with a world file, or an MBTiles tile set;\n"
    "                     a .prj beside the map gives its coordinate system\n"
    "  --type 1|2         map type (default: 1 for .dxf, else 2)\n"
    "  --size WxH         size of the map area in pixels (default 800x566)\n"
    "  --background RRGGBB  the map's background colour (default FFFFFF)\n"
    "  --fill-closed 0|1  closed shapes filled (default 1, as the settings)\n"
    "  --print-window     print the world window the picture shows, in the map's\n"
    "                     coordinate system: \"window X0 Y0 X1 Y1\" for its left,\n"
    "                     bottom, right and top edges\n"
    "  --positions-crs CRS  the coordinate system of the positions in --objects and\n"
    "                     --session (EPSG:4326, a PROJ string or WKT; default: map units)\n"
    "  --scale-bar        a scale bar in metres, when the map has a coordinate system\n"
    "  --objects FILE     user objects from an object file (.UOB)\n"
    "  --session FILE     objects of a session log (.REC)...\n"
    "  --until MS         ...up to this session time in milliseconds (default: all)\n"
    "  --labels           objects' labels drawn under their pictures\n"
    "  --heading          arrows along the objects' last moves\n"
    "  --trails N         the objects' last N positions as trails\n"
    "  --overlay FILE     a GeoJSON, GPX or KML file drawn over the map (again for more)\n"
    "  --geofences FILE   geofences (geofences.geojson) drawn over the map\n"
    "  --help             this text\n";

// The scene and the picture are made this much taller than the size asked, and the extra strip is
// cut off before saving.
constexpr int kToolbarHeight = 34;

// The engine's messages go to the standard error.
class QuietHost final : public TrackingHost {
  // The flag that comes with a message is ignored. The other two calls need no action, since the
  // picture is painted once, after all records are in.
  void PostMessage(const std::string& text, bool) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void SceneChanged() override {}
  void MapRequested(const MapRequest&) override {}
};

// Puts the working directory in front of a relative path: city.dxf in /maps becomes
// /maps/city.dxf. Dots and symbolic links are left as they are. getcwd allocates the buffer here,
// so it is freed, and if it fails the path stays relative to ".".
std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = ::getcwd(nullptr, 0);
  std::string out = std::string(cwd ? cwd : ".") + "/" + path;
  std::free(cwd);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Type 0 means not given; it is then chosen from the file name below.
  int width = 800, height = 566, type = 0;
  uint32_t background = 0xFFFFFF;  // 0x00BBGGRR, as the settings keep it
  bool fillClosed = true;
  bool printWindow = false;
  // Negative means no limit, so the whole log is used.
  int64_t until = -1;
  std::string mapPath, outPath, objectsPath, sessionPath, positionsCrs, fencesPath;
  std::vector<std::string> overlayPaths;
  ViewOptions view;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves the loop's index past it, so it must be called once for
    // each option that has a value. When there is none it ends the program, which leaves nothing
    // behind because the temporary folder is made later.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--type") {
      type = std::atoi(value().c_str());
    } else if (a == "--size") {
      std::string v = value();
      if (std::sscanf(v.c_str(), "%dx%d", &width, &height) != 2 || width < 16 || height < 16 || width > 20000 ||
          height > 20000) {
        std::fprintf(stderr, "bad size %s\n", v.c_str());
        return 2;
      }
    } else if (a == "--background") {
      std::string v = value();
      char* end = nullptr;
      const unsigned long rgb = std::strtoul(v.c_str(), &end, 16);
      if (v.size() != 6 || *end != '\0') {
        std::fprintf(stderr, "bad colour %s\n", v.c_str());
        return 2;
      }
      // Swaps red and blue, as the option is written RRGGBB: FF8000 becomes 0x0080FF.
      background = static_cast<uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    } else if (a == "--positions-crs") {
      positionsCrs = value();
    } else if (a == "--scale-bar") {
      view.scaleBar = true;
    } else if (a == "--print-window") {
      printWindow = true;
    } else if (a == "--fill-closed") {
      fillClosed = value() != "0";
    } else if (a == "--objects") {
      objectsPath = value();
    } else if (a == "--session") {
      sessionPath = value();
    } else if (a == "--until") {
      until = std::atoll(value().c_str());
    } else if (a == "--labels") {
      view.labels = true;
    } else if (a == "--heading") {
      view.heading = true;
    } else if (a == "--overlay") {
      overlayPaths.push_back(value());
    } else if (a == "--geofences") {
      fencesPath = value();
    } else if (a == "--trails") {
      // Text that is not a number reads as 0, and larger numbers are cut to the limit.
      view.trailPoints = std::clamp(std::atoi(value().c_str()), 0, ViewOptions::kMaxTrailPoints);
    } else if (mapPath.empty()) {
      mapPath = a;
    } else if (outPath.empty()) {
      outPath = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (mapPath.empty() || outPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  mapPath = absolute(mapPath);
  if (!fileExists(mapPath)) {
    std::fprintf(stderr, "no such map: %s\n", mapPath.c_str());
    return 1;
  }
  // Compared in capitals, so plan.dxf and PLAN.DXF both become type 1.
  if (type == 0) type = UpperCase(extractFileName(mapPath)).ends_with(".DXF") ? 1 : 2;

  // Has to be set before the application object is created, because Qt picks its platform plugin
  // there. With this one no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  // A private data folder for the object file; the map and its .GEO are
  // read where they are.
  char dirTemplate[] = "/tmp/orvanta-render-XXXXXX";
  // The name is filled in within dirTemplate itself, so dir stays valid only as long as that
  // array.
  const char* dir = ::mkdtemp(dirTemplate);
  if (!dir) return 1;
  const std::string dataDir = std::string(dir) + "/";
  // The destructor covers the early returns. It is declared before the scene and the engine, so
  // they are destroyed before the folder goes. The error code keeps a failed removal from
  // throwing.
  struct RemoveFolder {
    std::string path;
    void Remove() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    ~RemoveFolder() { Remove(); }
  } removeFolder{dataDir};
  // The copy takes the name derived from the map, which is how ReadObjectFile finds it later from
  // the map's path alone. The file given by the user is only read.
  if (!objectsPath.empty() && !copyFile(objectsPath, SideFileName(dataDir, mapPath, ".UOB"))) {
    std::fprintf(stderr, "cannot read %s\n", objectsPath.c_str());
    return 1;
  }

  // The map, read as the control reads it, shown in a scene of the size asked.
  MapLoadJob::Request request;
  request.path = mapPath;
  request.type = type;
  request.geoFile = GeoFileName(extractFileDir(mapPath) + "/", mapPath);
  MapLoadJob job(request);
  MapLoadJob::Result loaded = job.takeResult();
  MapScene scene(dataDir, width, height + kToolbarHeight, kToolbarHeight);
  scene.SetBackground(background);
  scene.SetFillClosed(fillClosed);
  scene.SetViewOptions(view);
  if (type == 1) {
    scene.ShowDrawing(mapPath, -1, std::move(loaded.drawing), std::move(loaded.tree));
  } else if (loaded.raster) {
    scene.ShowGeoRaster(mapPath, -1, std::move(loaded.raster));
  } else if (!loaded.image.isNull()) {
    // Read before the call below, which moves the image away: the extent needs its width and
    // height.
    const GeoRect extent =
        ReadGeoRect(GeoFileName(extractFileDir(mapPath) + "/", mapPath), loaded.image.width(), loaded.image.height());
    scene.ShowImage(mapPath, -1, std::move(loaded.image), extent);
  }
  for (const std::string& note : loaded.notes) std::fprintf(stderr, "%s\n", note.c_str());
  // Covers every way of failing at once, also an image type for which neither a raster nor a
  // picture was loaded. The loader's notes are printed before it.
  if (!scene.Loaded()) {
    std::fprintf(stderr, "Map can\u00B4t be loaded: %s\n", mapPath.c_str());
    return 1;
  }
  scene.FitAll();
  // The map's coordinate system matters to the scale bar and to objects'
  // positions only; PROJ is not started without them.
  const bool placesObjects = !objectsPath.empty() || !sessionPath.empty() || !fencesPath.empty();
  std::string crsError;
  if (!loaded.crs.empty() && view.scaleBar) scene.SetCrs(MapCrs::Create(loaded.crs, crsError));

  // Its objects go through the tracking engine: the user objects of the
  // object file, and the logged ones as a server's records.
  QuietHost host;
  TrackingSession engine(host, dataDir);
  TrackingSession::Options options;
  options.trailPoints = view.trailPoints;
  options.heading = view.heading;
  const double ppu = scene.Project().PixelsPerUnit();
  // Three pixels in world units: at 0.5 pixels per unit the step is 6 units. Without a usable
  // scale the engine's default stays, which also avoids dividing by zero.
  if (ppu > 0) options.headingStep = 3.0 / ppu;
  engine.SetOptions(options);
  struct_CONFIG_DATA settings;
  settings.PositionCrs = positionsCrs;
  engine.SetSettings(settings);
  engine.SetMapOnShow(mapPath);
  if (placesObjects) engine.SetMapCrs(loaded.crs);
  if (!fencesPath.empty()) engine.SetGeofences(ReadGeofences(fencesPath));
  std::vector<std::shared_ptr<const Overlay>> overlays;
  for (const std::string& path : overlayPaths) {
    auto overlay = std::make_shared<const Overlay>(ReadOverlay(path, loaded.crs));
    // Problems in an overlay are reported but do not end the run; whatever was read of it is still
    // added.
    for (const std::string& problem : overlay->problems) std::fprintf(stderr, "%s\n", problem.c_str());
    overlays.push_back(std::move(overlay));
  }
  scene.SetOverlays(std::move(overlays));
  // Called without --objects too; the fresh folder then holds no copied object file.
  engine.ReadObjectFile(mapPath);
  if (!sessionPath.empty()) {
    std::vector<std::string> lines;
    if (!readTextLines(sessionPath, lines)) {
      std::fprintf(stderr, "cannot read %s\n", sessionPath.c_str());
      return 1;
    }
    const RecordOrigin origin{RecordOrigin::Source::Server, ChannelRef{ChannelRef::Kind::Udp, "RENDER", "render"}};
    NoReplies replies;
    ReadSessionEntries(lines, [&](const SessionEntry& e) {
      // Entries past the limit are not processed. With --until 5000 a position stamped 5000 still
      // counts and one stamped 5001 does not. A later Map entry returns true, like a processed
      // entry, while the other kinds return false.
      if (until >= 0 && e.stampMs > until) return e.kind == SessionEntry::Kind::Map;
      RecordBuffer buffer{};
      size_t n = 0;
      if (e.kind == SessionEntry::Kind::Data) n = encodeRecord(e.data, buffer);
      if (e.kind == SessionEntry::Kind::Position) n = encodeRecord(e.position, buffer);
      // n stays 0 for entries that are neither data nor positions, so they are passed over. A
      // record needs at least one byte after its code.
      if (n > kCodeSize) {
        // Taken apart the way the engine expects a received record: the code by itself, then the
        // remaining n - kCodeSize bytes. The payload is a view into buffer and must not be kept
        // beyond this pass.
        const ReceivedRecord record{readRecordCode(buffer), std::span<const uint8_t>(buffer).subspan(kCodeSize, n - kCodeSize)};
        engine.Process(origin, std::span(&record, 1), replies);
      }
      return true;
    });
  }
  // Comes after the object file and the whole log, so the scene gets the final state only.
  engine.UpdateSnapshot(scene.Objects());

  QImage picture(width, height + kToolbarHeight, QImage::Format_RGB32);
  // The map goes first, then the objects, the overlays and the scale bar, each painted over what
  // is there already.
  scene.RenderMap(picture);
  {
    // The painter lives in a block of its own so that it has finished with the picture before it
    // is copied and saved.
    QPainter painter(&picture);
    const QRect area(0, 0, width, height);
    scene.PaintObjects(painter, area, engine.Clock());
    scene.PaintOverlays(painter);
    if (view.scaleBar) scene.PaintScaleBar(painter);
  }
  for (const std::string& problem : scene.TakeMapProblems()) std::fprintf(stderr, "%s\n", problem.c_str());
  // Pixel edges: a drawing's pixel centre stands where its point rounds
  // to; a raster's pixel edges are the picture's.
  const double edge = type == 1 ? -0.5 : 0.0;
  const auto bottomLeft = scene.Project().ToWorld(edge, height + edge);
  const auto topRight = scene.Project().ToWorld(width + edge, edge);
  // 17 significant digits are enough to read the same double back.
  if (printWindow && bottomLeft && topRight)
    std::printf("window %.17g %.17g %.17g %.17g\n", bottomLeft->x, bottomLeft->y, topRight->x, topRight->y);
  if (!picture.copy(0, 0, width, height).save(QString::fromLocal8Bit(outPath.c_str()), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
    return 1;
  }
  // Done: the picture is written. Tearing the application down would only
  // start its font database to close it again, a tenth of a raster's run.
  std::fflush(nullptr);
  // Removed by hand because _Exit runs no destructors. It does not flush the output streams
  // either, hence the flush before it.
  removeFolder.Remove();
  std::_Exit(0);
}
