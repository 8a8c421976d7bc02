// The four view buttons, the zoom auto-repeat and the mouse on the map:
// click zoom, drag zoom with its rubber band, and the hand-over to the
// landmark and path tools.
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

#include "settings/config_data.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {
// ImageMouseDown and ImageMouseUp go on only in kIdle or kLandmark. A button action sets its own
// mode around the redraw and puts kIdle back at its end, so a press or release arriving in between
// is dropped.
enum Mode : uint32_t { kIdle = 0, kZoomIn = 1, kZoomOut = 2, kFitAll = 3, kLastView = 4, kFind = 5, kLandmark = 6 };
}

// Following stops first, because KeepFollowedInView would otherwise pull the view back to the
// followed object. A vector map without a valid view is not redrawn, yet OnZoomreset is still
// raised.
void Tzelmap::FitAllAction() {
  StopFollowing();
  HideObjects(TObjetoEscena::kAllMaps);
  if (MapType == 2) {
    View.FitRaster();
    RedrawScene();
  } else if (View.VectorViewValid) {
    View.FitAllVector();
    OperationMode = kFitAll;
    RedrawScene();
    lastViewBtn->setEnabled(true);
  }
  if (OnZoomreset) OnZoomreset(this);
  OperationMode = kIdle;
}

void Tzelmap::LastViewAction() {
  OperationMode = kLastView;
  StopFollowing();
  HideObjects(TObjetoEscena::kAllMaps);
  View.RestoreLastView();
  if (MapType != 2) RedrawScene();
  // The host hears of a restored view through OnZoomout, whichever way the scale went.
  if (OnZoomout) OnZoomout(this);
  OperationMode = kIdle;
  lastViewBtn->setEnabled(true);
}

// A button other than zoomInBtn counts as zoom out. The zoom event goes out even when there was no
// view to change, so a handler can't take it as proof of a new scale.
void Tzelmap::ZoomStepAction(QToolButton* button) {
  StopFollowing();
  HideObjects(TObjetoEscena::kAllMaps);
  if (button == zoomInBtn) {
    if (MapType == 2) {
      if (View.RasterOnShow()) View.RasterZoomInButton();
      RedrawScene();
    } else if (View.VectorViewValid) {
      // A factor below 1 zooms in. In and out use reciprocal factors, so one step each way cancels
      // out: with a ZoomStep of 2 that is 0.5 and then 2.
      View.ZoomBy(1.0 / View.ZoomStep);
      OperationMode = kZoomIn;
      RedrawScene();
      lastViewBtn->setEnabled(true);
    }
    if (OnZoomin) OnZoomin(this);
  } else {
    if (MapType == 2 && View.RasterOnShow()) {
      View.RasterZoomOutButton();
      RedrawScene();
    } else if (MapType != 2 && View.VectorViewValid) {
      View.ZoomBy(View.ZoomStep);
      OperationMode = kZoomOut;
      RedrawScene();
      lastViewBtn->setEnabled(true);
    }
    if (OnZoomout) OnZoomout(this);
  }
  OperationMode = kIdle;
}

void Tzelmap::ZoomBtnMouseDown(QToolButton* button, Qt::MouseButton mouseButton) {
  if (mouseButton != Qt::LeftButton) return;
  ZoomInRepeat = button == zoomInBtn;
  ZoomOutRepeat = !ZoomInRepeat;
  // The first step is taken at once below. The repeat starts after 100 ms, and ZoomRepeatTick then
  // shortens the interval.
  zoomRepeatTimer->start(100);
  ZoomStepAction(button);
}

void Tzelmap::ZoomRepeatTick() {
  // A timer does not queue ticks behind a slow step, so holding the button
  // never runs ahead of the picture.
  zoomRepeatTimer->setInterval(25);
  // ZoomBtnMouseUp clears both flags, so a tick that still arrives after the release does nothing.
  if (ZoomInRepeat)
    ZoomStepAction(zoomInBtn);
  else if (ZoomOutRepeat)
    ZoomStepAction(zoomOutBtn);
}

void Tzelmap::ZoomBtnMouseUp() {
  ZoomInRepeat = ZoomOutRepeat = false;
  zoomRepeatTimer->stop();
}

// PathCoords is a flat list of x, y pairs and PathCount counts its numbers, not its vertices. At
// 2046 the 1024th vertex still goes into slots 2046 and 2047; at 2048 the next one is refused.
void Tzelmap::AddPathVertex(int x, int y, double wx, double wy) {
  PathLastX = PathRubberX = x;
  PathLastY = PathRubberY = y;
  // At most 1024 vertices; further clicks only move the rubber band's anchor.
  if (x < 0 || PathCount > 2046) return;
  PathCoords[static_cast<size_t>(PathCount)] = wx;
  PathCoords[static_cast<size_t>(PathCount) + 1] = wy;
  PathCount += 2;
  // From the second vertex on there is a segment to draw. With PathCount at 4 the previous vertex
  // is in slots 0 and 1. It is projected afresh from its world position, because the view may have
  // changed since it was clicked.
  if (PathCount > 3) {
    int32_t px = 0, py = 0;
    const double prevX = PathCoords[static_cast<size_t>(PathCount) - 4];
    const double prevY = PathCoords[static_cast<size_t>(PathCount) - 3];
    if (MapType == 2)
      View.RasterToScreen(prevX, prevY, px, py);
    else
      View.VectorToScreen(prevX, prevY, px, py);
    QPainter p(&mapImage->canvas());
    p.setPen(QPen(toQColor(0xFF0000), 2));
    p.drawLine(px, py, x, y);
  }
  mapImage->update();
}

// A point the vector view can't convert leaves the label with its previous text.
void Tzelmap::ShowCoordinates(int x, int y) {
  double wx = 0, wy = 0;
  if (MapType == 2)
    View.ScreenToRaster(x, y, wx, wy);
  else if (!View.ScreenToVector(x, y, wx, wy))
    return;
  coordLabel->setText(toQString(ViewTransform::CoordinateText(wx, wy, settings_.NumDec)));
  coordLabel->adjustSize();
}

namespace {
// The edges themselves don't count: with RasterLeft 10 and RasterRight 20, x must be 11 to 19.
bool strictlyInside(const ViewTransform& v, int x, int y) {
  return v.RasterLeft < x && x < v.RasterRight && v.RasterTop < y && y < v.RasterBottom;
}
}  // namespace

void Tzelmap::ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (OperationMode != kIdle && OperationMode != kLandmark) return;
  // The press is kept for each button, because ImageMouseUp measures from it whether the release
  // is a click.
  DownX = x;
  DownY = y;
  if (button == Qt::LeftButton) {
    if (MapType == 2) {
      if (strictlyInside(View, x, y)) {
        RasterDragging = true;
        DragStartX = x;
        DragStartY = y;
      }
    } else if (DxfLoaded) {
      VectorDragging = true;
      // Start and current point begin equal, so a release without a move spans nothing and is too
      // small for a zoom window.
      VectorDragStartX = VectorDragX = x;
      VectorDragStartY = VectorDragY = y;
      DragStartX = x;
      DragStartY = y;
    }
  }
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void Tzelmap::ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if (!ObjectAt(QPoint(x, y)))
    mapImage->setCursor(MapCursorShape(LandmarkArmed ? crLandmark : PathActive ? crPath : crMapCross));
  // A drag's rectangle comes before the path's rubber band. A PathLastX of -1 means that the path
  // has no anchor yet, so there is no band to move.
  auto moveBands = [&](bool dragging) {
    if (dragging) {
      // Spans the anchor and the mouse exactly, whichever way the drag goes
      // (normalized() would pull swapped corners in by a pixel).
      FocusRect = QRect(QPoint(std::min(DragStartX, x), std::min(DragStartY, y)),
                        QPoint(std::max(DragStartX, x), std::max(DragStartY, y)));
      mapImage->update();
    } else if (PathActive && PathLastX >= 0) {
      PathRubberX = x;
      PathRubberY = y;
      mapImage->update();
    }
  };
  if (MapType == 2) {
    moveBands(RasterDragging);
    if (View.RasterOnShow()) ShowCoordinates(x, y);
  } else {
    if (!View.VectorViewValid) return;
    moveBands(VectorDragging);
    if (VectorDragging) {
      VectorDragX = x;
      VectorDragY = y;
    }
    if (DxfLoaded) ShowCoordinates(x, y);
  }
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void Tzelmap::ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (OperationMode != kIdle && OperationMode != kLandmark) return;
  // A pixel of shake still counts as a click: pressed at 100,100, a release at 101,99 is one, at
  // 102,100 it is not.
  const bool click = button == Qt::LeftButton && std::abs(x - DownX) <= 1 && std::abs(y - DownY) <= 1;
  // A PathCount of 2 or less is at most one vertex, which makes no line. It is dropped, so that a
  // left click doesn't leave a stray start behind.
  auto clearShortPath = [this] {
    if (PathCount <= 2) {
      PathLastX = PathLastY = PathRubberX = PathRubberY = -1;
      PathCount = 0;
    }
  };
  // The tool is disarmed before the callback runs, so one arming places one landmark.
  auto placeLandmark = [&] {
    LandmarkArmed = false;
    VectorDragging = false;
    mapImage->setCursor(MapCursorShape(crMapCross));
    if (OnPlaceLandmark) OnPlaceLandmark(x, y);
  };
  auto rightButton = [&] {
    LandmarkArmed = false;
    if (!PathActive) {
      mapImage->setCursor(MapCursorShape(crMapCross));
      return;
    }
    double wx = 0, wy = 0;
    if (MapType == 2)
      View.ScreenToRaster(x, y, wx, wy);
    else
      View.ScreenToVector(x, y, wx, wy);
    AddPathVertex(x, y, wx, wy);
  };

  if (MapType == 2) {
    FocusRect = QRect();
    mapImage->update();
    if (click) {
      RasterDragging = false;
      clearShortPath();
      if (strictlyInside(View, x, y)) {
        if (LandmarkArmed) {
          placeLandmark();
        } else {
          StopFollowing();
          HideObjects(TObjetoEscena::kAllMaps);
          View.RasterClickZoom(x, y);
          RedrawScene();
        }
      }
    } else if (button == Qt::LeftButton && RasterDragging) {
      RasterDragging = false;
      if (strictlyInside(View, x, y)) {
        // The window needs more than 2 pixels both ways: 3 by 3 zooms, while 50 by 2 changes
        // nothing.
        if (std::abs(DownX - x) > 2 && std::abs(DownY - y) > 2) {
          StopFollowing();
          HideObjects(TObjetoEscena::kAllMaps);
          View.RasterZoomWindow(DownX, DownY, x, y, ZoomButton::None);
          RedrawScene();
        }
      } else {
        update();
      }
    } else if (button == Qt::RightButton) {
      rightButton();
    }
  } else if (Drawing || DxfLoaded) {
    if (click) {
      clearShortPath();
      if (LandmarkArmed) {
        placeLandmark();
      } else {
        VectorDragging = false;
        StopFollowing();
        HideObjects(TObjetoEscena::kAllMaps);
        double wx = 0, wy = 0;
        View.ScreenToVector(x, y, wx, wy);
        // The larger side of the scale decides the factor: ScaleLeft 4 and ScaleRight 1 give 0.25,
        // while 1 and 500 give 500.
        double f = View.ScaleLeft >= View.ScaleRight ? 1.0 / View.ScaleLeft : View.ScaleRight;
        View.ZoomAt(wx, wy, f);
        RedrawScene();
        if (OnZoomout) OnZoomout(this);
      }
    } else if (button == Qt::LeftButton && VectorDragging) {
      View.ViewBusy = true;
      FocusRect = QRect();
      VectorDragging = false;
      HideObjects(TObjetoEscena::kAllMaps);
      // The corners come from the last move that ImageMouseMove recorded, not from the release
      // point. Taking the minimum and maximum below lets the drag go in any direction.
      if (DxfLoaded && std::abs(VectorDragStartX - VectorDragX) > 2 && std::abs(VectorDragStartY - VectorDragY) > 2) {
        double left = 0, top = 0, right = 0, bottom = 0;
        View.ScreenToVector(std::min(VectorDragStartX, VectorDragX), std::min(VectorDragStartY, VectorDragY), left, top);
        View.ScreenToVector(std::max(VectorDragStartX, VectorDragX), std::max(VectorDragStartY, VectorDragY), right,
                            bottom);
        View.ZoomToWindow(left, right, bottom, top);
        lastViewBtn->setEnabled(true);
        StopFollowing();
      }
      RedrawScene();
    } else if (button == Qt::RightButton) {
      rightButton();
    }
  }
  VectorDragging = false;
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

}  // namespace orvanta
