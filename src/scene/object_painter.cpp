/*
 * Paints the tracked objects of one frame and keeps the crowd marks for later hit tests. Paint
 * gathers the visible objects in shown_, lets MergeCrowds move crowded ones into clusters_, then
 * draws trails, pictures, headings, crowd marks and labels, one over the other. These steps read
 * shown_ and clusters_, so merging has to come first, and shown_ has to keep the snapshot's order.
 * Text widths and finished label pixmaps are kept from frame to frame.
 */
#include "scene/object_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

#include "base/number_format.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGridCell = 8;     // labels are kept apart on a grid of this many pixels
constexpr double kStaleOpacity = 0.35;

// A cluster's mark: larger with its count, 13 to 24 pixels of radius.
double ClusterRadius(int count) { return std::min(24.0, 11.0 + 2.0 * std::log2(static_cast<double>(count))); }

// Sized in pixels, so labels measure the same at any screen resolution. Measuring and drawing
// share this font; with different ones the cells PaintLabels reserves wouldn't match the pixmaps.
QFont labelFont() {
  QFont f("DejaVu Sans");
  f.setPixelSize(11);
  return f;
}

}  // namespace

// Draws the arrows once, so a frame only copies pixmaps. QPixmap needs the GUI application object,
// which therefore has to exist before an ObjectPainter is made.
ObjectPainter::ObjectPainter() {
  // A small filled arrow, pointing right, turned in steps of 15 degrees.
  for (std::size_t i = 0; i < arrows_.size(); ++i) {
    QPixmap arrow(11, 11);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(5.5, 5.5);
    // QPainter turns clockwise for positive angles, so the minus makes arrow i point 15 * i
    // degrees counter-clockwise: arrow 6 points up.
    p.rotate(-15.0 * static_cast<double>(i));
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(200, 20, 20));
    p.drawPolygon(QPolygonF({QPointF(5, 0), QPointF(-4, -4), QPointF(-2, 0), QPointF(-4, 4)}));
    arrows_[i] = arrow;
  }
}

std::optional<QRect> ObjectPainter::PictureRect(const ObjectView& o, const QPixmap& picture,
                                                const Projection& projection) {
  if (!o.shown || picture.isNull()) return std::nullopt;
  const std::optional<ScreenPoint> at = projection.ToScreen(o.x, o.y);
  if (!at) return std::nullopt;
  const int32_t hw = roundToInt(picture.width() / 2.0), hh = roundToInt(picture.height() / 2.0);
  // A picture that would cross the left or top edge isn't shown: one 16 pixels wide needs x of at
  // least 8. The corner is thus never negative. The right and bottom edges aren't tested here;
  // Paint compares the rectangle with its area.
  if (at->x < hw || at->y < hh) return std::nullopt;
  return QRect(at->x - hw, at->y - hh, picture.width(), picture.height());
}

// A limit of zero or less turns fading off, and an object with a negative report time never fades.
// The limit itself still counts as fresh: with 60 seconds, an age of 60000 ms isn't stale and
// 60001 ms is.
bool ObjectPainter::IsStale(const ObjectView& o, const ViewOptions& options, std::int64_t nowMs) {
  if (options.staleSeconds <= 0 || o.lastReportMs < 0) return false;
  if (o.landmark) return false;  // landmarks never fade
  return nowMs - o.lastReportMs > static_cast<std::int64_t>(options.staleSeconds) * 1000;
}

std::string ObjectPainter::LabelText(const ObjectView& o) {
  std::string text = o.description.str();
  // An empty description and one of spaces alone both end here, and the label becomes type and id,
  // such as "3 17".
  if (text.find_first_not_of(' ') == std::string::npos) text = std::to_string(o.type) + " " + std::to_string(o.id);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';  // CR, LF, tabs: one line
  return text;
}

std::string ObjectPainter::Hint(const ObjectView& o) {
  std::string hint = "TYPE " + std::to_string(o.type) + "  ID " + std::to_string(o.id);
  if (!o.description.empty()) {
    hint += '\r';
    hint += o.description.view();
  }
  return hint;
}

void ObjectPainter::Paint(QPainter& painter, const QRect& area, const Frame& frame) {
  shown_.clear();
  clusters_.clear();
  // Crowds are found over the whole picture, so that a part repainted
  // shows them as the rest does.
  const bool merge = frame.options.clusters && !frame.picture.isEmpty();
  const QRect within = merge ? frame.picture : area;
  // shown_ keeps pointers to the objects and their pictures, so both have to stay in place until
  // Paint ends.
  for (const ObjectView& o : frame.objects->objects) {
    if (!o.shown) continue;
    const QPixmap& picture = frame.pictures->Picture(o.picture, frame.objects->pictures);
    if (const std::optional<QRect> rect = PictureRect(o, picture, *frame.projection); rect && rect->intersects(within))
      shown_.push_back({&o, *rect, &picture});
  }
  if (merge) MergeCrowds(frame);
  if (frame.options.trailPoints > 0) PaintTrails(painter, area, frame);
  // Pictures in creation order; the quiet ones faded.
  for (const Placed& p : shown_) {
    const bool stale = IsStale(*p.object, frame.options, frame.nowMs);
    // Opacity goes back to 1.0 and not to an earlier value, so the painter is expected to come in
    // fully opaque.
    if (stale) painter.setOpacity(kStaleOpacity);
    painter.drawPixmap(p.rect.topLeft(), *p.picture);
    if (stale) painter.setOpacity(1.0);
  }
  if (frame.options.heading) PaintHeadings(painter);
  PaintClusters(painter);
  if (frame.options.labels) PaintLabels(painter, area);
}

// Works in two passes over shown_: the first counts the objects of each cell, the second moves
// those of cells with at least kClusterMin into a cluster.
void ObjectPainter::MergeCrowds(const Frame& frame) {
  const QRect& picture = frame.picture;
  // Cells are counted from pixel 0, not from the picture's corner, so the picture must not start
  // at negative coordinates.
  const int columns = picture.right() / kClusterCell + 1, rows = picture.bottom() / kClusterCell + 1;
  cellCount_.assign(static_cast<std::size_t>(columns * rows), 0);
  cellCluster_.assign(cellCount_.size(), -1);
  auto cellOf = [&](const Placed& p) -> int {
    // -1 marks objects that are never merged. An empty followed name means none is followed;
    // without that test, objects without a name would match it.
    if (p.object->landmark || (!frame.followed.empty() && p.object->name == frame.followed)) return -1;
    const QPoint c = p.rect.center();
    if (!picture.contains(c)) return -1;
    return c.y() / kClusterCell * columns + c.x() / kClusterCell;
  };
  for (const Placed& p : shown_)
    if (const int cell = cellOf(p); cell >= 0) ++cellCount_[static_cast<std::size_t>(cell)];
  // The crowded cells' objects go into their cell's cluster; the others
  // stay to be drawn one by one.
  std::size_t kept = 0;
  for (const Placed& p : shown_) {
    const int cell = cellOf(p);
    if (cell < 0 || cellCount_[static_cast<std::size_t>(cell)] < kClusterMin) {
      // Packs the kept objects to the front in place. kept never runs ahead of the object being
      // read, so nothing unread is overwritten and the order stays.
      shown_[kept++] = p;
      continue;
    }
    int& index = cellCluster_[static_cast<std::size_t>(cell)];
    if (index < 0) {
      index = static_cast<int>(clusters_.size());
      clusters_.push_back({QPoint(), 0, p.rect});
    }
    // Taken after the push_back above, which may move the clusters in memory.
    Cluster& c = clusters_[static_cast<std::size_t>(index)];
    c.centre += p.rect.center();  // summed, then averaged below
    ++c.count;
    c.members |= p.rect;
  }
  shown_.resize(kept);
  // The count is at least one, since a cluster is only made for an object that joins it. Centres
  // (10, 10), (20, 10) and (30, 40) add up to (60, 60) and give (20, 20).
  for (Cluster& c : clusters_) c.centre /= c.count;
}

void ObjectPainter::PaintClusters(QPainter& painter) {
  if (clusters_.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QFont font = labelFont();
  font.setBold(true);
  painter.setFont(font);
  for (const Cluster& c : clusters_) {
    // The radius grows by 2 pixels with each doubling: 8 objects give 11 + 2 * 3 = 17, and from 91
    // objects on the limit of 24 holds.
    const double r = ClusterRadius(c.count);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(20, 70, 170, 215));
    painter.drawEllipse(QPointF(c.centre), r, r);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(c.centre.x() - r, c.centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
                     QString::number(c.count));
  }
  painter.restore();
}

// Uses the same radius as PaintClusters, so the clickable disc is the one drawn, apart from the
// outer half of its white outline. Before the first Paint there are no marks and the answer is
// null.
const ObjectPainter::Cluster* ObjectPainter::ClusterAt(QPoint point) const {
  for (const Cluster& c : clusters_) {
    const QPoint d = point - c.centre;
    const double r = ClusterRadius(c.count);
    if (d.x() * d.x() + d.y() * d.y() <= r * r) return &c;
  }
  return nullptr;
}

void ObjectPainter::PaintTrails(QPainter& painter, const QRect& area, const Frame& frame) {
  // Segments gathered by shade and drawn a shade at a time; the lists keep
  // their memory from frame to frame.
  for (auto& lines : shades_) lines.clear();
  const QRect bounds = area.adjusted(-2, -2, 2, 2);
  // Objects merged into a crowd leave their trails out.
  const bool merged = !clusters_.empty();
  std::size_t next = 0;
  for (const ObjectView& o : frame.objects->objects) {
    if (merged) {
      // shown_ lists its objects in the snapshot's order, so one index moving along with the loop
      // finds them without a search. An object that isn't the next one shown was merged or lies
      // off the picture.
      if (next >= shown_.size() || shown_[next].object != &o) continue;
      ++next;
    }
    const std::vector<TrailPoint>& t = o.trail;
    if (!o.shown || t.size() < 2) continue;
    const int segments = static_cast<int>(t.size()) - 1;
    QPoint from;
    for (int i = 0; i <= segments; ++i) {
      const std::optional<ScreenPoint> p = frame.projection->ToScreen(t[static_cast<std::size_t>(i)].x, t[static_cast<std::size_t>(i)].y);
      const QPoint to = p ? QPoint(p->x, p->y) : QPoint();
      // The first point only sets `from`. Segments whose ends fall on the same pixel add nothing
      // and are dropped, as are those with neither end in the area.
      if (i > 0 && to != from && (bounds.contains(from) || bounds.contains(to))) {
        // Points further along the trail get higher shades: with 9 segments, segment i takes i *
        // kTrailShades / 10.
        const int shade = std::min(kTrailShades - 1, i * kTrailShades / (segments + 1));
        shades_[static_cast<std::size_t>(shade)].emplace_back(from, to);
      }
      from = to;
    }
  }
  painter.save();
  for (int s = 0; s < kTrailShades; ++s) {
    const auto& lines = shades_[static_cast<std::size_t>(s)];
    if (lines.empty()) continue;
    // Higher shades are more opaque, and the last one reaches 50 + 200 = 250.
    painter.setPen(QPen(QColor(20, 70, 170, 50 + 200 * (s + 1) / kTrailShades), 0));  // thin: one pixel
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  painter.restore();
}

void ObjectPainter::PaintHeadings(QPainter& painter) {
  for (const Placed& p : shown_) {
    const ObjectView* o = p.object;
    if (!o->hasHeading || o->landmark) continue;
    // On the screen y grows downwards.
    const double angle = std::atan2(o->headingY, o->headingX);
    const int step = static_cast<int>(std::lround(angle * 180.0 / kPi / 15.0));
    // atan2 gives steps from -12 to 12, and % keeps the sign in C++, so 24 is added: straight down
    // is -6 and becomes arrow 18. arrows_ has to hold all 24 directions.
    const QPixmap& arrow = arrows_[static_cast<std::size_t>((step % 24 + 24) % 24)];
    // Half the longer side plus 4 pixels puts the arrow just off the picture: 20 pixels from the
    // centre for one of 32 by 20.
    const double reach = std::max(p.rect.width(), p.rect.height()) / 2.0 + 4;
    const double cx = p.rect.left() + p.rect.width() / 2.0 + std::cos(angle) * reach;
    const double cy = p.rect.top() + p.rect.height() / 2.0 - std::sin(angle) * reach;
    painter.drawPixmap(QPointF(cx - arrow.width() / 2.0, cy - arrow.height() / 2.0), arrow);
  }
}

int ObjectPainter::LabelWidth(const std::string& text) {
  if (auto found = widths_.find(text); found != widths_.end()) return found->second;
  // Dropping the whole table now and then bounds its memory; widths still needed are simply
  // measured again.
  if (widths_.size() > 50000) widths_.clear();
  // The 4 extra pixels leave 2 on each side, room for the halo that Label draws one pixel around
  // the text.
  const int width = QFontMetrics(labelFont()).horizontalAdvance(toQString(text)) + 4;
  widths_.emplace(text, width);
  return width;
}

// Keeps the labels used most recently: labelOrder_ runs from newest to oldest, and each entry of
// labels_ holds its place in that list. The reference returned is good until a later call drops
// that entry.
const QPixmap& ObjectPainter::Label(const std::string& text) {
  if (auto found = labels_.find(text); found != labels_.end()) {
    // splice moves the list node without copying it, so the iterator stored in the entry stays
    // valid.
    labelOrder_.splice(labelOrder_.begin(), labelOrder_, found->second.second);
    return found->second.first;
  }
  if (labels_.size() >= kLabelCache) {
    // The key is read from the list, so the entry has to be erased before pop_back destroys that
    // text.
    labels_.erase(labelOrder_.back());
    labelOrder_.pop_back();
  }
  // Dark text in a light halo reads on any map colour.
  const QFont font = labelFont();
  const QString q = toQString(text);
  const QFontMetrics metrics(font);
  QPixmap pixmap(LabelWidth(text), metrics.height() + 2);
  pixmap.fill(Qt::transparent);
  {
    QPainter p(&pixmap);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 230));
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx != 0 || dy != 0) p.drawText(2 + dx, 1 + metrics.ascent() + dy, q);
    p.setPen(QColor(20, 20, 20));
    p.drawText(2, 1 + metrics.ascent(), q);
  }
  labelOrder_.push_front(text);
  return labels_.emplace(text, std::make_pair(pixmap, labelOrder_.begin())).first->second.first;
}

void ObjectPainter::PaintLabels(QPainter& painter, const QRect& area) {
  // A label that would overlap one placed before it is left out, so a dense
  // fleet stays readable: a grid of taken cells, not every pair compared.
  const int columns = area.right() / kGridCell + 2, rows = area.bottom() / kGridCell + 2;
  std::vector<bool> taken(static_cast<std::size_t>(columns * rows), false);
  // Has to equal the height Label gives its pixmaps, or labels would cover cells they haven't
  // reserved.
  const int height = QFontMetrics(labelFont()).height() + 2;
  for (const Placed& p : shown_) {
    const QRect& o = p.rect;
    // The cell under the label's top centre first: most labels of a dense
    // fleet are never drawn, and this needs neither their text nor width.
    const int cc = (o.left() + o.width() / 2) / kGridCell, cr = (o.top() + o.height()) / kGridCell;
    // This cell always belongs to the label's own rectangle, so the shortcut turns away only
    // labels the full test below would refuse as well.
    if (cc >= 0 && cr >= 0 && cc < columns && cr < rows && taken[static_cast<std::size_t>(cr * columns + cc)]) continue;
    const std::string text = LabelText(*p.object);
    const int width = LabelWidth(text);
    const QRect at(o.left() + o.width() / 2 - width / 2, o.top() + o.height(), width, height);
    // A label 40 pixels wide that starts at x = 100 ends at 139 and covers columns 12 to 17. The
    // range is cut to the grid, and a label wholly past its right or bottom end is left out.
    const int c0 = std::max(at.left() / kGridCell, 0), c1 = std::min(at.right() / kGridCell, columns - 1);
    const int r0 = std::max(at.top() / kGridCell, 0), r1 = std::min(at.bottom() / kGridCell, rows - 1);
    if (c0 > c1 || r0 > r1) continue;
    bool free = true;
    for (int r = r0; r <= r1 && free; ++r)
      for (int c = c0; c <= c1 && free; ++c) free = !taken[static_cast<std::size_t>(r * columns + c)];
    if (!free) continue;
    // Only labels that are drawn reserve cells. Where two compete, the object earlier in the
    // snapshot wins.
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) taken[static_cast<std::size_t>(r * columns + c)] = true;
    painter.drawPixmap(at.topLeft(), Label(text));
  }
}

}  // namespace orvanta
