/*
 * Keeps one map at a time and paints it with what lies over it. ShowDrawing, ShowImage and
 * ShowGeoRaster begin with Clear, then set the kind, the file and the view, and build projection_
 * last from that kind and view. RenderMap fills the map picture with background, map and overlays,
 * while PaintObjects, PaintOverlays and PaintScaleBar draw through a painter the caller hands in.
 * ObjectAt first asks for the crowd marks left by the last PaintObjects, then looks in a grid that
 * UpdateHitGrid makes again when the snapshot's version or the projection changes.
 */
#include "scene/map_scene.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/cp1252.h"
#include "base/number_format.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "scene/drawing_painter.h"

namespace orvanta {

namespace {
constexpr std::uint32_t kPathColour = 0xFF0000;  // 0x00BBGGRR: blue
// Geofences: a violet no map layer or object picture uses.
const QColor kFenceColour(150, 40, 190);

// A ring of world points on the picture; points that don't show are left out.
QPolygonF ScreenRing(const Projection& projection, const FenceRing& ring) {
  // The neighbours of a point left out are joined directly: five points with one that doesn't
  // project give a polygon of four. A ring with no point to show gives an empty polygon, which
  // callers have to accept.
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(ring.size()));
  for (const FencePoint& p : ring)
    if (const std::optional<ScreenPointF> s = projection.ToScreenExact(p.x, p.y)) polygon.append(QPointF(s->x, s->y));
  return polygon;
}
}  // namespace

// pictures_ is built from the member dataDir_, because the parameter has been moved from by then.
// This holds only while dataDir_ is declared before pictures_ in the class.
MapScene::MapScene(std::string dataDir, int width, int height, int toolbarHeight)
    : dataDir_(std::move(dataDir)), view_(width, height, toolbarHeight), pictures_(dataDir_) {
  Clear();
}

// Defined here, where DrawingPainter is a complete type: the header only declares it, and the
// unique_ptr to it can't be destroyed there.
MapScene::~MapScene() = default;

// Hands the large pieces of the map to the caller instead of freeing them, and puts the map's
// fields and the view back to their state without a map. The objects, the overlays, the traced
// path, the fence draft and the paint options aren't the map's and stay.
MapScene::Retired MapScene::Clear() {
  Retired old{std::move(drawing_), std::move(image_), std::move(raster_)};
  drawing_.reset();
  image_ = QImage();
  raster_.reset();
  crs_.reset();
  // The told problems go with the map, so the same text can be reported again for the next one.
  problemsTold_.clear();
  problemsNew_.clear();
  tree_.clear();
  kind_ = MapKind::None;
  file_.clear();
  value_ = -1;
  projection_ = Projection();
  ViewTransform& v = view_;
  // The extents start inside out, the maximum below the minimum, so the box holds no point.
  v.ExtMax = {-1e10, -1e10, -1e10};
  v.ExtMin = {1e10, 1e10, 1e10};
  v.ScaleLeft = v.ScaleRight = v.SavedScaleLeft = v.SavedScaleRight = 1.0f;
  v.ZoomStep = 1.0;
  v.ResetLabels();
  v.ViewBusy = false;
  v.VectorViewValid = false;
  v.setSourceSize(0, 0);
  v.WorkingHeight = v.WorkingWidth = 0;
  v.RasterZoom = 1.0;
  v.ViewCurrent.RasterViewKind = v.ViewPrevious.RasterViewKind = 0;
  return old;
}

MapScene::Retired MapScene::ShowDrawing(const std::string& path, std::int32_t value,
                                        std::unique_ptr<dxf::DXF_Object> drawing, std::vector<dxf::TreeLine> tree) {
  Retired old = Clear();
  if (!drawing || drawing->failed()) {
    old.drawing = std::move(drawing);  // goes with the map before it
    return old;
  }
  kind_ = MapKind::Vector;
  file_ = path;
  value_ = value;
  // The extents are read before the move below, which leaves `drawing` null.
  const dxf::Coord3 mx = drawing->extent_max(), mn = drawing->extent_min();
  drawing_ = std::move(drawing);
  tree_ = std::move(tree);
  view_.ZoomStep = 1.25;
  view_.FitDrawing({mn.x, mn.y, mn.z}, {mx.x, mx.y, mx.z});
  // Built once the kind is set and the drawing is fitted, since it is made from both.
  projection_ = Projection(kind_, view_);
  return old;
}

MapScene::Retired MapScene::ShowImage(const std::string& path, std::int32_t value, QImage image,
                                      const GeoRect& extent) {
  Retired old = Clear();
  if (image.isNull()) return old;
  kind_ = MapKind::Raster;
  file_ = path;
  value_ = value;
  image_ = std::move(image);
  view_.ZoomStep = 0.1;
  view_.setSourceSize(image_.width(), image_.height());
  view_.setRasterExtent(extent.x0, extent.y0, extent.x1, extent.y1);
  // A twentieth of the longer side: an image of 4000 by 3000 pixels gives a step of 200.
  view_.RasterStep = roundToInt(std::max(image_.width(), image_.height()) / 20.0);
  projection_ = Projection(kind_, view_);
  return old;
}

// Leaves image_ null: PaintRaster looks at raster_ first and reads from it. The size and the
// extent are asked through raster_, because the parameter is null after the move. A null raster
// leaves the scene without a map.
MapScene::Retired MapScene::ShowGeoRaster(const std::string& path, std::int32_t value,
                                          std::unique_ptr<GeoRaster> raster) {
  Retired old = Clear();
  if (!raster) return old;
  kind_ = MapKind::Raster;
  file_ = path;
  value_ = value;
  raster_ = std::move(raster);
  const GeoRect& extent = raster_->Extent();
  view_.ZoomStep = 0.1;
  view_.setSourceSize(raster_->Width(), raster_->Height());
  view_.setRasterExtent(extent.x0, extent.y0, extent.x1, extent.y1);
  view_.RasterStep = roundToInt(std::max(raster_->Width(), raster_->Height()) / 20.0);
  projection_ = Projection(kind_, view_);
  return old;
}

// Empties only the new lines; problemsTold_ keeps its copy, so a line taken here isn't reported a
// second time for this map.
std::vector<std::string> MapScene::TakeMapProblems() { return std::exchange(problemsNew_, {}); }

// A damaged raster can give the same message at every RenderMap, so a text already told for this
// map is dropped.
void MapScene::NoteProblem(const std::string& text) {
  if (std::find(problemsTold_.begin(), problemsTold_.end(), text) != problemsTold_.end()) return;
  problemsTold_.push_back(text);
  problemsNew_.push_back(text);
}

// After Clear neither branch runs: the kind is None and VectorViewValid is false.
void MapScene::FitAll() {
  if (kind_ == MapKind::Raster)
    view_.FitRaster();
  else if (view_.VectorViewValid)
    view_.FitAllVector();
}

void MapScene::Resize(int width, int height) { view_.ResizeKeepingCentre(width, height); }

void MapScene::RenderMap(QImage& picture) {
  picture.fill(toQColor(background_));
  if (kind_ == MapKind::Vector && drawing_ && !tree_.empty()) {
    // The lists are prepared for this map's value_ before the painter walks the tree; tree lines
    // without a list are passed over.
    for (const dxf::TreeLine& line : tree_)
      if (line.list) line.list->prepare(value_);
    // Made with the first drawing painted and kept for later ones; Clear doesn't drop it.
    if (!drawingPainter_) drawingPainter_ = std::make_unique<DrawingPainter>();
    drawingPainter_->paint(picture, tree_, view_, fillClosed_, background_);
  } else if (kind_ == MapKind::Raster) {
    PaintRaster(picture);
  }
  PaintVectorOverlays(picture);
}

void MapScene::PaintVectorOverlays(QImage& picture) const {
  if (kind_ == MapKind::None || overlays_.empty()) return;
  // One colour per overlay, in turn.
  static const QColor kColours[] = {QColor(0, 140, 140), QColor(220, 110, 0), QColor(30, 90, 200),
                                    QColor(40, 150, 40), QColor(200, 0, 120)};
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF shown(0, 0, view_.width(), view_.mapHeight());
  std::size_t index = 0;
  for (const auto& overlay : overlays_) {
    // The colour follows the overlay's place in the list, and the sixth takes the first colour
    // again. Taking one overlay out therefore shifts the colours of those behind it.
    const QColor colour = kColours[index++ % std::size(kColours)];
    QColor fill = colour;
    fill.setAlpha(50);
    for (const OverlayFeature& f : overlay->features) {
      if (f.kind == OverlayFeature::Kind::Point) {
        // A point feature has its place in the first vertex of its first part, so that vertex has
        // to exist.
        const std::optional<ScreenPointF> at = projection_.ToScreenExact(f.parts[0][0].x, f.parts[0][0].y);
        if (!at || !shown.contains(at->x, at->y)) continue;
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(colour);
        p.drawEllipse(QPointF(at->x, at->y), 4.5, 4.5);
        if (!f.name.empty()) {
          p.setPen(colour.darker(150));
          p.drawText(QPointF(at->x + 7, at->y + 4), toQString(f.name));
        }
        continue;
      }
      QPainterPath path;
      // With the odd-even rule a ring inside another ring of the same feature cuts a hole in it.
      path.setFillRule(Qt::OddEvenFill);
      for (const FenceRing& part : f.parts) {
        const QPolygonF line = ScreenRing(projection_, part);
        if (f.kind == OverlayFeature::Kind::Polygon)
          path.addPolygon(line);
        else if (!line.isEmpty()) {
          // Each part starts with its own moveTo, so the end of one part isn't joined to the start
          // of the next. The test for an empty line above protects front().
          path.moveTo(line.front());
          for (qsizetype i = 1; i < line.size(); ++i) path.lineTo(line[i]);
        }
      }
      // A polygon that surrounds the whole picture has no edge on it but still intersects, so it
      // is painted; the second test accepts paths that lie wholly inside.
      if (!path.intersects(shown) && !shown.contains(path.boundingRect())) continue;
      p.setPen(QPen(colour, f.kind == OverlayFeature::Kind::Line ? 3 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // Lines need the empty brush: drawPath would otherwise fill the area between a bent line and
      // the chord that closes it.
      p.setBrush(f.kind == OverlayFeature::Kind::Polygon ? QBrush(fill) : QBrush(Qt::NoBrush));
      p.drawPath(path);
    }
  }
}

void MapScene::PaintRaster(QImage& picture) {
  const RasterBlit blit = view_.visibleRaster();
  if (blit.empty) return;
  if (raster_) {
    // Only the window on show, at the size it shows.
    const int w = std::max(1, roundToInt(blit.dw)), h = std::max(1, roundToInt(blit.dh));
    // Read writes straight into these pixels, four bytes each. A new QImage isn't initialised, so
    // the window is drawn only when Read reports success.
    QImage window(w, h, QImage::Format_RGBA8888);
    std::string broken;
    if (raster_->Read(blit.sx, blit.sy, blit.sw, blit.sh, w, h, window.bits(), broken)) {
      QPainter p(&picture);
      p.drawImage(QRectF(blit.dx, blit.dy, blit.dw, blit.dh), window);
    }
    // Read can succeed and still name something broken, so the message is looked at in both cases:
    // what could be read is shown and the rest is reported.
    if (!broken.empty()) NoteProblem("The map " + cp1252::shownName(file_) + " shows in part: " + broken);
    return;
  }
  if (image_.isNull()) return;
  QPainter p(&picture);
  // Without smoothing the image's own pixels stay sharp when it is enlarged.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRectF(blit.dx, blit.dy, blit.dw, blit.dh), image_, QRectF(blit.sx, blit.sy, blit.sw, blit.sh));
}

// The frame only borrows the scene's members, for the length of this call. The painter keeps the
// crowd marks it draws here, and ClusterAt answers from them until the next call.
void MapScene::PaintObjects(QPainter& painter, const QRect& area, std::int64_t nowMs) {
  if (kind_ == MapKind::None) return;
  PaintFences(painter);
  ObjectPainter::Frame frame;
  frame.objects = &objects_;
  frame.pictures = &pictures_;
  frame.options = options_;
  frame.nowMs = nowMs;
  frame.projection = &projection_;
  frame.picture = QRect(0, 0, view_.width(), view_.mapHeight());
  frame.followed = followed_;
  objectPainter_.Paint(painter, area, frame);
}

void MapScene::PaintFences(QPainter& painter) const {
  const auto& fences = objects_.fences;
  if (kind_ == MapKind::None || ((!fences || fences->empty()) && fenceDraft_.empty())) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor line(kFenceColour.red(), kFenceColour.green(), kFenceColour.blue(), 210);
  const QColor fill(kFenceColour.red(), kFenceColour.green(), kFenceColour.blue(), 45);
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  const QRectF picture(0, 0, view_.width(), view_.mapHeight());
  // Without a fence list an empty one stands in, so a draft alone is still drawn. The conditional
  // makes a temporary copy of the list, which lives until the loop ends.
  for (const FenceShape& fence : fences ? *fences : std::vector<FenceShape>{}) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);  // holes stay open
    for (const FenceRing& ring : fence.rings) path.addPolygon(ScreenRing(projection_, ring));
    if (!path.intersects(picture)) continue;
    painter.setPen(QPen(line, 2));
    painter.setBrush(fill);
    painter.drawPath(path);
    const std::optional<ScreenPointF> at = projection_.ToScreenExact(fence.label.x, fence.label.y);
    if (!at) continue;
    const QString name = toQString(fence.name);
    // Centres the name on the label point: a box 80 wide and 16 high starts 40 pixels to the left,
    // with its baseline 4 pixels below the point.
    const QRectF box = QFontMetricsF(font).boundingRect(name);
    const QPointF origin(at->x - box.width() / 2, at->y + box.height() / 4);
    // A white halo keeps the name legible on any map.
    QPainterPath text;
    // The name is turned into a path so that its outline can be stroked. The halo comes first, and
    // the fill then covers the half of the stroke that falls inside the letters.
    text.addText(origin, font, name);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(text);
    painter.setPen(Qt::NoPen);
    painter.setBrush(line.darker(130));
    painter.drawPath(text);
  }
  // Two points are enough to show the first edge; drawPolygon closes the outline from the third
  // on.
  if (fenceDraft_.size() >= 2) {
    painter.setPen(QPen(line, 2, Qt::DashLine));
    painter.setBrush(fill);
    painter.drawPolygon(ScreenRing(projection_, fenceDraft_));
  }
  painter.restore();
}

void MapScene::PaintOverlays(QPainter& painter) const {
  if (kind_ == MapKind::None || path_.size() < 4) return;
  painter.save();
  painter.setPen(QPen(toQColor(kPathColour), 2));
  QPoint last;
  // The coordinates go in pairs, and an odd one left at the end is ignored. Fewer than four
  // numbers make no segment, hence the test at the top.
  for (std::size_t k = 0; k + 1 < path_.size(); k += 2) {
    const std::optional<ScreenPoint> p = projection_.ToScreen(path_[k], path_[k + 1]);
    const QPoint at = p ? QPoint(p->x, p->y) : QPoint();
    if (k > 0) painter.drawLine(last, at);
    last = at;
  }
  painter.restore();
}

void MapScene::PaintScaleBar(QPainter& painter) const {
  if (!crs_ || kind_ == MapKind::None) return;
  const double pixelsPerUnit = projection_.PixelsPerUnit();
  // The length of a map unit is asked for at the centre of the picture, so the bar is measured for
  // that place.
  const std::optional<WorldPoint> centre = projection_.ToWorld(view_.width() / 2.0, view_.mapHeight() / 2.0);
  // Written as a negation so that a NaN scale is refused too.
  if (!(pixelsPerUnit > 0) || !centre) return;
  const std::optional<double> metresPerUnit = crs_->MetresPerUnit(centre->x, centre->y);
  if (!metresPerUnit) return;
  // The round length nearest to a tenth of the picture's width: 1, 2 or 5
  // times a power of ten.
  const double metresPerPixel = *metresPerUnit / pixelsPerUnit;
  // The code aims at an eighth of the width, and at least 60 pixels. With 1000 pixels at 0.5 m
  // each, 125 pixels make 62.5 m and the power is 10. The steps 20 and 50 stay within 1.5 times
  // 62.5, 100 doesn't, so the bar stands for 50 m and is 100 pixels long.
  const double wanted = metresPerPixel * std::max(60, view_.width() / 8);
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  double metres = power;
  for (double step : {2.0, 5.0, 10.0})
    if (power * step <= wanted * 1.5) metres = power * step;
  const int length = roundToInt(metres / metresPerPixel);
  if (length < 8 || length > view_.width()) return;
  const QString text = metres >= 1000 ? QString::number(metres / 1000) + " km" : QString::number(metres) + " m";
  const int left = 12, base = view_.mapHeight() - 14;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QFontMetrics metrics(painter.font());
  painter.fillRect(QRect(left - 6, base - metrics.height() - 8, length + 12 + metrics.horizontalAdvance(text) + 8,
                         metrics.height() + 14),
                   QColor(255, 255, 255, 190));
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(left, base, left + length, base);
  painter.drawLine(left, base - 6, left, base);
  painter.drawLine(left + length, base - 6, left + length, base);
  painter.drawText(QPoint(left + length + 6, base), text);
  painter.restore();
}

// Uses the same PictureRect as the painting, so hit tests agree with where the pictures are drawn.
std::optional<QRect> MapScene::ObjectRect(const ObjectView& object) {
  if (kind_ == MapKind::None) return std::nullopt;
  return ObjectPainter::PictureRect(object, pictures_.Picture(object.picture, objects_.pictures), projection_);
}

void MapScene::UpdateHitGrid() {
  // Two world points stand for the whole view: moving it shifts both, and zooming changes the
  // distance between them. A point that doesn't project leaves its zeros.
  double key[4] = {};
  if (const auto a = projection_.ToScreenExact(0, 0)) key[0] = a->x, key[1] = a->y;
  if (const auto b = projection_.ToScreenExact(1, 1)) key[2] = b->x, key[3] = b->y;
  // A change to the objects is noticed only through the snapshot's version, so an edit that leaves
  // the version alone keeps the old grid.
  if (hits_.version == objects_.version && std::equal(key, key + 4, hits_.key)) return;
  hits_.version = objects_.version;
  std::copy(key, key + 4, hits_.key);
  // The extra column takes the remainder: 800 pixels make 800 / 64 + 1 = 13 columns, the last one
  // partly used.
  hits_.columns = std::max(1, view_.width() / kHitCell + 1);
  hits_.rows = std::max(1, view_.mapHeight() / kHitCell + 1);
  hits_.cells.assign(static_cast<std::size_t>(hits_.columns * hits_.rows), {});
  hits_.rects.assign(objects_.objects.size(), QRect());
  if (kind_ == MapKind::None) return;
  for (std::size_t i = 0; i < objects_.objects.size(); ++i) {
    const std::optional<QRect> rect = ObjectRect(objects_.objects[i]);
    if (!rect) continue;
    hits_.rects[i] = *rect;
    // A picture is entered in every cell it touches: one from x = 70 to 150 goes into columns 1
    // and 2. One wholly past the right or bottom edge gets an empty range and no cell.
    const int c0 = std::max(0, rect->left() / kHitCell), c1 = std::min(hits_.columns - 1, rect->right() / kHitCell);
    const int r0 = std::max(0, rect->top() / kHitCell), r1 = std::min(hits_.rows - 1, rect->bottom() / kHitCell);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        hits_.cells[static_cast<std::size_t>(r * hits_.columns + c)].push_back(static_cast<std::uint32_t>(i));
  }
}

// A point on a crowd's mark gives no object, even with a picture beneath it. The pointer returned
// leads into the snapshot and holds only until its objects change.
const ObjectView* MapScene::ObjectAt(QPoint point) {
  if (ClusterAt(point)) return nullptr;
  UpdateHitGrid();
  // Tested before the division, which rounds towards zero: -5 / 64 is 0 and would fall into the
  // first column.
  if (point.x() < 0 || point.y() < 0) return nullptr;
  const int c = point.x() / kHitCell, r = point.y() / kHitCell;
  if (c >= hits_.columns || r >= hits_.rows) return nullptr;
  const auto& cell = hits_.cells[static_cast<std::size_t>(r * hits_.columns + c)];
  // The topmost: the last made.
  for (auto it = cell.rbegin(); it != cell.rend(); ++it)
    if (hits_.rects[*it].contains(point)) return &objects_.objects[*it];
  return nullptr;
}

// With crowds switched off the marks of an earlier frame may still be kept by the painter, so the
// option is tested first.
const ObjectPainter::Cluster* MapScene::ClusterAt(QPoint point) const {
  return options_.clusters ? objectPainter_.ClusterAt(point) : nullptr;
}

// The remembered place is only a hint: its range and its name are checked, so a changed snapshot
// just leads to the full search. Though const, the method writes lastFound_, so two threads must
// not call it at once.
const ObjectView* MapScene::FindObject(const std::string& name) const {
  // The followed object is asked for at every frame: where it was found
  // last is looked at first.
  const auto& objects = objects_.objects;
  if (lastFound_ < objects.size() && objects[lastFound_].name == name) return &objects[lastFound_];
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (objects[i].name == name) {
      lastFound_ = i;
      return &objects[i];
    }
  return nullptr;
}

}  // namespace orvanta
