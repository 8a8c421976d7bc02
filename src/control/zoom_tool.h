// The zoom tool: the four view buttons, a click that zooms in around a
// point, a drag that zooms to the window it draws (the rubber band), and
// the wheel, which zooms by the zoom step around the point under the
// pointer.
#pragma once

#include <QRect>
#include <cstdint>

class QPainter;

namespace orvanta {

class Tzelmap;

class ZoomTool {
 public:
  explicit ZoomTool(Tzelmap& map) : map_(map) {}

  void FitAll();
  void LastView();
  // One step of a zoom button.
  void Step(bool in);
  // A wheel turn (120 a notch; a touchpad's small turns add up to whole
  // steps); the point under the pointer stays under it.
  void Wheel(int angleDelta, int x, int y);

  // The left button on the map: pressed, moved, released.
  void Press(int x, int y);
  void Move(int x, int y);
  // A click at (x, y) zooms around it; a drag ends in a window zoom.
  void Click(int x, int y);
  void Release(int x, int y);
  // Zooms in on a box of the map picture (a crowd of objects): the box
  // with a margin fills the view, and "Last view" goes back.
  void ZoomOnto(const QRect& box);
  // The press that began a click or a drag, and whether a drag runs.
  QPoint Down() const { return down_; }
  bool Dragging() const { return vectorDragging_ || rasterDragging_; }
  void CancelDrag();

  // The zoom-window rubber band, drawn over the map until the drag ends.
  const QRect& Band() const { return band_; }
  void PaintBand(QPainter& painter) const;

  // Inside the raster picture, edges excluded.
  bool InsideRaster(int x, int y) const;
  // A tile set's step from one of its levels to the next, keeping the
  // point at (x, y) where it is; false when the map is no tile set.
  bool StepTileLevel(bool in, double x, double y);

 private:
  Tzelmap& map_;
  QPoint down_;
  QPoint dragStart_;
  QPoint vectorDragStart_, vectorDragAt_;
  bool vectorDragging_ = false;
  bool rasterDragging_ = false;
  QRect band_;
  int wheelRest_ = 0;
};

}  // namespace orvanta
