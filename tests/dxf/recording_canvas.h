// A canvas that writes down what is drawn on it, one line per call, and a
// plain world-to-screen mapper (y up becomes y down) for entity tests.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dxf/entity.h"
#include "base/canvas.h"

namespace orvanta::dxf::testing {

// Nearly every call turns its arguments into text and hands them to log, which appends to calls,
// so the list keeps drawing order. The exact words and spacing are what a test can compare, so
// changing a format here changes what such a test sees.
class RecordingCanvas : public Canvas {
 public:
  // The colour is kept as well as logged because pen_colour must answer with it; reading it back
  // adds no line.
  void set_pen_colour(uint32_t c) override { pen_ = c; log("pen " + hex(c)); }
  uint32_t pen_colour() const override { return pen_; }
  void set_pen_width(int w) override { log("width " + std::to_string(w)); }
  void set_pen_mode(PenMode m) override { log(m == PenMode::copy ? "mode copy" : "mode xor"); }
  void set_brush_colour(uint32_t c) override { log("brush " + hex(c)); }
  void set_brush_style(BrushStyle s) override {
    log(s == BrushStyle::solid ? "brush solid" : "brush clear");
  }
  void set_font_height(int h) override { log("font " + std::to_string(h)); }
  void set_font_colour(uint32_t c) override { log("fontcolour " + hex(c)); }
  void set_text_align(TextAlign a) override {
    align_ = a;
    log(a == TextAlign::left ? "align left" : a == TextAlign::centre ? "align centre" : "align right");
  }
  TextAlign text_align() const override { return align_; }
  void move_to(int32_t x, int32_t y) override { log("move " + pt(x, y)); }
  void line_to(int32_t x, int32_t y) override { log("line " + pt(x, y)); }
  void polyline(const ScreenPoint* p, int n) override { log("polyline" + pts(p, n)); }
  void polygon(const ScreenPoint* p, int n) override { log("polygon" + pts(p, n)); }
  // The points of all rings lie end to end in p, so p moves on by counts[r] after each ring. With
  // counts 3 and 1 the line reads "rings 0,0 4,0 4,4 | 1,1".
  void fill_rings(const ScreenPoint* p, const int* counts, int rings) override {
    std::string s = "rings";
    for (int r = 0; r < rings; ++r) {
      s += r ? " |" : "";
      s += pts(p, counts[r]);
      p += counts[r];
    }
    log(s);
  }
  void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    log("ellipse " + pt(x1, y1) + " " + pt(x2, y2));
  }
  void arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override {
    log("arc " + pt(x1, y1) + " " + pt(x2, y2) + " " + pt(x3, y3) + " " + pt(x4, y4));
  }
  void pixel(int32_t x, int32_t y, uint32_t c) override { log("pixel " + pt(x, y) + " " + hex(c)); }
  void text_out(int32_t x, int32_t y, std::string_view t) override {
    log("text " + pt(x, y) + " " + std::string(t));
  }
  // The placement on a line of its own, in whole pixels and alignment codes.
  void place_text(const TextPlacement& p, std::string_view t) override {
    // lround takes halves away from zero, so a direction of (0.6, -0.5) is written as "1,-1". This
    // method logs two lines, and drawn() keeps only the second.
    log("frame " + pt(std::lround(p.ux), std::lround(p.uy)) + " " + pt(std::lround(p.vx), std::lround(p.vy)) +
        " align " + std::to_string(p.horizontal) + "," + std::to_string(p.vertical) + " span " +
        std::to_string(std::lround(p.span)));
    log("text " + pt(std::lround(p.x), std::lround(p.y)) + " " + std::string(t));
  }

  std::vector<std::string> calls;
  // Only the calls that put something on the picture.
  std::vector<std::string> drawn() const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
      // rfind with position 0 matches only at the start, so "line" does not catch "polyline";
      // "poly" covers both polylines and polygons. Moves are kept because they give the start of
      // the line that follows.
      if (c.rfind("move", 0) == 0 || c.rfind("line", 0) == 0 || c.rfind("poly", 0) == 0 || c.rfind("rings", 0) == 0 ||
          c.rfind("ellipse", 0) == 0 || c.rfind("arc", 0) == 0 || c.rfind("pixel", 0) == 0 ||
          c.rfind("text", 0) == 0) {
        out.push_back(c);
      }
    }
    return out;
  }

  static std::string hex(uint32_t c) {
    // Six digits are the least, not the most: 0xFF becomes "0000FF", while a value with its top
    // byte set takes eight, which still fits.
    char b[16];
    std::snprintf(b, sizeof b, "%06X", c);
    return b;
  }

 private:
  void log(std::string s) { calls.push_back(std::move(s)); }
  static std::string pt(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
  // Each point brings its own leading space, so callers append the result straight to a word; with
  // n at 0 nothing is added.
  static std::string pts(const ScreenPoint* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " " + pt(p[i].x, p[i].y);
    return s;
  }

  uint32_t pen_ = 0;
  TextAlign align_ = TextAlign::left;
};

// screen = (x * scale + dx, dy - y * scale), after the matrix when given.
struct SimpleView {
  double scale = 1.0;
  double dx = 0.0;
  double dy = 0.0;
};

// user must point to a SimpleView, as the cast cannot check it. With scale 2, dx 10 and dy 100,
// the point (3, 4) lands on (16, 92).
inline ScreenPoint simple_mapper(void* user, const Coord3& p, const Matrix44* m) {
  const auto& v = *static_cast<const SimpleView*>(user);
  const Coord3 w = m ? apply_transform(*m, p) : p;
  return ScreenPoint{static_cast<int32_t>(std::lround(w.x * v.scale + v.dx)),
                     static_cast<int32_t>(std::lround(v.dy - w.y * v.scale))};
}

// The context from ctx() points into this object, so the fixture must stay in place and outlive
// it. Contexts made from one fixture share the canvas, and their calls pile up in one list.
struct PaintFixture {
  RecordingCanvas canvas;
  SimpleView view;
  PaintContext ctx() {
    PaintContext c;
    c.canvas = &canvas;
    c.mapper = simple_mapper;
    c.user_data = &view;
    return c;
  }
};

}  // namespace orvanta::dxf::testing
