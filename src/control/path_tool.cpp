/*
 * Collects a path as world coordinates, two doubles per vertex in one fixed array, and saves it to
 * a file. Action is a switch: the first press starts tracing, the next offers to save and then
 * calls Drop, unless the save fails or replacing is refused. Changed passes the coordinates to the
 * scene after an edit. The rubber band lives in screen pixels, with a negative x for none, so
 * ViewChanged has to place it anew.
 */
#include "control/path_tool.h"

#include <QPainter>
#include <QToolButton>

#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "base/cp1252.h"
#include "platform/qt_text.h"
#include "tracking/path_file.h"
#include "base/files.h"
#include "georeference/map_crs.h"

namespace orvanta {

void PathTool::ShowButton(const char* glyph, const char* hint) {
  QToolButton* button = map_.Button("pathBtn");
  button->setToolTip(hint);
  button->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
}

void PathTool::Changed() {
  map_.Scene().SetPath(Coordinates());
  map_.Picture()->update();
}

void PathTool::Action() {
  if (!tracing_) {
    if (map_.Scene().Loaded()) {
      anchor_ = rubber_ = QPoint(-1, -1);
      count_ = 0;
      tracing_ = true;
      ShowButton("ENDPATH", "End path");
      active_ = true;
    } else {
      ShowMessageBox("You must load a map before using the path tool.", mkInformation);
    }
    Changed();
    return;
  }
  // Kept aside because the rubber band is switched off while the dialog is open; a failed save
  // puts both points back.
  const QPoint anchor = anchor_, rubber = rubber_;
  active_ = false;
  anchor_ = rubber_ = QPoint(-1, -1);
  // Four coordinates are two vertices; a shorter path is dropped without a question.
  if (count_ >= 4) {
    // The file written ends in .PATH whatever the operator typed, unless
    // the name ends in .gpx, .kml or .geojson: the question about replacing
    // names the file written.
    modal::FileRequest request{modal::FileMode::Save, "Save path", pathToQString(map_.Paths().DataDir),
                               "Paths (*.PATH);;GPX tracks (*.gpx);;GeoJSON (*.geojson)"};
    request.askBeforeReplacing = false;
    // Cancelling the dialog skips this block and goes on to Drop, so the path is discarded.
    if (const std::optional<QString> chosen = modal::chooseFile(&map_, request)) {
      const std::string name = pathFromQString(*chosen);
      const std::optional<TrackFormat> format = TrackFormatFor(name);
      const std::string target = format ? name : PathFileTarget(name);
      if (!ConfirmReplace(target) || !(format ? WriteTrack(target, *format) : Write(target))) {
        // The path stays on the map, still being traced, so that ending it
        // again offers to save it elsewhere.
        active_ = true;
        anchor_ = anchor;
        rubber_ = rubber;
        Changed();
        return;
      }
    }
  }
  Drop();
}

bool PathTool::Write(const std::string& fileName) {
  // Fewer than two vertices write no file and count as success, so no message appears.
  if (count_ <= 3) return true;
  const PathWriteResult result = WritePathFile(fileName, Coordinates());
  if (!result.written)
    ShowMessageBox("The path could not be saved to " + cp1252::shownName(fileName) + "\r" + result.reason +
                       ".\rEnd the path again to save it elsewhere.",
                   mkWarning);
  return result.written;
}

bool PathTool::WriteTrack(const std::string& fileName, TrackFormat format) {
  const MapCrs* crs = map_.Scene().Crs();
  // Preset for a map without a coordinate system, where the loop does not run at all; the vertex
  // case below replaces it.
  std::string error = "the map has no coordinate system, so the path has no latitude and longitude";
  Track track{extractFileName(fileName), {}};
  for (int k = 0; crs && k + 1 < count_; k += 2) {
    const std::optional<LonLat> p = crs->ToLonLat(coords_[static_cast<std::size_t>(k)], coords_[static_cast<std::size_t>(k + 1)]);
    if (!p) {
      error = "a vertex has no place in latitude and longitude";
      // One vertex that can't be converted rejects the entire track: the emptied list keeps
      // WriteTracks from being called.
      track.points.clear();
      break;
    }
    track.points.push_back({p->lon, p->lat, std::nullopt});
  }
  if (track.points.empty() || !WriteTracks(fileName, format, {track}, error)) {
    ShowMessageBox("The path could not be saved to " + cp1252::shownName(fileName) + "\r" + error +
                       ".\rEnd the path again to save it elsewhere.",
                   mkWarning);
    return false;
  }
  return true;
}

void PathTool::Drop() {
  active_ = false;
  anchor_ = rubber_ = QPoint(-1, -1);
  count_ = 0;
  tracing_ = false;
  ShowButton("BEGINPATH", "Path");
  Changed();
}

void PathTool::AddVertex(int x, int y, double wx, double wy) {
  anchor_ = rubber_ = QPoint(x, y);
  // At 2046 coordinates the last pair goes into places 2046 and 2047 and the count becomes 2048,
  // the array's size; the next click stops here.
  if (x < 0 || count_ > 2046) return;
  coords_[static_cast<std::size_t>(count_)] = wx;
  coords_[static_cast<std::size_t>(count_) + 1] = wy;
  count_ += 2;
  Changed();
}

void PathTool::ClearShort() {
  if (count_ > 2) return;
  anchor_ = rubber_ = QPoint(-1, -1);
  count_ = 0;
  Changed();
}

void PathTool::MoveRubber(int x, int y) {
  if (!active_ || anchor_.x() < 0) return;
  rubber_ = QPoint(x, y);
  map_.Picture()->update();
}

void PathTool::ViewChanged() {
  if (anchor_.x() < 0 || count_ <= 2) return;
  const std::optional<ScreenPoint> last =
      map_.Scene().Project().ToScreen(coords_[static_cast<std::size_t>(count_) - 2], coords_[static_cast<std::size_t>(count_) - 1]);
  anchor_ = rubber_ = last ? QPoint(last->x, last->y) : QPoint(0, 0);
}

void PathTool::PaintRubber(QPainter& painter) const {
  if (!active_ || anchor_.x() < 0 || rubber_.x() < 0) return;
  painter.save();
  // XOR with white inverts the pixels below, so the line shows on light and dark ground alike.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawLine(anchor_, rubber_);
  painter.restore();
}

}  // namespace orvanta
