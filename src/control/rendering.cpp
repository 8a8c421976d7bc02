// Repainting the map picture: background, the drawing or the raster, the
// scene objects of the map on show, the path; and the overlays (rubber bands)
// painted over the finished picture.
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "config/config_data.h"
#include "control/zelmap.h"
#include "platform/qpainter_canvas.h"
#include "platform/qt_colour.h"

namespace orvanta {

namespace {

// World to screen for the drawing's entities, through a block reference's
// matrix when there is one.
dxf::ScreenPoint MapVectorPoint(void* user, const dxf::Coord3& p, const dxf::Matrix44* m) {
  auto* map = static_cast<Tzelmap*>(user);
  dxf::Coord3 w = m ? dxf::apply_transform(*m, p) : p;
  int32_t sx = 0, sy = 0;
  if (!map->View.VectorToScreen(w.x, w.y, sx, sy) && m) map->View.RestoreLastView();
  return {sx, sy};
}

}  // namespace

void Tzelmap::RedrawScene() {
  View.ViewBusy = true;
  highlightShape->hide();
  QImage& picture = mapImage->canvas();
  if (MapType == 1) {
    picture.fill(toQColor(BackColor));
    if (Drawing) {
      QPainterCanvas canvas(picture);
      dxf::PaintContext ctx;
      ctx.canvas = &canvas;
      ctx.mapper = &MapVectorPoint;
      ctx.user_data = this;
      ctx.fill_closed = ConfigData.FillClosed;
      // Entities wholly outside the picture (and a margin for marks and line
      // ends) are left out; what is drawn stays the same.
      dxf::WorldBox box{};
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (View.ScreenToVector(-8, picture.height() + 8, x0, y0) && View.ScreenToVector(picture.width() + 8, -8, x1, y1)) {
        box = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        ctx.visible = &box;
      }
      for (const dxf::TreeLine& line : DrawingTree)
        if (line.list) line.list->paint_all(MapValue, ctx, nullptr);
    }
    ShowObjects(ConfigData.CurrentMap);
  } else if (MapType == 2) {
    picture.fill(toQColor(BackColor));
    RasterBlit blit = View.visibleRaster();
    if (!blit.empty && !SourceBitmap.isNull()) {
      QPainter p(&picture);
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.drawImage(QRectF(blit.dx, blit.dy, blit.dw, blit.dh), SourceBitmap, QRectF(blit.sx, blit.sy, blit.sw, blit.sh));
    }
    ShowObjects(ConfigData.CurrentMap);
  }
  DrawPath();
  View.ViewBusy = false;
  scaleLabel->setText(QString::fromStdString(View.scaleCaption()));
  scaleLabel->adjustSize();
  mapImage->update();
}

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
  if (any && PathLastX >= 0 && PathCount > 2) {
    PathLastX = PathRubberX = last.x();
    PathLastY = PathRubberY = last.y();
  }
}

void Tzelmap::PaintOverlays(QPainter& painter) const {
  if (!FocusRect.isNull()) {
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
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
