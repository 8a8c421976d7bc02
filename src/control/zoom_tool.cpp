/*
 * Turns view buttons, wheel turns and mouse drags into changes of the scene's ViewTransform, then
 * has the map redraw and calls the host's zoom handlers where they are set. Raster and vector maps
 * take separate branches, as each keeps its view in its own terms. A drag runs from Press through
 * Move to Release, which share the start points, the two dragging flags and the band. Step and
 * Wheel offer a raster zoom to StepTileLevel first and use the view's plain zoom only when it
 * returns false.
 */
#include "control/zoom_tool.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/pan_tool.h"
#include "control/zelmap.h"

namespace orvanta {

namespace {
constexpr int kNotch = 120;  // a wheel's notch, in eighths of a degree
}

void ZoomTool::FitAll() {
  map_.StopFollowing();
  MapScene& scene = map_.Scene();
  if (scene.Kind() == MapKind::Raster) {
    scene.FitAll();
    map_.RedrawScene();
  } else if (scene.View().VectorViewValid) {
    scene.FitAll();
    map_.RedrawScene();
    map_.SetLastViewEnabled(true);
  }
  // Called even when a vector view was not valid and nothing was fitted.
  if (map_.Events().OnZoomreset) map_.Events().OnZoomreset(&map_);
}

void ZoomTool::LastView() {
  map_.StopFollowing();
  map_.Scene().View().RestoreLastView();
  if (map_.Scene().Kind() != MapKind::Raster) map_.RedrawScene();
  if (map_.Events().OnZoomout) map_.Events().OnZoomout(&map_);
  map_.SetLastViewEnabled(true);
}

void ZoomTool::Step(bool in) {
  map_.StopFollowing();
  ViewTransform& view = map_.Scene().View();
  const bool raster = map_.Scene().Kind() == MapKind::Raster;
  if (raster) {
    // The middle of the view is the fixed point here. A true result means the step was dealt with,
    // even if it was refused at a limit, so the plain zoom must not run on top of it.
    if (view.RasterOnShow() && !StepTileLevel(in, view.width() / 2.0, view.mapHeight() / 2.0))
      in ? view.RasterZoomInButton() : view.RasterZoomOutButton();
    if (in || view.RasterOnShow()) map_.RedrawScene();
  } else if (view.VectorViewValid) {
    view.ZoomBy(in ? 1.0 / view.ZoomStep : view.ZoomStep);
    map_.RedrawScene();
    map_.SetLastViewEnabled(true);
  }
  const auto& event = in ? map_.Events().OnZoomin : map_.Events().OnZoomout;
  if (event) event(&map_);
}

void ZoomTool::Wheel(int angleDelta, int x, int y) {
  if (map_.Pan().Dragging()) return;
  // Small turns gather until they make a notch. Three turns of 50 reach 150, which gives one step
  // and leaves 30; division rounds toward zero, so -150 gives -1 and leaves -30.
  wheelRest_ += angleDelta;
  const int steps = wheelRest_ / kNotch;
  wheelRest_ -= steps * kNotch;
  if (steps == 0) return;
  MapScene& scene = map_.Scene();
  ViewTransform& view = scene.View();
  const bool raster = scene.Kind() == MapKind::Raster;
  if (raster ? !view.RasterOnShow() : !view.VectorViewValid) return;
  map_.StopFollowing();
  // Taken before the zoom, since the same pixel means another place afterwards. The shift after
  // the loop is measured from this point.
  const std::optional<WorldPoint> under = scene.Project().ToWorld(x, y);
  if (!under) return;
  const bool in = steps > 0;
  for (int k = 0; k < std::abs(steps); ++k) {
    if (raster && StepTileLevel(in, x, y)) continue;  // keeps the point under the pointer itself
    if (raster)
      in ? view.RasterZoomInButton() : view.RasterZoomOutButton();
    else
      view.ZoomBy(in ? 1.0 / view.ZoomStep : view.ZoomStep);
  }
  // The point that was under the pointer goes back under it.
  if (const std::optional<ScreenPointF> at = scene.Project().ToScreenExact(under->x, under->y))
    map_.Pan().Move(x - at->x, y - at->y);
  map_.RedrawScene();
  if (!raster) map_.SetLastViewEnabled(true);
  // One redraw serves the whole turn, but the host hears of each step: a turn of 360 calls
  // OnZoomin three times.
  for (int k = 0; k < std::abs(steps); ++k) {
    if (in && map_.Events().OnZoomin) map_.Events().OnZoomin(&map_);
    if (!in && map_.Events().OnZoomout) map_.Events().OnZoomout(&map_);
  }
}

bool ZoomTool::StepTileLevel(bool in, double x, double y) {
  MapScene& scene = map_.Scene();
  if (!scene.Raster() || !scene.Raster()->TileSet()) return false;
  ViewTransform& view = scene.View();
  const double k = view.RasterSourcePerScreen();  // finest-level pixels a screen pixel
  double px = 0, py = 0;
  // Without a usable scale or a source point there is nothing to hold still. True keeps the
  // callers from falling back to the plain zoom.
  if (!(k > 0) || !view.ScreenToSource(x, y, px, py)) return true;
  const double level = std::log2(k);
  // Levels lie at powers of two. From k = 3 (level 1.58) zooming in gives 2 and zooming out gives
  // 4; from k = 4 they give 2 and 8. The small tolerance keeps a level that rounding left just
  // beside a whole number from yielding the same level again.
  const double next = std::exp2(in ? std::ceil(level - 1e-6) - 1 : std::floor(level + 1e-6) + 1);
  if (in && next < 0.25) return true;  // four screen pixels a pixel of the finest level at most
  // The scale at which the whole picture fits, set by the tighter side. For 8000 by 4000 in a view
  // of 800 by 600 it is 10, so a step out from 8 to 16 fits the picture instead.
  const double fitted = std::max(double(view.sourceWidth()) / view.width(), double(view.sourceHeight()) / view.mapHeight());
  if (!in && next >= fitted) {
    view.FitRaster();
    return true;
  }
  // Places the view's centre so that the source point returns to (x, y). With a width of 800, x =
  // 600 and next = 2, the centre lies 400 source pixels left of px, which is 200 on the screen.
  view.RasterShowAt(px + (view.width() / 2.0 - x) * next, py + (view.mapHeight() / 2.0 - y) * next, next);
  return true;
}

bool ZoomTool::InsideRaster(int x, int y) const {
  const ViewTransform& v = map_.Scene().View();
  return v.RasterLeft < x && x < v.RasterRight && v.RasterTop < y && y < v.RasterBottom;
}

void ZoomTool::Press(int x, int y) {
  down_ = QPoint(x, y);
  const MapScene& scene = map_.Scene();
  if (scene.Kind() == MapKind::Raster) {
    // A raster drag must begin inside the picture, while a vector drag may begin anywhere.
    if (InsideRaster(x, y)) {
      rasterDragging_ = true;
      dragStart_ = QPoint(x, y);
    }
  } else if (scene.Kind() == MapKind::Vector) {
    vectorDragging_ = true;
    vectorDragStart_ = vectorDragAt_ = dragStart_ = QPoint(x, y);
  }
}

void ZoomTool::Move(int x, int y) {
  if (!Dragging()) return;
  // Spans the anchor and the mouse exactly, whichever way the drag goes
  // (normalized() would pull swapped corners in by a pixel).
  band_ = QRect(QPoint(std::min(dragStart_.x(), x), std::min(dragStart_.y(), y)),
                QPoint(std::max(dragStart_.x(), x), std::max(dragStart_.y(), y)));
  if (vectorDragging_) vectorDragAt_ = QPoint(x, y);
}

void ZoomTool::CancelDrag() {
  // With both flags down, a later Release changes no view.
  vectorDragging_ = rasterDragging_ = false;
  band_ = QRect();
}

void ZoomTool::Click(int x, int y) {
  MapScene& scene = map_.Scene();
  ViewTransform& view = scene.View();
  map_.StopFollowing();
  if (scene.Kind() == MapKind::Raster) {
    view.RasterClickZoom(x, y);
    map_.RedrawScene();
    return;
  }
  double wx = 0, wy = 0;
  view.ScreenToVector(x, y, wx, wy);
  const double f = view.ScaleLeft >= view.ScaleRight ? 1.0 / view.ScaleLeft : view.ScaleRight;
  view.ZoomAt(wx, wy, f);
  map_.RedrawScene();
  if (map_.Events().OnZoomout) map_.Events().OnZoomout(&map_);
}

void ZoomTool::Release(int x, int y) {
  MapScene& scene = map_.Scene();
  ViewTransform& view = scene.View();
  band_ = QRect();
  if (rasterDragging_) {
    rasterDragging_ = false;
    // Both sides must exceed two pixels, so a drag from (100, 100) to (103, 102) zooms nothing.
    if (InsideRaster(x, y) && std::abs(down_.x() - x) > 2 && std::abs(down_.y() - y) > 2) {
      map_.StopFollowing();
      view.RasterZoomWindow(down_.x(), down_.y(), x, y, ZoomButton::None);
      map_.RedrawScene();
    }
    return;
  }
  if (!vectorDragging_) return;
  vectorDragging_ = false;
  // The vector window ends at the last Move, not at the point passed to Release. Sorting the
  // corners below gives the same window whichever way the drag went.
  const QPoint a = vectorDragStart_, b = vectorDragAt_;
  if (scene.Kind() == MapKind::Vector && std::abs(a.x() - b.x()) > 2 && std::abs(a.y() - b.y()) > 2) {
    double left = 0, top = 0, right = 0, bottom = 0;
    view.ScreenToVector(std::min(a.x(), b.x()), std::min(a.y(), b.y()), left, top);
    view.ScreenToVector(std::max(a.x(), b.x()), std::max(a.y(), b.y()), right, bottom);
    view.ZoomToWindow(left, right, bottom, top);
    map_.SetLastViewEnabled(true);
    map_.StopFollowing();
  }
  map_.RedrawScene();
}

void ZoomTool::ZoomOnto(const QRect& box) {
  MapScene& scene = map_.Scene();
  if (!scene.Loaded() || box.isEmpty()) return;
  // At least a hundred pixels across, so that a crowd on one spot still
  // zooms by a few steps, not without bound.
  const QPoint centre = box.center();
  // A box of 200 by 40 becomes 300 by 100: half as much again, with the height raised from 60 to
  // the minimum.
  const int w = std::max(box.width() * 3 / 2, 100), h = std::max(box.height() * 3 / 2, 100);
  const QRect target(centre.x() - w / 2, centre.y() - h / 2, w, h);
  ViewTransform& view = scene.View();
  if (scene.Kind() == MapKind::Raster) {
    view.RasterZoomWindow(target.left(), target.top(), target.right(), target.bottom(), ZoomButton::None);
  } else {
    double left = 0, top = 0, right = 0, bottom = 0;
    view.ScreenToVector(target.left(), target.top(), left, top);
    view.ScreenToVector(target.right(), target.bottom(), right, bottom);
    view.ZoomToWindow(left, right, bottom, top);
  }
  map_.SetLastViewEnabled(true);
  map_.StopFollowing();
  map_.RedrawScene();
}

void ZoomTool::PaintBand(QPainter& painter) const {
  if (band_.isNull()) return;
  painter.save();
  // White combined by exclusive or inverts what lies beneath, so the line shows on light and dark
  // ground alike.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline covers one column and row more than its rectangle's size, so the reduction
  // keeps it on the band's own edge pixels.
  painter.drawRect(band_.adjusted(0, 0, -1, -1));
  painter.restore();
}

}  // namespace orvanta
