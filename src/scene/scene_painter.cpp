/*
 * Paints one frame in layers, so later ones lie on top: trails, then object pictures, then heading
 * arrows, then labels. Paint gathers the visible objects whose picture meets the repainted area
 * and passes that list to the arrow and label steps; the trail step walks the whole registry
 * instead, because a trail can enter the area while its object lies outside it. The list holds
 * plain pointers, so the registry must not change during the call. Arrows are made in the
 * constructor, while label pictures and widths are cached by text from frame to frame.
 */
#include "scene/scene_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

#include "settings/object_types.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGridCell = 8;     // labels are kept apart on a grid of this many pixels
constexpr double kStaleOpacity = 0.35;

QRect pictureRect(const TObjetoEscena& o) { return QRect(o.Left, o.Top, o.Width, o.Height); }

// Measuring and drawing both take their font from here; cached widths and pictures carry no font,
// so they fit only while it stays the same.
QFont labelFont() {
  QFont f("DejaVu Sans");
  f.setPixelSize(11);
  return f;
}

}  // namespace

ScenePainter::ScenePainter() {
  // A small filled arrow, pointing right, turned in steps of 15 degrees.
  for (std::size_t i = 0; i < arrows_.size(); ++i) {
    QPixmap arrow(11, 11);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(5.5, 5.5);
    // Positive angles turn clockwise in Qt, so the minus makes entry i point i * 15 degrees
    // counterclockwise from the right: entry 6 points up, entry 18 down.
    p.rotate(-15.0 * static_cast<double>(i));
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(200, 20, 20));
    p.drawPolygon(QPolygonF({QPointF(5, 0), QPointF(-4, -4), QPointF(-2, 0), QPointF(-4, 4)}));
    arrows_[i] = arrow;
  }
}

bool ScenePainter::IsStale(const TObjetoEscena& o, const ViewOptions& options, std::int64_t nowMs) {
  if (options.staleSeconds <= 0 || o.LastReportMs < 0) return false;
  if (o.State == osLandmark || o.UserObject) return false;  // landmarks never fade
  // Widened before multiplying, so a long stale time can't overflow an int. With 60 seconds, a
  // silence of 60000 ms is still fresh and 60001 ms is stale.
  return nowMs - o.LastReportMs > static_cast<std::int64_t>(options.staleSeconds) * 1000;
}

std::string ScenePainter::LabelText(const TObjetoEscena& o) {
  std::string text = o.Data.description.str();
  if (text.find_first_not_of(' ') == std::string::npos)
    text = std::to_string(o.Data.type) + " " + std::to_string(o.Data.id);
  // Without the cast, bytes of 128 and above would be negative where char is signed, and accented
  // letters would turn into spaces.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';  // CR, LF, tabs: one line
  return text;
}

void ScenePainter::Paint(QPainter& painter, const QRect& area, const Frame& frame) {
  std::vector<const TObjetoEscena*> shown;
  for (const auto& object : *frame.objects) {
    const TObjetoEscena& o = *object;
    if (o.Visible && o.PictureId >= 0 && pictureRect(o).intersects(area)) shown.push_back(&o);
  }
  if (frame.options.trailPoints > 0) PaintTrails(painter, area, frame);
  // Pictures in creation order; the quiet ones faded.
  for (const TObjetoEscena* o : shown) {
    const bool stale = IsStale(*o, frame.options, frame.nowMs);
    // Opacity belongs to the painter, not to the picture, so it goes back to full at once;
    // otherwise the following objects, arrows and labels would fade too.
    if (stale) painter.setOpacity(kStaleOpacity);
    painter.drawPixmap(o->Left, o->Top, (*frame.pictures)[static_cast<std::size_t>(o->PictureId)]);
    if (stale) painter.setOpacity(1.0);
  }
  if (frame.options.heading) PaintHeadings(painter, shown);
  if (frame.options.labels) PaintLabels(painter, area, shown);
}

void ScenePainter::PaintTrails(QPainter& painter, const QRect& area, const Frame& frame) {
  // Segments gathered by shade and drawn a shade at a time; the lists keep
  // their memory from frame to frame.
  for (auto& lines : shades_) lines.clear();
  const QRect bounds = area.adjusted(-2, -2, 2, 2);
  for (const auto& object : *frame.objects) {
    const TObjetoEscena& o = *object;
    const Trail& t = o.Track;
    if (!o.Visible || t.Size() < 2) continue;
    const int segments = t.Size() - 1;
    int i = 0;
    QPoint from;
    t.ForEach([&](const TrailPoint& p) {
      int32_t x = 0, y = 0;
      frame.toScreen(p.x, p.y, x, y);
      const QPoint to(x, y);
      // The first point has nothing to join to, and points that land on the same pixel add no
      // segment.
      if (i > 0 && to != from && (bounds.contains(from) || bounds.contains(to))) {
        // Shade grows with the point's place in the trail. Nine points make 8 segments, and i from
        // 1 to 8 gives i * 8 / 9 = 0 to 7, one shade each; two points make one segment in shade 4.
        const int shade = std::min(kTrailShades - 1, i * kTrailShades / (segments + 1));
        shades_[static_cast<std::size_t>(shade)].emplace_back(from, to);
      }
      from = to;
      ++i;
    });
  }
  painter.save();
  for (int s = 0; s < kTrailShades; ++s) {
    const auto& lines = shades_[static_cast<std::size_t>(s)];
    if (lines.empty()) continue;
    // Alpha runs from 50 + 200 * 1 / 8 = 75 for the first shade to 250 for the last, which is
    // drawn on top.
    painter.setPen(QPen(QColor(20, 70, 170, 50 + 200 * (s + 1) / kTrailShades), 0));  // thin: one pixel
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  painter.restore();
}

void ScenePainter::PaintHeadings(QPainter& painter, const std::vector<const TObjetoEscena*>& shown) {
  for (const TObjetoEscena* o : shown) {
    if (!o->HasHeading || o->State == osLandmark || o->UserObject) continue;
    // On the screen y grows downwards.
    const double angle = std::atan2(o->HeadingY, o->HeadingX);
    const int step = static_cast<int>(std::lround(angle * 180.0 / kPi / 15.0));
    // atan2 gives steps from -12 to 12, and % keeps the sign in C++, hence the second addition: a
    // heading of -90 degrees is step -6, which becomes entry 18.
    const QPixmap& arrow = arrows_[static_cast<std::size_t>((step % 24 + 24) % 24)];
    // Half the longer side plus 4 pixels: for a 32 by 32 picture the arrow's centre sits 20 pixels
    // from the picture's centre.
    const double reach = std::max(o->Width, o->Height) / 2.0 + 4;
    const double cx = o->Left + o->Width / 2.0 + std::cos(angle) * reach;
    const double cy = o->Top + o->Height / 2.0 - std::sin(angle) * reach;
    painter.drawPixmap(QPointF(cx - arrow.width() / 2.0, cy - arrow.height() / 2.0), arrow);
  }
}

int ScenePainter::LabelWidth(const std::string& text) {
  if (auto found = widths_.find(text); found != widths_.end()) return found->second;
  if (widths_.size() > 50000) widths_.clear();
  // The 4 extra pixels leave 2 on either side of the text, room for the halo that Label draws.
  const int width = QFontMetrics(labelFont()).horizontalAdvance(toQString(text)) + 4;
  widths_.emplace(text, width);
  return width;
}

const QPixmap& ScenePainter::Label(const std::string& text) {
  if (auto found = labels_.find(text); found != labels_.end()) {
    // Splicing moves the node to the front without invalidating the iterator kept in the map, so a
    // hit needs no update there.
    labelOrder_.splice(labelOrder_.begin(), labelOrder_, found->second.second);
    return found->second.first;
  }
  if (labels_.size() >= kLabelCache) {
    // The map entry goes first, because its key is read from the list node that the next line
    // destroys.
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
    // The text is drawn at the eight neighbouring offsets first, then once in dark at the centre;
    // the two extra rows of height hold the halo above and below.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx != 0 || dy != 0) p.drawText(2 + dx, 1 + metrics.ascent() + dy, q);
    p.setPen(QColor(20, 20, 20));
    p.drawText(2, 1 + metrics.ascent(), q);
  }
  labelOrder_.push_front(text);
  return labels_.emplace(text, std::make_pair(pixmap, labelOrder_.begin())).first->second.first;
}

void ScenePainter::PaintLabels(QPainter& painter, const QRect& area,
                               const std::vector<const TObjetoEscena*>& shown) {
  // A label that would overlap one placed before it is left out, so a dense
  // fleet stays readable: a grid of taken cells, not every pair compared.
  const int columns = area.right() / kGridCell + 2, rows = area.bottom() / kGridCell + 2;
  // Cells count from the painter's origin, not from the area's corner. A right edge at 799 gives
  // 799 / 8 + 2 = 101 columns, one more than the area reaches.
  std::vector<bool> taken(static_cast<std::size_t>(columns * rows), false);
  const int height = QFontMetrics(labelFont()).height() + 2;
  for (const TObjetoEscena* o : shown) {
    // The cell under the label's top centre first: most labels of a dense
    // fleet are never drawn, and this needs neither their text nor width.
    const int cc = (o->Left + o->Width / 2) / kGridCell, cr = (o->Top + o->Height) / kGridCell;
    // Any label of this object would cover this cell, so finding it taken already settles the
    // matter; a free cell still needs the full test below.
    if (cc >= 0 && cr >= 0 && cc < columns && cr < rows && taken[static_cast<std::size_t>(cr * columns + cc)]) continue;
    const std::string text = LabelText(*o);
    const int width = LabelWidth(text);
    const QRect at(o->Left + o->Width / 2 - width / 2, o->Top + o->Height, width, height);
    const int c0 = std::max(at.left() / kGridCell, 0), c1 = std::min(at.right() / kGridCell, columns - 1);
    const int r0 = std::max(at.top() / kGridCell, 0), r1 = std::min(at.bottom() / kGridCell, rows - 1);
    if (c0 > c1 || r0 > r1) continue;
    bool free = true;
    for (int r = r0; r <= r1 && free; ++r)
      for (int c = c0; c <= c1 && free; ++c) free = !taken[static_cast<std::size_t>(r * columns + c)];
    if (!free) continue;
    // Whole cells are claimed, so two labels that share a cell count as overlapping even with a
    // gap between them. Objects earlier in the list win the space.
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) taken[static_cast<std::size_t>(r * columns + c)] = true;
    painter.drawPixmap(at.topLeft(), Label(text));
  }
}

}  // namespace orvanta
