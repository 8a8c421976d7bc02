// orvanta-render: draws a map exactly as the control shows it (same loading
// and painting code, offscreen) into a PNG, optionally with the user objects
// of an object file and the objects of a session log up to a chosen time.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <filesystem>

#include "platform/message_box.h"
#include "settings/view_options.h"
#include "control/zelmap.h"
#include "base/data_folder.h"
#include "platform/modal.h"
#include "base/files.h"
#include "base/number_format.h"
#include "base/text.h"
#include "tracking/session_reader.h"

using namespace orvanta;

namespace {

const char* kUsage =
    "orvanta-render: draws a map as the map control shows it, into a PNG.\n"
    "\n"
    "Usage: orvanta-render [options] MAP OUT.png\n"
    "\n"
    "  MAP                a DXF drawing (type 1) or an image (type 2); its .GEO\n"
    "                     georeference file is taken from beside it\n"
    "  --type 1|2         map type (default: 1 for .dxf, else 2)\n"
    "  --size WxH         size of the map area in pixels (default 800x566)\n"
    "  --background RRGGBB  the map's background colour (default FFFFFF)\n"
    "  --fill-closed 0|1  closed shapes filled (default 1, as the settings)\n"
    "  --print-window     print the world window the picture shows:\n"
    "                     \"window X0 Y0 X1 Y1\" for its left, bottom, right and top edges\n"
    "  --objects FILE     user objects from an object file (.UOB)\n"
    "  --session FILE     objects of a session log (.REC)...\n"
    "  --until MS         ...up to this session time in milliseconds (default: all)\n"
    "  --labels           objects' labels drawn under their pictures\n"
    "  --heading          arrows along the objects' last moves\n"
    "  --trails N         the objects' last N positions as trails\n"
    "  --help             this text\n";

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = ::getcwd(nullptr, 0);
  std::string out = std::string(cwd ? cwd : ".") + "/" + path;
  std::free(cwd);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 800, height = 566, type = 0;
  uint32_t background = 0xFFFFFF;  // 0x00BBGGRR, as the settings keep it
  std::string fillClosed = "1";
  bool printWindow = false;
  int64_t until = -1;
  std::string mapPath, outPath, objectsPath, sessionPath;
  ViewOptions view;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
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
      background = static_cast<uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    } else if (a == "--print-window") {
      printWindow = true;
    } else if (a == "--fill-closed") {
      fillClosed = value() == "0" ? "0" : "1";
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
    } else if (a == "--trails") {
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
  if (type == 0) type = UpperCase(extractFileName(mapPath)).ends_with(".DXF") ? 1 : 2;

  qputenv("QT_QPA_PLATFORM", "offscreen");
  // It replays nothing: the loopback pair takes whatever ports are free.
  qputenv("ORVANTA_LOOPBACK_PORTS", "0,0");
  QApplication app(argc, argv);

  // A private data folder: the control copies the map and its side files in.
  char dirTemplate[] = "/tmp/orvanta-render-XXXXXX";
  const char* dir = ::mkdtemp(dirTemplate);
  if (!dir) return 1;
  std::string dataDir = std::string(dir) + "/";
  ::setenv("ORVANTA_DATA_DIR", dataDir.c_str(), 1);
  writeTextLines(dataDir + "orvanta.cfg",
                 {"[ORVANTA]", "WIDTH=" + intToStr(width), "HEIGHT=" + intToStr(height + 34), "BKCOLOR=" + intToStr(static_cast<int32_t>(background)), "FILLCLOSED=" + fillClosed, "SESIONLOG=0",
                  "TCP=0", "UDP=0", "LOADMAP=0"});
  WriteViewOptions(dataDir + "orvanta.view", view);
  if (!objectsPath.empty() && !copyFile(objectsPath, SideFileName(dataDir, mapPath, ".UOB"))) {
    std::fprintf(stderr, "cannot read %s\n", objectsPath.c_str());
    return 1;
  }

  // Nobody is there to answer the control's dialogs: a message box is
  // written to the error output and accepted, any other dialog declined.
  modal::setDialogResponder([](QDialog& dialog) {
    auto* box = qobject_cast<TfrmZELMSGS*>(&dialog);
    if (box == nullptr) return static_cast<int>(QDialog::Rejected);
    std::fprintf(stderr, "%s\n", box->lblMsg->text().toLocal8Bit().constData());
    return kResultYes;
  });

  int rc = 0;
  {
    Tzelmap map(nullptr);
    map.OpenMap(mapPath, type, -1, true);
    map.WaitForMapLoad();
    if (map.MapType == 0) {
      std::fprintf(stderr, "the map could not be loaded: %s\n", mapPath.c_str());
      rc = 1;
    }
    if (rc == 0 && !sessionPath.empty()) {
      std::vector<std::string> lines;
      if (!readTextLines(sessionPath, lines)) {
        std::fprintf(stderr, "cannot read %s\n", sessionPath.c_str());
        rc = 1;
      }
      // The logged objects go through the tracking engine as live records.
      const ChannelRef channel{ChannelRef::Kind::Udp, "RENDER", "render"};
      NoReplies replies;
      ReadSessionEntries(lines, [&](const SessionEntry& e) {
        if (until >= 0 && e.stampMs > until) return e.kind == SessionEntry::Kind::Map;
        RecordBuffer buffer{};
        size_t n = 0;
        if (e.kind == SessionEntry::Kind::Data) n = encodeRecord(e.data, buffer);
        if (e.kind == SessionEntry::Kind::Position) n = encodeRecord(e.position, buffer);
        if (n > kCodeSize) {
          const ReceivedRecord record{readRecordCode(buffer), std::span<const uint8_t>(buffer).subspan(kCodeSize, n - kCodeSize)};
          map.Engine.ProcessLiveBatch(channel, std::span(&record, 1), replies);
        }
        return true;
      });
    }
    if (rc == 0) {
      map.RedrawScene();
      QImage shot = map.mapImage->grab(QRect(0, 0, width, height)).toImage();
      double left = 0, bottom = 0, right = 0, top = 0;
      // Pixel edges: a pixel's centre stands where its point rounds to.
      if (printWindow && map.View.ScreenToVector(-0.5, height - 0.5, left, bottom) &&
          map.View.ScreenToVector(width - 0.5, -0.5, right, top))
        std::printf("window %.17g %.17g %.17g %.17g\n", left, bottom, right, top);
      if (!shot.save(QString::fromLocal8Bit(outPath.c_str()), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
        rc = 1;
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return rc;
}
