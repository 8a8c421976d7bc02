// The view moved as map users expect: the wheel zooms around the pointer, a
// middle-button drag pans, a followed object stays at the centre, and a
// control that fills its host keeps the centre and the scale as it grows.
#include <QEvent>
#include <QLabel>
#include <QToolButton>
#include <cmath>

#include "settings/config_data.h"
#include "scene/scene_painter.h"
#include "control/zelmap.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {
constexpr int kNotch = 120;  // a wheel's notch, in eighths of a degree
}

void Tzelmap::PanView(double dx, double dy) {
  if (MapType == 2)
    View.PanRaster(dx, dy);
  else
    View.PanVector(dx, dy);
}

// Fine wheels and touchpads send parts of a notch, so the rest is carried over: deltas of 50, 50
// and 50 give no step, no step, then one step with 30 left. The division rounds towards zero, so
// turning back works alike.
void Tzelmap::WheelZoom(int angleDelta, int x, int y) {
  if (OperationMode != 0 || panDragging_) return;
  wheelRest_ += angleDelta;
  const int steps = wheelRest_ / kNotch;
  wheelRest_ -= steps * kNotch;
  if (steps == 0) return;
  const bool raster = MapType == 2;
  if (raster ? !View.RasterOnShow() : !View.VectorViewValid) return;
  StopFollowing();
  double wx = 0, wy = 0;
  if (raster)
    View.ScreenToRaster(x, y, wx, wy);
  else if (!View.ScreenToVector(x, y, wx, wy))
    return;
  HideObjects(TObjetoEscena::kAllMaps);
  const bool in = steps > 0;
  for (int k = 0; k < std::abs(steps); ++k) {
    if (raster)
      in ? View.RasterZoomInButton() : View.RasterZoomOutButton();
    else
      View.ZoomBy(in ? 1.0 / View.ZoomStep : View.ZoomStep);
  }
  // The point that was under the pointer goes back under it.
  if (double sx = 0, sy = 0; View.WorldToScreenExact(raster, wx, wy, sx, sy)) PanView(x - sx, y - sy);
  RedrawScene();
  if (!raster) lastViewBtn->setEnabled(true);
  // The picture is drawn once for all the steps, but the host gets one event for each.
  for (int k = 0; k < std::abs(steps); ++k) {
    if (in && OnZoomin) OnZoomin(this);
    if (!in && OnZoomout) OnZoomout(this);
  }
}

void Tzelmap::BeginPanDrag(int x, int y) {
  if (OperationMode != 0 || (MapType == 2 ? !View.RasterOnShow() : !View.VectorViewValid)) return;
  StopFollowing();
  // Remembered once at the start, so that the last view is the one before the whole drag and not
  // before its latest move.
  View.RememberView();
  panDragging_ = true;
  panLast_ = QPoint(x, y);
}

void Tzelmap::PanDragTo(int x, int y) {
  if (!panDragging_) return;
  const QPoint delta = QPoint(x, y) - panLast_;
  if (delta.isNull()) return;
  panLast_ = QPoint(x, y);
  HideObjects(TObjetoEscena::kAllMaps);
  PanView(delta.x(), delta.y());
  RedrawScene();
}

void Tzelmap::EndPanDrag() {
  if (!panDragging_) return;
  panDragging_ = false;
  if (MapType != 2) lastViewBtn->setEnabled(true);
}

void Tzelmap::FollowObject(const TObjetoEscena& object) {
  // The name is kept, not the object, which may be deleted while it is followed.
  // KeepFollowedInView looks it up each time.
  followName_ = object.componentName();
  followLabel->setText("Following: " + toQString(ScenePainter::LabelText(object)));
  followLabel->adjustSize();
  followLabel->show();
  followLabel->raise();
  KeepFollowedInView();
}

void Tzelmap::StopFollowing() {
  if (followName_.empty()) return;
  followName_.clear();
  followLabel->hide();
}

void Tzelmap::KeepFollowedInView() {
  if (followName_.empty()) return;
  const TObjetoEscena* object = FindObject(followName_);
  // Deleted, or gone with the map it was on.
  if (!object || object->State == osDeleted || (MapType != 1 && MapType != 2)) {
    StopFollowing();
    return;
  }
  if (!object->PositionValid || View.ViewBusy) return;
  double sx = 0, sy = 0;
  if (!View.WorldToScreenExact(MapType == 2, object->WorldX, object->WorldY, sx, sy)) return;
  // The shift that brings the object to the centre: in a view 800 wide, an object at 500 gives a
  // dx of -100. Less than half a pixel is left alone, which spares a redraw for an object already
  // centred.
  const double dx = View.width() / 2.0 - sx, dy = View.mapHeight() / 2.0 - sy;
  if (std::abs(dx) < 0.5 && std::abs(dy) < 0.5) return;
  HideObjects(TObjetoEscena::kAllMaps);
  PanView(dx, dy);
  RedrawScene();
}

void Tzelmap::ApplyControlSize() {
  if (designing_) return;
  // The filter comes off the former host first, so a control that no longer fills it, or has a new
  // parent, stops following its size.
  if (filledHost_) filledHost_->removeEventFilter(this);
  filledHost_ = nullptr;
  if (!FillsHost()) {
    setFixedSize(settings_.Width, settings_.Height);
    return;
  }
  setMinimumSize(kFillMinWidth, kFillMinHeight);
  // An earlier setFixedSize also capped the maximum. Without lifting it the control could not grow
  // with its host.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (QWidget* host = parentWidget()) {
    filledHost_ = host;
    host->installEventFilter(this);
    resize(host->size().expandedTo(minimumSize()));
  }
}

bool Tzelmap::eventFilter(QObject* watched, QEvent* event) {
  if (watched == filledHost_ && event->type() == QEvent::Resize)
    resize(filledHost_->size().expandedTo(minimumSize()));
  // The event is only watched; passing it on lets the host handle its own resize.
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvanta
