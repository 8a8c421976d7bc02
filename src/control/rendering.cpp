// Repainting the map picture: background, the drawing or the raster, the
// scene objects of the map on show, the path; and the overlays (rubber bands)
// painted over the finished picture.
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "settings/config_data.h"
#include "scene/drawing_painter.h"
#include "control/zelmap.h"
#include "platform/qt_colour.h"

namespace orvanta {

// The layers go on from the bottom up, so the order of the calls decides what covers what. With a
// MapType other than 1 or 2 the canvas keeps its old pixels, and only the caption and the widget
// are refreshed.
void Tzelmap::RedrawScene() {
  View.ViewBusy = true;
  highlightShape->hide();
  QImage& picture = mapImage->canvas();
  if (MapType == 1) {
    picture.fill(toQColor(BackColor));
    if (Drawing) {
      for (const dxf::TreeLine& line : DrawingTree)
        if (line.list) line.list->prepare(MapValue);
      if (!drawingPainter_) drawingPainter_ = std::make_unique<DrawingPainter>();
      drawingPainter_->paint(picture, DrawingTree, View, settings_.FillClosed, BackColor);
    }
    ShowObjects(mapOnShow_);
  } else if (MapType == 2) {
    picture.fill(toQColor(BackColor));
    RasterBlit blit = View.visibleRaster();
    // With no part of the raster in view, or no bitmap loaded, the plain background stays and the
    // objects are still drawn on it.
    if (!blit.empty && !SourceBitmap.isNull()) {
      QPainter p(&picture);
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.drawImage(QRectF(blit.dx, blit.dy, blit.dw, blit.dh), SourceBitmap, QRectF(blit.sx, blit.sy, blit.sw, blit.sh));
    }
    ShowObjects(mapOnShow_);
  }
  DrawPath();
  View.ViewBusy = false;
  scaleLabel->setText(QString::fromStdString(View.scaleCaption()));
  scaleLabel->adjustSize();
  mapImage->update();
}

// PathCoords holds x and y in turn, and only complete pairs are drawn: a PathCount of 5 gives the
// points at 0,1 and 2,3 and leaves the fifth value out.
void Tzelmap::DrawPath() {
  if (MapType != 1 && MapType != 2) return;
  QPainter p(&mapImage->canvas());
  p.setPen(QPen(toQColor(0xFF0000), 2));
  QPoint last;
  bool any = false;
  for (int k = 0; 2 * k + 1 <= PathCount - 1; ++k) {
    int32_t sx = 0, sy = 0;
    if (MapType == 1)
      View.VectorToScreen(PathCoords[2 * k], PathCoords[2 * k + 1], sx, sy);
    else
      View.RasterToScreen(PathCoords[2 * k], PathCoords[2 * k + 1], sx, sy);
    QPoint at(sx, sy);
    if (any) p.drawLine(last, at);
    last = at;
    any = true;
  }
  // A zoom or scroll moves the path's last point on the screen, so the rubber band's fixed end is
  // put back on it. The free end goes there too, which leaves a band of no length until it is next
  // moved. A negative PathLastX means there is no band to carry along.
  if (any && PathLastX >= 0 && PathCount > 2) {
    PathLastX = PathRubberX = last.x();
    PathLastY = PathRubberY = last.y();
  }
}

void Tzelmap::PaintOverlays(QPainter& painter) const {
  if (!FocusRect.isNull()) {
    painter.save();
    // XOR with white inverts the pixels underneath, so the band takes its colour from the picture
    // it lies on.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel past the right and bottom of the rectangle given, so
    // it is shrunk by one to stay within FocusRect.
    painter.drawRect(FocusRect.adjusted(0, 0, -1, -1));
    painter.restore();
  }
  if (PathActive && PathLastX >= 0 && PathRubberX >= 0) {
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(PathLastX, PathLastY, PathRubberX, PathRubberY);
    painter.restore();
  }
}

}  // namespace orvanta
