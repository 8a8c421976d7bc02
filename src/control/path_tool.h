// The path tool: the path button begins a path, right clicks add vertices,
// and the button again ends it and offers to save it as a .PATH file of
// world coordinates, or as a GPX, KML or GeoJSON track in WGS84. The path is drawn over the map by the scene; a rubber
// band runs from its last vertex to the pointer.
#pragma once

#include <QPoint>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "georeference/track_writer.h"

class QPainter;

namespace orvanta {

class Tzelmap;

class PathTool {
 public:
  explicit PathTool(Tzelmap& map) : map_(map) {}

  // The path button: begins a path, or ends it and offers to save it.
  void Action();
  // Back to idle: no path, the button shows "Path".
  void Drop();
  // Writes the path file; a failure is shown with the file and the reason
  // and gives false.
  bool Write(const std::string& fileName);
  // The path as a track in WGS84 for other GIS tools (GPX, KML, GeoJSON),
  // when the map has a coordinate system; a failure is shown.
  bool WriteTrack(const std::string& fileName, TrackFormat format);

  // A right click while tracing: one more vertex at (x, y), world (wx, wy).
  // At most 1024 vertices; further clicks only move the rubber band's
  // anchor, and so does a point left of the picture.
  void AddVertex(int x, int y, double wx, double wy);
  // A left click with a single vertex drops it; the tool stays on.
  void ClearShort();
  // The pointer moved: the rubber band follows.
  void MoveRubber(int x, int y);
  // The view changed: the rubber band starts from the last vertex as it
  // now shows.
  void ViewChanged();
  void PaintRubber(QPainter& painter) const;

  // The button shows "End path".
  bool Tracing() const { return tracing_; }
  // Right clicks add vertices and the rubber band follows the pointer.
  bool Active() const { return active_; }
  int Count() const { return count_; }  // coordinates: twice the vertices
  std::span<const double> Coordinates() const { return {coords_.data(), static_cast<std::size_t>(count_)}; }
  QPoint Anchor() const { return anchor_; }
  QPoint Rubber() const { return rubber_; }

 private:
  void ShowButton(const char* glyph, const char* hint);
  void Changed();

  Tzelmap& map_;
  bool tracing_ = false;
  bool active_ = false;
  int count_ = 0;
  std::array<double, 2048> coords_{};
  QPoint anchor_{-1, -1};
  QPoint rubber_{-1, -1};
};

}  // namespace orvanta
