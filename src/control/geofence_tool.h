// The geofence tool. The fences button's menu draws a circle (press at the
// centre, drag out the radius, release) or a polygon (a left click per
// vertex; a click on the first vertex or a right click closes it), then
// asks for the fence's name; "Geofences..." lists them to rename, delete
// or draw again. Escape drops a fence being drawn.
//
// The fences live in the data folder's geofences.geojson, which hosts and
// server-side tools may write too: the file is read again whenever it
// changes on disk, and every change the operator makes is written at once.
#pragma once

#include <QFileSystemWatcher>
#include <QPoint>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "georeference/geofence_file.h"

namespace orvanta {

class Tzelmap;

class GeofenceTool {
 public:
  enum class Mode { Off, Circle, Polygon };
  explicit GeofenceTool(Tzelmap& map);

  // Reads the file into the engine and watches it.
  void Load();
  const std::string& FileName() const { return file_; }

  // Begins a fence; drawn again, it takes the place and name of fence
  // `replacing`, which stays as it was until the new one is finished.
  void Start(Mode mode, std::optional<std::size_t> replacing = std::nullopt);
  Mode Drawing() const { return mode_; }
  void Cancel();
  // The mouse while drawing; each returns whether it took the event.
  bool Press(int x, int y);
  bool Move(int x, int y);
  bool Release(Qt::MouseButton button, int x, int y);

  // The list of fences and what the operator does with one.
  void ShowList();
  void Rename(std::size_t index, const std::string& name);
  void Delete(std::size_t index);

  // Within this many pixels of the first vertex, a click closes a polygon.
  static constexpr int kCloseDistance = 8;
  // Vertices a drawn polygon may have.
  static constexpr int kMaxDrawnVertices = 1000;

 private:
  // The fence drawn, in map coordinates: named, turned into the file's
  // system and saved.
  void Finish(bool circle, FencePoint centre, double radius, FenceRing ring);
  // Writes the fences and hands them to the engine; false after saying why.
  bool Save(std::vector<Geofence> fences);
  // Hands fences to the engine and shows them.
  void Set(GeofenceFile fences);
  void ShowDraft();
  std::optional<FencePoint> World(int x, int y) const;

  Tzelmap& map_;
  std::string file_;
  QFileSystemWatcher watcher_;
  QTimer reload_;  // a burst of changes is read once
  bool loaded_ = false;
  std::pair<qint64, qint64> stamp_{-1, -1};  // the file's time and size when last read
  Mode mode_ = Mode::Off;
  std::optional<std::size_t> replacing_;
  bool pressed_ = false;
  QPoint down_;
  std::vector<QPoint> vertices_;  // screen points of the polygon
  QPoint pointer_;
};

}  // namespace orvanta
