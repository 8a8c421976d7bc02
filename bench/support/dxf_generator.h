// Generated R12 drawings of a realistic mix for the benchmarks: lines and
// polylines above all, circles, arcs, texts, block references with
// attributes, 3D faces, solids, points, a polyface and a polygon mesh.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/dxf_text_writer.h"

namespace orvanta::bench {

// Builds a whole R12 drawing as one string in memory. make() writes the sections in file order,
// and in ENTITIES it keeps appending random entities to the inherited out_ until the size given to
// the constructor is reached. The random values come from one inherited sequence, so adding,
// removing or moving a draw changes what is generated after it. drawing_file() puts a file cache
// in front, so the text is built only when the file is absent.
class Generator : public DxfTextWriter {
 public:
  // `shortPolylines`: polylines of 2 to 5 vertices, so a drawing of a given
  // size holds many more entities (about 100,000 in 10 MB).
  explicit Generator(size_t target, bool shortPolylines = false)
      : target_(target), shortPolylines_(shortPolylines) {
    // The extra 1 MiB takes the overshoot: the size is tested before an entity is written, so the
    // last one and the closing groups land past the target.
    out_.reserve(target + (1 << 20));
  }

  std::string make() {
    section("HEADER");
    group(9, "$ACADVER"); group(1, "AC1009");
    group(9, "$EXTMIN"); real(10, 0); real(20, 0); real(30, 0);
    group(9, "$EXTMAX"); real(10, kWidth); real(20, kHeight); real(30, 0);
    endsec();
    section("TABLES");
    group(0, "TABLE"); group(2, "LAYER"); group(70, std::to_string(kLayers));
    for (int i = 0; i < kLayers; ++i) {
      group(0, "LAYER"); group(2, layer(i)); group(70, "0"); group(62, std::to_string(1 + i % 250));
      group(6, "CONTINUOUS");
    }
    group(0, "ENDTAB");
    endsec();
    section("BLOCKS");
    for (int b = 0; b < kBlocks; ++b) {
      group(0, "BLOCK"); group(8, "0"); group(2, "SYM" + std::to_string(b)); group(70, "2");
      real(10, 0); real(20, 0); real(30, 0);
      for (int i = 0; i < 6; ++i) line_entity("0", next(-5, 5), next(-5, 5), next(-5, 5), next(-5, 5));
      circle_entity("0", 0, 0, 2.5);
      group(0, "ATTDEF"); group(8, "0"); real(10, 0); real(20, -4); real(30, 0); real(40, 1.5);
      group(1, "?"); group(3, "Name"); group(2, "NAME"); group(70, "0");
      group(0, "ENDBLK"); group(8, "0");
    }
    endsec();
    section("ENTITIES");
    // Written before the loop, so even a target already passed by the sections above yields both
    // meshes and a complete file.
    meshes();
    while (out_.size() < target_) entity();
    endsec();
    group(0, "EOF");
    // out_ is a member, so without the move it would be copied; afterwards it is spent, so call
    // make() once per object.
    return std::move(out_);
  }

 private:
  static constexpr double kWidth = 100000;
  static constexpr double kHeight = 80000;
  static constexpr int kLayers = 24;
  static constexpr int kBlocks = 20;

  static std::string layer(int i) { return "LAYER_" + std::to_string(i); }

  void line_entity(const std::string& l, double x1, double y1, double x2, double y2) {
    group(0, "LINE"); group(8, l); real(10, x1); real(20, y1); real(30, 0); real(11, x2); real(21, y2); real(31, 0);
  }
  void circle_entity(const std::string& l, double x, double y, double r) {
    group(0, "CIRCLE"); group(8, l); real(10, x); real(20, y); real(30, 0); real(40, r);
  }

  void meshes() {
    group(0, "POLYLINE"); group(8, layer(0)); group(66, "1"); group(70, "64"); group(71, "9"); group(72, "4");
    for (int i = 0; i < 9; ++i) {
      // 192 is 64 + 128, a polyface corner; the corners fill a 3 by 3 grid row by row, which the
      // face indices below rely on.
      group(0, "VERTEX"); group(8, layer(0)); real(10, 500 + (i % 3) * 100); real(20, 500 + (i / 3) * 100); real(30, 0); group(70, "192");
    }
    for (int f = 0; f < 4; ++f) {
      // Number, counted from 1, of the face's lower left corner: f = 3 gives 1 + 1 + 3 = 5, and
      // the face goes round 5, 6, 9, 8.
      const int a = 1 + f % 2 + (f / 2) * 3;
      group(0, "VERTEX"); group(8, layer(0)); real(10, 0); real(20, 0); real(30, 0); group(70, "128");
      group(71, std::to_string(a)); group(72, std::to_string(a + 1)); group(73, std::to_string(a + 4)); group(74, std::to_string(a + 3));
    }
    group(0, "SEQEND"); group(8, layer(0));
    group(0, "POLYLINE"); group(8, layer(1)); group(66, "1"); group(70, "16"); group(71, "4"); group(72, "5");
    for (int i = 0; i < 20; ++i) {
      // The direction of 5 points, group 72, runs fastest: i = 7 is the third point of the second
      // row, at 2100, 2050 and height 7.
      group(0, "VERTEX"); group(8, layer(1)); real(10, 2000 + (i % 5) * 50); real(20, 2000 + (i / 5) * 50); real(30, i); group(70, "64");
    }
    group(0, "SEQEND"); group(8, layer(1));
  }

  void entity() {
    const std::string l = layer(pick(kLayers));
    const double x = next(0, kWidth);
    const double y = next(0, kHeight);
    // The thresholds below are cumulative percentages of entities, not of bytes: under 35 is a
    // line, 35 to 59 a polyline, and so on down to 3 in 100 points.
    const int kind = pick(100);
    if (kind < 35) {
      line_entity(l, x, y, x + next(-400, 400), y + next(-400, 400));
    } else if (kind < 60) {
      group(0, "POLYLINE"); group(8, l); group(66, "1"); group(70, pick(4) == 0 ? "1" : "0");
      const int n = shortPolylines_ ? 2 + pick(4) : 5 + pick(36);
      double px = x, py = y;
      for (int i = 0; i < n; ++i) {
        group(0, "VERTEX"); group(8, l); real(10, px); real(20, py); real(30, 0);
        px += next(-60, 60);
        py += next(-60, 60);
      }
      group(0, "SEQEND"); group(8, l);
    } else if (kind < 68) {
      circle_entity(l, x, y, next(1, 200));
    } else if (kind < 76) {
      group(0, "ARC"); group(8, l); real(10, x); real(20, y); real(30, 0); real(40, next(1, 200));
      // The end may be smaller than the start: arcs run counterclockwise, so 350 to 10 is a 20
      // degree arc through zero.
      real(50, next(0, 360)); real(51, next(0, 360));
    } else if (kind < 84) {
      group(0, "TEXT"); group(8, l); real(10, x); real(20, y); real(30, 0); real(40, next(2, 30));
      group(1, "Calle " + std::to_string(pick(5000)));
      if (pick(3) == 0) { group(72, "1"); real(11, x); real(21, y); real(31, 0); }
    } else if (kind < 90) {
      group(0, "INSERT"); group(8, l); group(66, "1"); group(2, "SYM" + std::to_string(pick(kBlocks)));
      real(10, x); real(20, y); real(30, 0); real(41, next(0.5, 3)); real(42, next(0.5, 3)); real(50, next(0, 360));
      group(0, "ATTRIB"); group(8, l); real(10, x); real(20, y - 4); real(30, 0); real(40, 1.5);
      group(1, "Unit " + std::to_string(pick(900))); group(2, "NAME"); group(70, "0");
      group(0, "SEQEND"); group(8, l);
    } else if (kind < 94) {
      group(0, "3DFACE"); group(8, l);
      real(10, x); real(20, y); real(30, 0); real(11, x + 30); real(21, y); real(31, 0);
      real(12, x + 30); real(22, y + 30); real(32, 0); real(13, x); real(23, y + 30); real(33, 0);
    } else if (kind < 97) {
      group(0, "SOLID"); group(8, l);
      real(10, x); real(20, y); real(30, 0); real(11, x + 20); real(21, y); real(31, 0);
      // A SOLID takes its corners in zigzag order, the last two swapped against the 3DFACE above;
      // going round would draw a bow tie.
      real(12, x); real(22, y + 20); real(32, 0); real(13, x + 20); real(23, y + 20); real(33, 0);
    } else {
      group(0, "POINT"); group(8, l); real(10, x); real(20, y); real(30, 0);
    }
  }

  size_t target_;
  bool shortPolylines_;
};

// The drawing of about `megabytes` MB in the temporary folder, made once.
inline std::string drawing_file(size_t megabytes, bool shortPolylines = false) {
  // The name holds only the size and the vertex choice, so after a change to the generator an
  // existing file is still used until it is deleted. 10 MB asks for 10 << 20 = 10485760 bytes.
  return cached_drawing("orvanta_bench_" + std::to_string(megabytes) + (shortPolylines ? "mb_short.dxf" : "mb.dxf"),
                        [&] { return Generator(megabytes << 20, shortPolylines).make(); });
}

}  // namespace orvanta::bench
