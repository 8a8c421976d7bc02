// The drawing canvas on a QImage, through QPainter. Pen mode exclusive-or
// uses the raster XOR operation, so drawing twice restores the picture.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QStaticText>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/canvas.h"

namespace orvanta {

// Texts laid out once and drawn again from their layout: a picture painted
// again at the same scale draws its texts without shaping them anew. A text
// is laid out the second time it is met at a size, so a picture seen once
// pays nothing extra. Layouts belong to the thread that made them: one
// cache per painting thread.
class TextCache {
 public:
  struct Entry {
    int width = -1;  // the advance, once asked for
    int sightings = 0;
    std::optional<QStaticText> layout;
  };
  Entry& at(int pixelSize, std::string_view text);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  // Bounded: a map of many texts zoomed through many sizes starts over.
  static constexpr size_t max_entries = 16384;
  // Keyed by the size's four bytes followed by the text.
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  std::string key_;
};

class QPainterCanvas : public Canvas {
 public:
  // Paints on the image for the canvas's lifetime, with texts drawn through
  // the cache when one is given.
  explicit QPainterCanvas(QImage& image, TextCache* texts = nullptr);
  ~QPainterCanvas() override;

  void set_pen_colour(uint32_t colour) override;
  uint32_t pen_colour() const override { return pen_colour_; }
  void set_pen_width(int width) override;
  void set_pen_mode(PenMode mode) override;
  void set_brush_colour(uint32_t colour) override;
  void set_brush_style(BrushStyle style) override;
  void set_font_height(int pixels) override;
  void set_font_colour(uint32_t colour) override { font_colour_ = colour; }
  void set_text_align(TextAlign align) override { align_ = align; }
  TextAlign text_align() const override { return align_; }

  void move_to(int32_t x, int32_t y) override;
  void line_to(int32_t x, int32_t y) override;
  void polyline(const ScreenPoint* points, int count) override;
  void polygon(const ScreenPoint* points, int count) override;
  void fill_rings(const ScreenPoint* points, const int* counts, int rings) override;
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override;
  void pixel(int32_t x, int32_t y, uint32_t colour) override;
  void text_out(int32_t x, int32_t y, std::string_view text) override;
  void place_text(const TextPlacement& placement, std::string_view text) override;

  QPainter& painter() { return painter_; }

 private:
  // A thin line, polyline or polygon (filled, if at all, in the pen's
  // colour) within a few pixels, set straight into the image from the
  // pixels Qt draws for that shape; false when the shape is not such a one,
  // for the painter to draw it.
  enum class Drawn : uint8_t { segment, polyline, polygon };
  bool small_shape(const ScreenPoint* points, int count, Drawn drawn);
  void apply_pen();
  void apply_brush();
  void apply_font();
  // The font's cap height as a share of its pixel size, measured once.
  double cap_share();
  const QPoint* to_points(const ScreenPoint* points, int count);

  QImage& image_;
  TextCache* texts_;
  QPainter painter_;
  uint32_t pen_colour_ = 0;
  int pen_width_ = 1;
  bool pen_dirty_ = true;
  uint32_t brush_colour_ = 0xFFFFFF;
  BrushStyle brush_style_ = BrushStyle::solid;
  bool brush_dirty_ = true;
  PenMode mode_ = PenMode::copy;
  uint32_t font_colour_ = 0;
  int font_height_ = 13;
  int painter_font_height_ = 0;  // what the painter's font has
  double ascent_ = 0;
  double cap_share_ = 0;
  std::optional<QFontMetrics> metrics_;
  TextAlign align_ = TextAlign::left;
  QPoint current_;
  std::vector<QPoint> points_;
  // Pixels of the image, when set straight: 32 bits each, opaque.
  uchar* bits_ = nullptr;
  qsizetype bytes_per_line_ = 0;
};

}  // namespace orvanta
