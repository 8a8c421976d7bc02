/*
 * Turns mouse input into geofences and keeps the fence file, the engine and the picture in step.
 * Start sets a mode, after which Press, Move and Release collect screen points and ShowDraft
 * previews them in map coordinates. A completed shape goes to Finish, which names and converts it,
 * then to Save, which writes the file and passes the list to Set. Changes on disk take the other
 * way in: the watcher starts a timer, and Load reads the file and calls Set.
 */
#include "control/geofence_tool.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>

#include "base/cp1252.h"
#include "control/zelmap.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "windows/geofence_dialog.h"

namespace orvanta {

GeofenceTool::GeofenceTool(Tzelmap& map) : map_(map), file_(map.Paths().DataDir + kGeofencesFileName) {
  reload_.setSingleShot(true);
  reload_.setInterval(150);
  QObject::connect(&reload_, &QTimer::timeout, [this] { Load(); });
  // A file replaced by renaming is a new file: the folder is watched too.
  auto changed = [this](const QString&) { reload_.start(); };
  // Starting a running timer begins its 150 ms again, so Load runs once the notices have paused
  // that long.
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, changed);
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, changed);
}

void GeofenceTool::Load() {
  const QString path = pathToQString(file_);
  if (watcher_.directories().isEmpty()) watcher_.addPath(pathToQString(map_.Paths().DataDir));
  // Qt stops watching a file that is removed or renamed away, so the path is added again on each
  // load once the file exists. The watched folder reports its return.
  if (watcher_.files().isEmpty() && QFileInfo::exists(path)) watcher_.addPath(path);
  // The folder changes whenever one of its files is replaced (settings,
  // object files, a new session log): the fences are read again only when
  // their file did change, so what is wrong with it is said once.
  const QFileInfo info(path);
  // A missing file has the time -1, so its disappearance also counts as a change and is read once.
  const std::pair<qint64, qint64> stamp{info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1, info.size()};
  if (loaded_ && stamp == stamp_) return;
  loaded_ = true;
  stamp_ = stamp;
  Set(ReadGeofences(file_));
}

void GeofenceTool::Set(GeofenceFile fences) {
  map_.Engine()->SetGeofences(std::move(fences));
  map_.ShowFrame();
}

// Gives nothing where the projection has no map position for the pixel; callers must cope with a
// missing point.
std::optional<FencePoint> GeofenceTool::World(int x, int y) const {
  const std::optional<WorldPoint> w = map_.Scene().Project().ToWorld(x, y);
  if (!w) return std::nullopt;
  return FencePoint{w->x, w->y};
}

void GeofenceTool::Start(Mode mode, std::optional<std::size_t> replacing) {
  if (!map_.Scene().Loaded()) {
    ShowMessageBox("You must load a map before drawing a geofence.", mkInformation);
    return;
  }
  // Cancel comes before the new mode is set because it switches the mode to Off. It leaves
  // replacing_ alone, so the assignment below must also run for a new fence, to clear the index of
  // a redraw that was dropped.
  Cancel();
  mode_ = mode;
  replacing_ = replacing;
  map_.PostMessage(mode == Mode::Circle ? "Geofence: press at the centre and drag out the radius"
                                        : "Geofence: click each corner; click the first again or right-click to close",
                   true);
}

void GeofenceTool::Cancel() {
  mode_ = Mode::Off;
  pressed_ = false;
  vertices_.clear();
  map_.Scene().SetFenceDraft({});
  map_.ShowFrame();
}

// A polygon gains its corner on release, not here; the press just moves the draft's loose end.
bool GeofenceTool::Press(int x, int y) {
  if (mode_ == Mode::Off) return false;
  pressed_ = true;
  down_ = pointer_ = QPoint(x, y);
  ShowDraft();
  return true;
}

bool GeofenceTool::Move(int x, int y) {
  if (mode_ == Mode::Off) return false;
  pointer_ = QPoint(x, y);
  ShowDraft();
  return true;
}

bool GeofenceTool::Release(Qt::MouseButton button, int x, int y) {
  if (mode_ == Mode::Off) return false;
  pointer_ = QPoint(x, y);
  if (mode_ == Mode::Circle) {
    if (button != Qt::LeftButton || !pressed_) return true;
    pressed_ = false;
    const std::optional<FencePoint> centre = World(down_.x(), down_.y()), edge = World(x, y);
    // The distance is in screen pixels, whatever the zoom: a drag of 2 across and 2 down is about
    // 2.8 and is refused, while 3 straight across passes.
    if (!centre || !edge || std::hypot(x - down_.x(), y - down_.y()) < 3) {
      ShowDraft();
      return true;  // a click, not a drag: the operator tries again
    }
    // The radius is measured between map positions, so it is in map units, unlike the pixel test
    // above.
    Finish(true, *centre, std::hypot(edge->x - centre->x, edge->y - centre->y), {});
    return true;
  }
  // Manhattan length adds both offsets: 5 across and 3 down makes 8 and closes, 5 and 4 makes 9
  // and adds a corner. A right click with fewer than three corners closes nothing, and drawing
  // goes on.
  const bool closes =
      button == Qt::RightButton ||
      (vertices_.size() >= 3 && (QPoint(x, y) - vertices_.front()).manhattanLength() <= kCloseDistance);
  if (!closes && button == Qt::LeftButton && static_cast<int>(vertices_.size()) < kMaxDrawnVertices)
    vertices_.push_back(QPoint(x, y));
  if (closes && vertices_.size() >= 3) {
    FenceRing ring;
    for (const QPoint& v : vertices_)
      if (const std::optional<FencePoint> w = World(v.x(), v.y())) ring.push_back(*w);
    // Counted again because corners without a map position were left out. The first point is then
    // repeated at the end to close the ring.
    if (ring.size() >= 3) {
      ring.push_back(ring.front());
      Finish(false, {}, 0, std::move(ring));
      return true;
    }
  }
  ShowDraft();
  return true;
}

void GeofenceTool::ShowDraft() {
  FenceRing draft;
  if (mode_ == Mode::Circle && pressed_) {
    const std::optional<FencePoint> centre = World(down_.x(), down_.y()), edge = World(pointer_.x(), pointer_.y());
    if (centre && edge) draft = CircleRing(*centre, std::hypot(edge->x - centre->x, edge->y - centre->y), false);
  } else if (mode_ == Mode::Polygon) {
    // The pointer follows the placed corners as a provisional last one, so the next edge shows
    // before it is clicked.
    for (const QPoint& v : vertices_)
      if (const std::optional<FencePoint> w = World(v.x(), v.y())) draft.push_back(*w);
    if (!draft.empty())
      if (const std::optional<FencePoint> w = World(pointer_.x(), pointer_.y())) draft.push_back(*w);
  }
  map_.Scene().SetFenceDraft(std::move(draft));
  map_.ShowFrame();
}

void GeofenceTool::Finish(bool circle, FencePoint centre, double radius, FenceRing ring) {
  // Taken out of the member so that the next drawing does not inherit it. Cancel then ends the
  // drawing before a dialog opens; centre, radius and ring are this method's own copies and
  // survive it.
  const std::optional<std::size_t> replacing = std::exchange(replacing_, std::nullopt);
  Cancel();
  std::vector<Geofence> fences = map_.Engine()->Geofences().fences;
  // The file may have been read again since Start, leaving fewer fences. An index past the end
  // makes the shape a new fence, and a name is asked for.
  const bool replaces = replacing && *replacing < fences.size();
  std::string name;
  if (replaces) {
    name = fences[*replacing].name;
  } else {
    TfrmGeofenceName dialog(&map_, "New geofence", {});
    if (modal::exec(dialog) != QDialog::Accepted) return;
    name = dialog.Name();
  }
  MapFence drawn{name, circle, centre, radius, {}};
  if (!circle) drawn.parts = {{std::move(ring)}};
  std::string why;
  // No result means the shape could not be converted, with the reason in `why`; the saved fences
  // stay as they were.
  std::optional<Geofence> fence = map_.Engine()->FenceFromMap(drawn, why);
  if (!fence) {
    ShowMessageBox(why + ": the geofence is not saved.", mkWarning);
    return;
  }
  if (replaces)
    fences[*replacing] = std::move(*fence);
  else
    fences.push_back(std::move(*fence));
  Save(std::move(fences));
}

bool GeofenceTool::Save(std::vector<Geofence> fences) {
  bool mapUnits = false;
  {
    // The engine handle is released at the closing brace, before the file is written and before
    // Set asks for another.
    auto engine = map_.Engine();
    mapUnits = engine->FencesInMapUnits();
  }
  std::string error;
  // The file comes first: if writing fails, the engine keeps its present fences and still matches
  // what was last read or saved.
  if (!WriteGeofences(file_, fences, mapUnits, error)) {
    ShowMessageBox("The geofences can\xB4t be saved in " + cp1252::shownName(file_) + ": " + error, mkError);
    return false;
  }
  // The first save may have created the file, which could not be watched until it existed.
  if (watcher_.files().isEmpty()) watcher_.addPath(pathToQString(file_));
  // The same mapUnits goes to the file and to the engine, so both read the coordinates in the same
  // system.
  Set(GeofenceFile{mapUnits, std::move(fences), {}});
  return true;
}

void GeofenceTool::Rename(std::size_t index, const std::string& name) {
  std::vector<Geofence> fences = map_.Engine()->Geofences().fences;
  if (index >= fences.size()) return;
  fences[index].name = name;
  Save(std::move(fences));
}

// Works on a copy of the list, so the engine's own changes only after Save has written the file.
// An index past the end is ignored.
void GeofenceTool::Delete(std::size_t index) {
  std::vector<Geofence> fences = map_.Engine()->Geofences().fences;
  if (index >= fences.size()) return;
  fences.erase(fences.begin() + static_cast<std::ptrdiff_t>(index));
  Save(std::move(fences));
}

void GeofenceTool::ShowList() {
  std::vector<Geofence> fences = map_.Engine()->Geofences().fences;
  QStringList names;
  for (const Geofence& f : fences) names << toQString(f.name);
  TfrmGeofences list(&map_, names);
  modal::exec(list);
  if (list.Selected < 0 || static_cast<std::size_t>(list.Selected) >= fences.size()) return;
  const auto index = static_cast<std::size_t>(list.Selected);
  // Rows are in the order of `fences`, so the selected row serves as the index. Rename and Delete
  // fetch the list anew and check that index again.
  const Geofence& chosen = fences[index];
  switch (list.Chosen) {
    case TfrmGeofences::Choice::Rename: {
      TfrmGeofenceName dialog(&map_, "Rename geofence", toQString(chosen.name));
      if (modal::exec(dialog) == QDialog::Accepted) Rename(index, dialog.Name());
      break;
    }
    case TfrmGeofences::Choice::Delete:
      if (ShowMessageBox("Delete the geofence " + chosen.name + "?", mkQuestion) == kResultYes) Delete(index);
      break;
    case TfrmGeofences::Choice::Redraw:
      // A redraw keeps the fence's kind, circle or polygon, and returns at once; the replacement
      // happens later, in Finish.
      Start(chosen.circle ? Mode::Circle : Mode::Polygon, index);
      break;
    case TfrmGeofences::Choice::None: break;
  }
}

}  // namespace orvanta
