// Generated R2000 drawings as today's CAD programs write them, for the
// benchmarks: streets as LWPOLYLINEs, many with bulges, labels as MTEXT and
// filled areas as HATCH (some with an island), each entity with its handle
// and subclass markers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/dxf_text_writer.h"

namespace orvanta::bench {

// Builds an R2000 drawing in memory, filling ENTITIES until the size aimed at is reached. entity()
// draws a layer, a place and a kind, then passes the first two to street(), label() or area().
// Each of these opens with head(), which writes a fresh handle and the subclass markers ahead of
// the entity's own groups. make() moves the text out at the end, so an object serves for one
// drawing.
class LaterGenerator : public DxfTextWriter {
 public:
  // `short_streets`: polylines of 2 to 6 vertices, so a drawing of a given
  // size holds many more entities.
  explicit LaterGenerator(size_t target, bool short_streets = false) : target_(target), short_(short_streets) {
    out_.reserve(target + (1 << 20));
    // Set in the body because a base class member cannot stand in the initializer list; a seed of
    // its own keeps the numbers from repeating Generator's.
    seed_ = 424242;
  }

  std::string make() {
    section("HEADER");
    group(9, "$ACADVER"); group(1, "AC1015");
    group(9, "$DWGCODEPAGE"); group(3, "ANSI_1252");
    group(9, "$EXTMIN"); real(10, 0); real(20, 0); real(30, 0);
    group(9, "$EXTMAX"); real(10, kWidth); real(20, kHeight); real(30, 0);
    endsec();
    section("TABLES");
    group(0, "TABLE"); group(2, "LAYER"); handle(); group(100, "AcDbSymbolTable"); group(70, std::to_string(kLayers));
    for (int i = 0; i < kLayers; ++i) {
      group(0, "LAYER"); handle(); group(100, "AcDbSymbolTableRecord"); group(100, "AcDbLayerTableRecord");
      group(2, layer(i)); group(70, "0"); group(62, std::to_string(1 + i % 250)); group(6, "Continuous");
    }
    group(0, "ENDTAB");
    endsec();
    section("BLOCKS");
    endsec();
    section("ENTITIES");
    while (out_.size() < target_) entity();
    endsec();
    group(0, "EOF");
    return std::move(out_);
  }

 private:
  static constexpr double kWidth = 100000;
  static constexpr double kHeight = 80000;
  static constexpr int kLayers = 24;

  static std::string layer(int i) { return "STREETS_" + std::to_string(i); }
  // Counts up before use, so handles start at 101 hex, differ from one another and stay clear of
  // the owner 1F that head() writes.
  void handle() {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(++handle_));
    group(5, buf);
  }
  void head(const char* word, const std::string& l, const char* subclass) {
    group(0, word); handle(); group(330, "1F"); group(100, "AcDbEntity"); group(8, l); group(100, subclass);
  }

  void street(const std::string& l, double x, double y) {
    head("LWPOLYLINE", l, "AcDbPolyline");
    const int n = short_ ? 2 + pick(5) : 5 + pick(36);
    group(90, std::to_string(n)); group(70, pick(5) == 0 ? "1" : "0"); real(43, 0);
    for (int i = 0; i < n; ++i) {
      real(10, x); real(20, y);
      // A bulge belongs to the segment that starts at its vertex and is the tangent of a quarter
      // of the arc's angle: 0.6 is about 124 degrees.
      if (pick(3) == 0) real(42, next(-0.6, 0.6));
      x += next(-60, 60);
      y += next(-60, 60);
    }
  }

  void label(const std::string& l, double x, double y) {
    head("MTEXT", l, "AcDbMText");
    real(10, x); real(20, y); real(30, 0); real(40, next(2, 12)); real(41, 120); group(71, std::to_string(1 + pick(9)));
    group(72, "1");
    group(1, "{\\fArial|b0|i0;Avenida " + std::to_string(pick(5000)) + "}\\PBarrio " + std::to_string(pick(90)));
    group(7, "Standard"); real(50, next(0, 360));
  }

  void area(const std::string& l, double x, double y) {
    head("HATCH", l, "AcDbHatch");
    real(10, 0); real(20, 0); real(30, 0); real(210, 0); real(220, 0); real(230, 1);
    group(2, "SOLID"); group(70, "1"); group(71, "0");
    const bool island = pick(3) == 0;
    // Must match the number of paths written below, so the island is decided before the first
    // path.
    group(91, island ? "2" : "1");
    const double w = next(10, 80), h = next(10, 80);
    // 7 is 1 + 2 + 4, where 2 marks a polyline path: here 72 tells whether it has bulges and 73
    // that it is closed. The island's 16 lacks that bit, so there 72 is an edge type, 2 for an
    // arc.
    group(92, "7"); group(72, "0"); group(73, "1"); group(93, "4");
    real(10, x); real(20, y); real(10, x + w); real(20, y); real(10, x + w); real(20, y + h); real(10, x); real(20, y + h);
    group(97, "0");
    if (island) {
      group(92, "16"); group(93, "1"); group(72, "2");
      // A quarter of the shorter side keeps the circle inside: 40 by 20 gives radius 5, leaving 5
      // to the nearest edge.
      real(10, x + w / 2); real(20, y + h / 2); real(40, std::min(w, h) / 4); real(50, 0); real(51, 360); group(73, "1");
      group(97, "0");
    }
    group(75, "1"); group(76, "1"); group(98, "1"); real(10, x + 1); real(20, y + 1);
  }

  void entity() {
    const std::string l = layer(pick(kLayers));
    const double x = next(0, kWidth);
    const double y = next(0, kHeight);
    const int kind = pick(100);
    if (kind < 80) {
      street(l, x, y);
    } else if (kind < 90) {
      label(l, x, y);
    } else {
      area(l, x, y);
    }
  }

  size_t target_;
  bool short_;
  uint64_t handle_ = 0x100;
};

// The R2000 drawing of about `megabytes` MB in the temporary folder, made once.
inline std::string later_drawing_file(size_t megabytes, bool short_streets = false) {
  // The r2000 in the name keeps these files apart from those of drawing_file() in the same folder.
  return cached_drawing(
      "orvanta_bench_r2000_" + std::to_string(megabytes) + (short_streets ? "mb_short.dxf" : "mb.dxf"),
      [&] { return LaterGenerator(megabytes << 20, short_streets).make(); });
}

}  // namespace orvanta::bench
