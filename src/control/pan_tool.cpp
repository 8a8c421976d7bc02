/*
 * Turns a drag into pixel steps for the view: Begin checks the tool and the view and remembers the
 * view, DragTo passes on the distance since the last point, and End closes the drag.
 */
#include "control/pan_tool.h"

#include "control/zelmap.h"

namespace orvanta {

void PanTool::Move(double dx, double dy) {
  MapScene& scene = map_.Scene();
  if (scene.Kind() == MapKind::Raster)
    scene.View().PanRaster(dx, dy);
  else
    scene.View().PanVector(dx, dy);
}

void PanTool::Begin(int x, int y) {
  const MapScene& scene = map_.Scene();
  if (map_.ActiveTool() != MapTool::Zoom) return;
  if (scene.Kind() == MapKind::Raster ? !scene.View().RasterOnShow() : !scene.View().VectorViewValid) return;
  map_.StopFollowing();
  map_.Scene().View().RememberView();
  dragging_ = true;
  last_ = QPoint(x, y);
}

void PanTool::DragTo(int x, int y) {
  if (!dragging_) return;
  const QPoint delta = QPoint(x, y) - last_;
  if (delta.isNull()) return;
  // Each step counts from the point before: x going 100, 110, 112 moves the map by 10, then 2.
  last_ = QPoint(x, y);
  Move(delta.x(), delta.y());
  map_.RedrawScene();
}

void PanTool::End() {
  if (!dragging_) return;
  dragging_ = false;
  if (map_.Scene().Kind() != MapKind::Raster) map_.SetLastViewEnabled(true);
}

}  // namespace orvanta
