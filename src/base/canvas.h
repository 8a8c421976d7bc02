// The drawing surface vector maps paint on. Pure interface: the map image's
// QPainter implementation lives beside the control, tests record calls.
// Colours are 0x00BBGGRR (red in the low byte).
#pragma once

#include <cstdint>
#include <string_view>

namespace orvanta {

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// A text placed as CAD programs place it, worked out on screen: the
// alignment point, and the glyphs' frame there, each axis one cap height long
// (the base line's with the width factor, the upright's leaning by the
// oblique angle). Alignment codes as DXF groups 72 and 73 give them.
struct TextPlacement {
  double x = 0, y = 0;    // the alignment point
  double ux = 1, uy = 0;  // along the base line
  double vx = 0, vy = -1; // up the glyphs
  int horizontal = 0;     // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  int vertical = 0;       // 0 base line, 1 bottom, 2 middle, 3 top
  // Aligned and fit: the length on screen the text fills along the base line.
  double span = 0;
  // The text is UTF-8 (drawing texts of the later reader), not code page 1252.
  bool utf8 = false;
};

class Canvas {
 public:
  enum class PenMode { copy, xor_ };
  enum class BrushStyle { solid, clear };
  // Where the drawing point sits on the text's base line.
  enum class TextAlign { left, centre, right };

  virtual ~Canvas() = default;

  virtual void set_pen_colour(uint32_t colour) = 0;
  virtual uint32_t pen_colour() const = 0;
  virtual void set_pen_width(int width) = 0;
  virtual void set_pen_mode(PenMode mode) = 0;
  virtual void set_brush_colour(uint32_t colour) = 0;
  virtual void set_brush_style(BrushStyle style) = 0;
  // Cell height in pixels; the face is whatever the canvas has.
  virtual void set_font_height(int pixels) = 0;
  virtual void set_font_colour(uint32_t colour) = 0;
  virtual void set_text_align(TextAlign align) = 0;
  virtual TextAlign text_align() const = 0;

  // Lines leave out their end pixel, so joined segments do not double it.
  virtual void move_to(int32_t x, int32_t y) = 0;
  virtual void line_to(int32_t x, int32_t y) = 0;
  virtual void polyline(const ScreenPoint* points, int count) = 0;
  // Outlined with the pen, filled (even-odd) with the brush unless clear.
  virtual void polygon(const ScreenPoint* points, int count) = 0;
  // One shape of several rings (`counts[i]` points each, one after the
  // other in `points`), filled in the brush colour by the even-odd rule, so
  // a ring inside another is a hole; no outline.
  virtual void fill_rings(const ScreenPoint* points, const int* counts, int rings) = 0;
  // In the box spanned by two corners; outlined and filled like a polygon.
  virtual void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // The ellipse of the box, counter-clockwise on screen from the ray through
  // (x3, y3) to the ray through (x4, y4), both from the box centre. Equal
  // rays draw the whole ellipse.
  virtual void arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                   int32_t x4, int32_t y4) = 0;
  virtual void pixel(int32_t x, int32_t y, uint32_t colour) = 0;
  // Text is code page 1252 bytes.
  virtual void text_out(int32_t x, int32_t y, std::string_view text) = 0;
  // In the font colour; a text less than a pixel high is not drawn.
  virtual void place_text(const TextPlacement& placement, std::string_view text) = 0;
};

}  // namespace orvanta
