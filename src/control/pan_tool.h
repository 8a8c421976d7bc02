// The pan tool: a drag with the middle button moves the map with the
// pointer ("Last view" goes back), and any move of the view by pixels
// (the wheel keeping its point, follow keeping its object centred) goes
// through it.
#pragma once

#include <QPoint>

namespace orvanta {

class Tzelmap;

class PanTool {
 public:
  explicit PanTool(Tzelmap& map) : map_(map) {}

  void Begin(int x, int y);
  void DragTo(int x, int y);
  void End();
  bool Dragging() const { return dragging_; }
  // Moves the picture by (dx, dy) pixels; the scale stays. The caller
  // repaints.
  void Move(double dx, double dy);

 private:
  Tzelmap& map_;
  bool dragging_ = false;
  QPoint last_;
};

}  // namespace orvanta
