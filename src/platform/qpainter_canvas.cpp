#include "platform/qpainter_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainterPath>

#include "base/cp1252.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {

// Far-off points are brought in so the raster engine's fixed-point
// arithmetic cannot wrap; lines keep their direction on screen well enough
// at this range, far outside any picture.
constexpr int32_t coordinate_limit = 1 << 22;

int clamp_coordinate(int32_t v) { return std::clamp(v, -coordinate_limit, coordinate_limit); }

QPoint point(int32_t x, int32_t y) { return QPoint(clamp_coordinate(x), clamp_coordinate(y)); }

// The parametric angle (degrees) of the ellipse point on the ray from the
// centre through (x, y); screen y grows downwards, angles count up-wards.
double ray_angle(double cx, double cy, double a, double b, int32_t x, int32_t y) {
  const double dx = x - cx;
  const double dy = cy - y;
  if (dx == 0 && dy == 0) return 0.0;
  return std::atan2(dy * a, dx * b) * 180.0 / std::numbers::pi;
}

// A far-off map is thousands of lines and outlines of a few pixels each,
// and Qt spends far longer on each than on its pixels. Such a shape is
// drawn by Qt once, on a scratch picture, and the pixels it set are kept by
// the shape's points relative to its corner; after that the shape is set
// pixel by pixel wherever it lies. Lines of whole-pixel ends draw the same
// pixels wherever they are moved by whole pixels, so the picture is the one
// Qt draws.
namespace small_shapes {

constexpr int span = 4;        // the shape's box, at most span x span pixels
constexpr int most_points = 8;
constexpr uint32_t not_small = 1u << 31;  // Qt drew past the box: not kept as pixels

enum class Kind : uint8_t { line, outline, filled, segment };

// Point count, kind, then four bits per point; never 0.
uint64_t key_of(const ScreenPoint* points, int count, Kind kind, int x0, int y0) {
  uint64_t key = static_cast<uint64_t>(count) << 2 | static_cast<uint64_t>(kind);
  for (int i = 0; i < count; ++i) {
    key = key << 4 | static_cast<uint64_t>((points[i].x - x0) << 2 | (points[i].y - y0));
  }
  return key;
}

// Bit y * span + x for each pixel Qt sets, or not_small.
uint32_t learn(const ScreenPoint* points, int count, Kind kind, int x0, int y0) {
  constexpr int margin = 4;
  constexpr int side = span + 2 * margin;
  QImage scratch(side, side, QImage::Format_RGB32);
  scratch.fill(Qt::white);
  {
    QPainter p(&scratch);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(kind == Kind::filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    QPoint moved[most_points];
    for (int i = 0; i < count; ++i) moved[i] = QPoint(points[i].x - x0 + margin, points[i].y - y0 + margin);
    if (kind == Kind::segment) {
      p.drawLine(moved[0], moved[1]);
    } else if (kind == Kind::line) {
      p.drawPolyline(moved, count);
    } else {
      p.drawPolygon(moved, count, Qt::OddEvenFill);
    }
  }
  uint32_t mask = 0;
  for (int y = 0; y < side; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int x = 0; x < side; ++x) {
      if ((line[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      const int bx = x - margin, by = y - margin;
      if (bx < 0 || by < 0 || bx >= span || by >= span) return not_small;
      mask |= 1u << (by * span + bx);
    }
  }
  return mask;
}

// Kept in a table of fixed size, one shape a slot: a shape that meets
// another in its slot is learnt again when it comes back.
uint32_t pixels_of(const ScreenPoint* points, int count, Kind kind, int x0, int y0) {
  struct Slot {
    uint64_t key = 0;
    uint32_t mask = 0;
  };
  constexpr int slot_bits = 16;
  static thread_local std::vector<Slot> table(size_t{1} << slot_bits);
  const uint64_t key = key_of(points, count, kind, x0, y0);
  Slot& slot = table[(key * 0x9E3779B97F4A7C15ULL) >> (64 - slot_bits)];
  if (slot.key != key) slot = Slot{key, learn(points, count, kind, x0, y0)};
  return slot.mask;
}

}  // namespace small_shapes

}  // namespace

TextCache::Entry& TextCache::at(int pixelSize, std::string_view text) {
  key_.assign(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize);
  key_.append(text);
  auto it = entries_.find(std::string_view(key_));
  if (it != entries_.end()) return it->second;
  if (entries_.size() >= max_entries) entries_.clear();
  return entries_[key_];
}

QPainterCanvas::QPainterCanvas(QImage& image, TextCache* texts) : image_(image), texts_(texts), painter_(&image) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  QFont font = painter_.font();
  font.setPixelSize(font_height_);
  painter_.setFont(font);
  painter_font_height_ = font_height_;
  const auto format = image.format();
  if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
      format == QImage::Format_ARGB32_Premultiplied) {
    bits_ = image.bits();
    bytes_per_line_ = image.bytesPerLine();
  }
}

QPainterCanvas::~QPainterCanvas() { painter_.end(); }

void QPainterCanvas::set_pen_colour(uint32_t colour) {
  if (colour != pen_colour_) {
    pen_colour_ = colour;
    pen_dirty_ = true;
  }
}

void QPainterCanvas::set_pen_width(int width) {
  width = std::max(width, 1);
  if (width != pen_width_) {
    pen_width_ = width;
    pen_dirty_ = true;
  }
}

void QPainterCanvas::set_pen_mode(PenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  painter_.setCompositionMode(mode == PenMode::xor_ ? QPainter::RasterOp_SourceXorDestination
                                                    : QPainter::CompositionMode_SourceOver);
}

void QPainterCanvas::set_brush_colour(uint32_t colour) {
  if (colour != brush_colour_) {
    brush_colour_ = colour;
    brush_dirty_ = true;
  }
}

void QPainterCanvas::set_brush_style(BrushStyle style) {
  if (style != brush_style_) {
    brush_style_ = style;
    brush_dirty_ = true;
  }
}

void QPainterCanvas::set_font_height(int pixels) {
  // Beyond this a glyph is larger than any picture; Qt slows to a crawl.
  font_height_ = std::clamp(pixels, 1, 4096);
}

void QPainterCanvas::apply_font() {
  // Many texts set a size and then turn out to be out of sight: the font
  // is made only for a text that is drawn.
  if (metrics_ && painter_font_height_ == font_height_) return;
  QFont font = painter_.font();
  font.setPixelSize(font_height_);
  painter_.setFont(font);
  painter_font_height_ = font_height_;
  metrics_.emplace(painter_.font());
  ascent_ = QFontMetricsF(painter_.font()).ascent();
}

void QPainterCanvas::apply_pen() {
  if (!pen_dirty_) return;
  // Lines leave out their last pixel (flat cap), as the drawing code expects.
  QPen pen(toQColor(pen_colour_ & 0xFFFFFF));
  pen.setWidth(pen_width_ == 1 ? 0 : pen_width_);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter_.setPen(pen);
  pen_dirty_ = false;
}

void QPainterCanvas::apply_brush() {
  if (!brush_dirty_) return;
  if (brush_style_ == BrushStyle::solid) {
    painter_.setBrush(toQColor(brush_colour_ & 0xFFFFFF));
  } else {
    painter_.setBrush(Qt::NoBrush);
  }
  brush_dirty_ = false;
}

const QPoint* QPainterCanvas::to_points(const ScreenPoint* points, int count) {
  points_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) points_[static_cast<size_t>(i)] = point(points[i].x, points[i].y);
  return points_.data();
}

void QPainterCanvas::move_to(int32_t x, int32_t y) { current_ = point(x, y); }

void QPainterCanvas::line_to(int32_t x, int32_t y) {
  const QPoint to = point(x, y);
  const ScreenPoint ends[] = {{current_.x(), current_.y()}, {to.x(), to.y()}};
  if (!small_shape(ends, 2, Drawn::segment)) {
    apply_pen();
    painter_.drawLine(current_, to);
  }
  current_ = to;
}

namespace {
// All points on one pixel: Qt draws no pixel for such a polyline or polygon
// (a line from a point to itself is another matter). Far-off maps show
// thousands of small shapes that shrink to one pixel.
bool onePixel(const ScreenPoint* points, int count) {
  for (int i = 1; i < count; ++i)
    if (points[i].x != points[0].x || points[i].y != points[0].y) return false;
  return true;
}
}  // namespace

bool QPainterCanvas::small_shape(const ScreenPoint* points, int count, Drawn drawn) {
  using namespace small_shapes;
  const bool closed = drawn == Drawn::polygon;
  if (bits_ == nullptr || mode_ != PenMode::copy || pen_width_ != 1 || count > most_points) return false;
  // A fill in the pen's colour is one colour with its outline.
  const bool filled = closed && brush_style_ == BrushStyle::solid;
  if (filled && (brush_colour_ & 0xFFFFFF) != (pen_colour_ & 0xFFFFFF)) return false;
  int x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, points[i].x);
    x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y);
    y1 = std::max(y1, points[i].y);
  }
  // Wholly inside the image: nothing of it is clipped.
  if (x1 - x0 >= span || y1 - y0 >= span || x0 < 0 || y0 < 0 || x1 >= image_.width() || y1 >= image_.height()) {
    return false;
  }
  const Kind kind = drawn == Drawn::segment ? Kind::segment
                    : filled                 ? Kind::filled
                    : closed                 ? Kind::outline
                                             : Kind::line;
  const uint32_t mask = pixels_of(points, count, kind, x0, y0);
  if (mask == not_small) return false;
  const QRgb ink = toQRgb(pen_colour_);
  for (int y = 0; y < span; ++y) {
    const uint32_t row = (mask >> (y * span)) & ((1u << span) - 1);
    if (row == 0) continue;
    auto* line = reinterpret_cast<QRgb*>(bits_ + (y0 + y) * bytes_per_line_) + x0;
    for (int x = 0; x < span; ++x) {
      if (row & (1u << x)) line[x] = ink;
    }
  }
  return true;
}

void QPainterCanvas::polyline(const ScreenPoint* points, int count) {
  if (count <= 0 || onePixel(points, count)) return;
  if (small_shape(points, count, Drawn::polyline)) return;
  apply_pen();
  painter_.drawPolyline(to_points(points, count), count);
}

void QPainterCanvas::polygon(const ScreenPoint* points, int count) {
  if (count <= 0 || onePixel(points, count)) return;
  if (small_shape(points, count, Drawn::polygon)) return;
  apply_pen();
  apply_brush();
  painter_.drawPolygon(to_points(points, count), count, Qt::OddEvenFill);
}

void QPainterCanvas::fill_rings(const ScreenPoint* points, const int* counts, int rings) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (int r = 0; r < rings; ++r) {
    const int n = counts[r];
    if (n >= 3) {
      QPolygon ring(n);
      for (int i = 0; i < n; ++i) ring[i] = point(points[i].x, points[i].y);
      path.addPolygon(ring);
      path.closeSubpath();
    }
    points += std::max(n, 0);
  }
  painter_.fillPath(path, toQColor(brush_colour_ & 0xFFFFFF));
}

void QPainterCanvas::ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  apply_pen();
  apply_brush();
  const QPoint a = point(x1, y1);
  const QPoint b = point(x2, y2);
  // The box's right and bottom edges lie outside the figure.
  painter_.drawEllipse(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                             QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1)));
}

void QPainterCanvas::arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                         int32_t x4, int32_t y4) {
  apply_pen();
  const QPoint a = point(x1, y1);
  const QPoint b = point(x2, y2);
  const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
  const double cx = (a.x() + b.x()) / 2.0;
  const double cy = (a.y() + b.y()) / 2.0;
  const double ha = std::abs(b.x() - a.x()) / 2.0;
  const double hb = std::abs(b.y() - a.y()) / 2.0;
  const double start = ray_angle(cx, cy, ha, hb, x3, y3);
  double span = ray_angle(cx, cy, ha, hb, x4, y4) - start;
  while (span <= 0) span += 360.0;  // equal rays: the whole ellipse
  painter_.drawArc(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
}

void QPainterCanvas::pixel(int32_t x, int32_t y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
  // A pixel is set, whatever the pen mode.
  if (bits_ != nullptr) {
    reinterpret_cast<QRgb*>(bits_ + y * bytes_per_line_)[x] = toQRgb(colour);
    return;
  }
  const auto mode = painter_.compositionMode();
  if (mode != QPainter::CompositionMode_SourceOver) painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(QRect(x, y, 1, 1), toQColor(colour & 0xFFFFFF));
  if (mode != QPainter::CompositionMode_SourceOver) painter_.setCompositionMode(mode);
}

double QPainterCanvas::cap_share() {
  if (cap_share_ == 0) {
    QFont font = painter_.font();
    font.setPixelSize(100);
    const double cap = QFontMetricsF(font).capHeight();
    cap_share_ = cap > 0 ? cap / 100.0 : 0.7;
  }
  return cap_share_;
}

void QPainterCanvas::place_text(const TextPlacement& t, std::string_view text) {
  const double cap = std::hypot(t.vx, t.vy);
  const double along = std::hypot(t.ux, t.uy);
  // Under a pixel there is nothing to read; past this a glyph is larger
  // than any picture and Qt slows to a crawl.
  if (text.empty() || !(cap >= 1.0) || cap > 16384 || !(along > 0) || !std::isfinite(t.x + t.y + t.span)) return;
  const int pixels = std::clamp(static_cast<int>(std::lround(cap / cap_share())), 1, 4096);
  // A UTF-8 text goes the way of every other text when code page 1252 holds
  // it; otherwise straight to Unicode.
  std::string narrow;
  std::optional<QString> wide;
  if (t.utf8) {
    if (cp1252::fromUtf8(text, narrow)) {
      text = narrow;
    } else {
      wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
  }
  // Upright, unstretched texts on the base line are drawn as texts always
  // were: whole pixels, laid out once.
  const bool upright = t.uy == 0 && t.vx == 0 && t.vy < 0 && std::fabs(along - cap) < 0.01 * cap;
  if (upright && t.horizontal <= 2 && t.vertical == 0 && !wide) {
    set_font_height(pixels);
    set_text_align(t.horizontal == 0 ? TextAlign::left : t.horizontal == 1 ? TextAlign::centre : TextAlign::right);
    text_out(static_cast<int32_t>(std::lround(t.x)), static_cast<int32_t>(std::lround(t.y)), text);
    return;
  }
  if (std::fabs(t.x) > coordinate_limit || std::fabs(t.y) > coordinate_limit) return;
  set_font_height(pixels);
  apply_font();
  const QString string = wide ? *wide : toQString(std::string(text));
  const QFontMetricsF metrics(painter_.font());
  // Pixels of the font per cap height.
  const double k = metrics.capHeight() > 0 ? metrics.capHeight() : pixels * cap_share();
  const double width = metrics.horizontalAdvance(string);
  double x0 = 0, y0 = 0, sx = 1, sy = 1;
  switch (t.horizontal) {
    case 1: case 4: x0 = -width / 2; break;
    case 2: x0 = -width; break;
    case 3: case 5:
      if (width > 0 && t.span > 0) sx = t.span / (width * along / k);
      if (t.horizontal == 3) sy = sx;
      break;
    default: break;
  }
  switch (t.horizontal == 4 ? 2 : t.vertical) {
    case 1: y0 = -metrics.descent(); break;
    case 2: y0 = k / 2; break;
    case 3: y0 = k; break;
    default: break;
  }
  const QTransform frame(t.ux / k, t.uy / k, -t.vx / k, -t.vy / k, t.x, t.y);
  painter_.setTransform(QTransform::fromScale(sx, sy) * frame);
  painter_.setPen(toQColor(font_colour_ & 0xFFFFFF));
  pen_dirty_ = true;
  painter_.drawText(QPointF(x0, y0), string);
  painter_.setTransform(QTransform());
}

void QPainterCanvas::text_out(int32_t x, int32_t y, std::string_view text) {
  if (text.empty()) return;
  apply_font();
  TextCache::Entry* cached = texts_ ? &texts_->at(font_height_, text) : nullptr;
  std::optional<QString> s;
  auto string = [&]() -> const QString& {
    if (!s) s = toQString(std::string(text));
    return *s;
  };
  int left = clamp_coordinate(x);
  if (align_ != TextAlign::left) {
    int width = cached ? cached->width : -1;
    if (width < 0) width = metrics_->horizontalAdvance(string());
    if (cached) cached->width = width;
    left -= align_ == TextAlign::centre ? width / 2 : width;
  }
  // Texts draw in the font's colour, not the pen's.
  painter_.setPen(toQColor(font_colour_ & 0xFFFFFF));
  pen_dirty_ = true;
  const int base = clamp_coordinate(y);
  if (cached && ++cached->sightings >= 2) {
    if (!cached->layout) {
      cached->layout.emplace(string());
      cached->layout->setTextFormat(Qt::PlainText);
      cached->layout->prepare(painter_.transform(), painter_.font());
    }
    // The layout's top-left corner: the same glyphs in the same places.
    painter_.drawStaticText(QPointF(left, base - ascent_), *cached->layout);
    return;
  }
  painter_.drawText(QPoint(left, base), string());
}

}  // namespace orvanta
