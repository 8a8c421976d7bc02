// Leaving out what lies outside the picture must not change the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <random>

#include "scene/drawing_painter.h"
#include "dxf/dxf_object.h"
#include "dxf_text.h"
#include "platform/qpainter_canvas.h"
#include "platform/qt_colour.h"

namespace orvanta::dxf {
namespace {

using namespace testing;

// Builds a drawing of 600 entities over a 1000 by 1000 area, with i % 8 choosing the kind, so each
// kind comes up 75 times. The fixed seed repeats the same numbers on each run, which keeps a
// failure reproducible.
std::string random_drawing() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> at(0, 1000);
  std::uniform_real_distribution<double> step(-80, 80);
  Groups g;
  append(g, Groups{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}});
  append(g, line("0", -20, -20, 20, 20));
  append(g, Groups{{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "15"}, {0, "ENDBLK"}});
  // Off its base point, holding a reference to B.
  append(g, Groups{{0, "BLOCK"}, {8, "0"}, {2, "C"}, {10, "10"}, {20, "5"}});
  append(g, line("0", 0, 0, 60, 10));
  append(g, Groups{{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "40"}, {20, "0"}, {41, "0.5"}, {42, "0.5"}});
  append(g, Groups{{0, "ENDBLK"}, {0, "ENDSEC"}});
  append(g, Groups{{0, "SECTION"}, {2, "ENTITIES"}});
  for (int i = 0; i < 600; ++i) {
    const double x = at(rng), y = at(rng);
    const std::string colour = std::to_string(1 + i % 9);
    switch (i % 8) {
      case 0: append(g, line("A", x, y, x + step(rng), y + step(rng), 1 + i % 9)); break;
      case 1:
        // Group 70 closes the polyline unless i is a multiple of 3: i = 1 is closed, i = 9 is
        // open.
        append(g, Groups{{0, "POLYLINE"}, {8, "A"}, {62, colour}, {66, "1"}, {70, i % 3 ? "1" : "0"}});
        for (int k = 0; k < 5; ++k) append(g, vertex("A", x + step(rng), y + step(rng)));
        append(g, Groups{{0, "SEQEND"}});
        break;
      case 2: append(g, Groups{{0, "CIRCLE"}, {8, "A"}, {62, colour}, {10, std::to_string(x)}, {20, std::to_string(y)}, {40, "30"}}); break;
      case 3:
        append(g, Groups{{0, "ARC"}, {8, "A"}, {62, colour}, {10, std::to_string(x)}, {20, std::to_string(y)},
                         {40, "40"}, {50, "30"}, {51, "250"}});
        break;
      case 4:
        // Group 72 is the horizontal justification. With i = 4, 12, 20, 28, 36 it takes the values
        // 4, 2, 0, 3, 1, so the five cases from 0 to 4 all occur.
        append(g, Groups{{0, "TEXT"}, {8, "A"}, {62, colour}, {10, std::to_string(x)}, {20, std::to_string(y)},
                         {40, "12"}, {1, "Calle Mayor " + std::to_string(i)}, {72, std::to_string(i % 5)},
                         {11, std::to_string(x)}, {21, std::to_string(y)}});
        break;
      case 5:
        // The third corner lies above the first and the fourth above the second. DXF solids list
        // their corners in this crossed order, so this is a 25 by 25 square and not a bow tie.
        append(g, Groups{{0, "SOLID"}, {8, "A"}, {62, colour}, {10, std::to_string(x)}, {20, std::to_string(y)},
                         {11, std::to_string(x + 25)}, {21, std::to_string(y)}, {12, std::to_string(x)},
                         {22, std::to_string(y + 25)}, {13, std::to_string(x + 25)}, {23, std::to_string(y + 25)}});
        break;
      case 6: append(g, Groups{{0, "POINT"}, {8, "A"}, {10, std::to_string(x)}, {20, std::to_string(y)}}); break;
      case 7:
        // i % 8 is 7 here, so i % 16 is 7 or 15 and the two forms alternate: 7 and 23 place B, 15
        // and 31 place C.
        if (i % 16 == 7) {
          append(g, Groups{{0, "INSERT"}, {8, "A"}, {2, "B"}, {10, std::to_string(x)}, {20, std::to_string(y)}, {50, "30"}});
        } else {
          // Scaled and turned, with an attribute placed apart from it.
          append(g, Groups{{0, "INSERT"}, {8, "A"}, {66, "1"}, {2, "C"}, {10, std::to_string(x)}, {20, std::to_string(y)},
                           {41, "2.5"}, {42, "1.5"}, {50, "100"}});
          append(g, Groups{{0, "ATTRIB"}, {8, "A"}, {10, std::to_string(x + 70)}, {20, std::to_string(y)}, {40, "10"},
                           {1, "Unit " + std::to_string(i)}, {2, "NAME"}, {70, "0"}, {0, "SEQEND"}});
        }
        break;
    }
  }
  append(g, Groups{{0, "ENDSEC"}, {0, "EOF"}});
  return dxf_text(g);
}

// A plain window on the drawing: pixels per unit, and the world position of the picture's top left
// corner. In a 300 by 200 picture {2.5, 400, 500} shows x from 400 to 520 and y from 500 down to
// 420.
struct View {
  double scale, left, top;
};

// The callback the painting code uses to place points; `user` is the View that paint() put in the
// context. A null matrix means the point is already in world coordinates. World y grows upwards
// and pixel y downwards, hence v.top - w.y: with View {1.5, 0, 150} the point (100, 50) lands on
// pixel (150, 150).
ScreenPoint to_screen(void* user, const Coord3& p, const Matrix44* m) {
  const auto& v = *static_cast<const View*>(user);
  const Coord3 w = m ? apply_transform(*m, p) : p;
  return ScreenPoint{static_cast<int32_t>(std::lround((w.x - v.left) * v.scale)),
                     static_cast<int32_t>(std::lround((v.top - w.y) * v.scale))};
}

// Paints the whole drawing into a fresh white image, with or without the culling box, so that two
// calls differing only in `cull` can be compared pixel by pixel.
QImage paint(const DXF_Object& d, View view, bool cull, bool fill) {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainterCanvas canvas(image);
  // A few pixels of margin for marks and line ends.
  const double margin = 4 / view.scale;
  // The visible window in world units, as left, bottom, right, top, widened on each side. For {1,
  // 100, 700} the margin is 4 and the box runs from (96, 496) to (404, 704).
  const WorldBox box{view.left - margin, view.top - 200 / view.scale - margin,
                     view.left + 300 / view.scale + margin, view.top + margin};
  // A null box turns culling off, which gives the reference picture. The context keeps pointers to
  // `view` and `box`, so both must live until painting is done.
  PaintContext ctx{&canvas, to_screen, &view, fill, cull ? &box : nullptr};
  std::vector<TreeLine> tree;
  d.fill_tree(tree);
  for (const TreeLine& line : tree) {
    // Tree lines may come without a list; those have nothing to paint.
    if (line.list) line.list->paint_all(1, ctx, nullptr);
  }
  return image;
}

// The drawing's tree, every list prepared for painting.
std::vector<TreeLine> prepared_tree(const DXF_Object& d) {
  std::vector<TreeLine> tree;
  d.fill_tree(tree);
  for (const TreeLine& line : tree)
    if (line.list) line.list->prepare(1);
  return tree;
}

TEST(Culling, ThePictureIsTheSame) {
  const std::string text = random_drawing();
  auto d = DXF_Object::from_memory("r.dxf", text);
  ASSERT_FALSE(d->failed());
  // From a view 6000 units wide that takes in the whole area to one about 43 units wide that
  // leaves nearly all of it outside.
  const View views[] = {{0.3, -10, 1010}, {1, 100, 700}, {2.5, 400, 500}, {7, 520, 480}, {0.05, -3000, 3000}};
  for (bool fill : {false, true}) {
    for (const View& v : views) {
      EXPECT_EQ(paint(*d, v, true, fill), paint(*d, v, false, fill)) << v.scale << " fill " << fill;
    }
  }
}

// The picture cut into bands painted side by side is the picture painted
// whole, whatever the band count; painted again, its texts come from their
// layouts and still land on the same pixels.
TEST(Culling, BandsAndRepaintsPaintTheSamePicture) {
  auto d = DXF_Object::from_memory("r.dxf", random_drawing());
  ASSERT_FALSE(d->failed());
  // Prepared once, then shared by all the painters below.
  const std::vector<TreeLine> tree = prepared_tree(*d);
  // 233 - 33 = 200, the height of the images painted below.
  ViewTransform view(300, 233, 33);
  view.FitVectorView(10, 10, 0, 1000, 0, 1000, true);
  const uint32_t background = 0x402010;
  // Holds `view` by reference, so each call paints with the zoom reached at that moment.
  auto picture = [&](DrawingPainter& painter, bool fill) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(toQColor(background));
    painter.paint(image, tree, view, fill, background);
    return image;
  };
  // These four live through all the zooms and rounds, so anything they keep from one picture is
  // put to use, and to the test, in the next.
  DrawingPainter one(1), two(2), three(3), four(4);
  for (double zoom : {1.0, 3.0, 2.5, 0.3}) {
    // The view is not reset between passes, so each zoom starts from where the last one ended.
    view.ZoomBy(zoom);
    for (bool fill : {false, true}) {
      // A new painter has kept nothing from an earlier picture, which makes its unbanded result
      // the reference for the others.
      DrawingPainter fresh(1);
      const QImage whole = picture(fresh, fill);
      for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(picture(one, fill), whole) << "whole, round " << round << ", zoom " << zoom;
        EXPECT_EQ(picture(two, fill), whole) << "2 bands, round " << round << ", zoom " << zoom;
        EXPECT_EQ(picture(three, fill), whole) << "3 bands, round " << round << ", zoom " << zoom;
        EXPECT_EQ(picture(four, fill), whole) << "4 bands, round " << round << ", zoom " << zoom;
      }
    }
  }
}

// A block reference whose points cannot be mapped restores the last view
// mid-paint; painted in bands, the picture and the view end as they would
// painted whole.
TEST(Culling, AReferenceThatCannotBeMappedEndsAsWhenPaintedWhole) {
  Groups g{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}};
  append(g, line("0", -20, -20, 20, 20));
  append(g, Groups{{0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  // Lines on layer A come before the reference and lines on layer C after it, so there is
  // something to paint on both sides of the point where the view changes.
  for (int i = 0; i < 40; ++i) append(g, line("A", i * 25, 0, i * 25 + 10, 900, 1 + i % 7));
  // The block's line reaches 20 units from its base, and 20 * 1e308 is beyond the largest double,
  // about 1.8e308, so the scaled points overflow.
  append(g, Groups{{0, "INSERT"}, {8, "B"}, {2, "B"}, {10, "500"}, {20, "500"}, {41, "1e308"}, {42, "1e308"}});
  for (int i = 0; i < 40; ++i) append(g, line("C", 0, i * 25, 900, i * 25 + 10, 1 + i % 5));
  append(g, Groups{{0, "ENDSEC"}, {0, "EOF"}});
  auto d = DXF_Object::from_memory("r.dxf", dxf_text(g));
  ASSERT_FALSE(d->failed());
  const std::vector<TreeLine> tree = prepared_tree(*d);
  TViewState zoomed{};
  auto paintWith = [&](int bands, TViewState& ended) {
    ViewTransform view(300, 233, 33);
    view.FitVectorView(10, 10, 0, 1000, 0, 1000, true);
    // Zooming after the fit makes the current view differ from the one before it, so going back to
    // the last view can be seen.
    view.ZoomBy(2);
    // Noted before painting, for the check below that the view really changed.
    zoomed = view.ViewCurrent;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A new painter and a new view for each call, so the band count is the only difference between
    // the two runs.
    DrawingPainter(bands).paint(image, tree, view, false, 0xFFFFFF);
    ended = view.ViewCurrent;
    return image;
  };
  TViewState whole{}, banded{};
  const QImage expected = paintWith(1, whole);
  // Guards the test itself: if painting left the view alone, the comparisons below would pass
  // without meeting the case.
  EXPECT_FALSE(whole == zoomed) << "the view was restored";
  EXPECT_EQ(paintWith(3, banded), expected);
  // The view is compared as well as the picture, because painting changes it and later painting
  // would start from it.
  EXPECT_TRUE(banded == whole);
}

// A closed shape leaves the brush clear: a circle after it must not cover
// what lies under it, even when the shape itself is out of sight.
TEST(Culling, AShapeOutOfSightStillClearsTheBrush) {
  Groups g{{0, "SECTION"}, {2, "ENTITIES"}};
  append(g, line("A", 0, 100, 200, 0));
  append(g, Groups{{0, "POLYLINE"}, {8, "A"}, {66, "1"}, {70, "1"}});
  // Far outside the view used below, which shows x from 0 to 200 and y from about 17 to 150, so
  // culling skips this closed shape.
  for (auto [x, y] : {std::pair{5000, 5000}, {5100, 5000}, {5100, 5100}}) append(g, vertex("A", x, y));
  append(g, Groups{{0, "SEQEND"}, {0, "CIRCLE"}, {8, "A"}, {10, "100"}, {20, "50"}, {40, "30"}});
  append(g, Groups{{0, "ENDSEC"}, {0, "EOF"}});
  auto d = DXF_Object::from_memory("r.dxf", dxf_text(g));
  ASSERT_FALSE(d->failed());
  const View v{1.5, 0, 150};
  const QImage whole = paint(*d, v, false, false);
  // The line from (0, 100) to (200, 0) passes through the circle's centre (100, 50), which maps to
  // pixel (150, 150). A filled circle would have covered it there.
  EXPECT_EQ(whole.pixel(int(100 * 1.5), int(100 * 1.5)), QColor(Qt::black).rgb()) << "the line shows inside the circle";
  // If skipping the shape also skipped its effect on the brush, only the culled picture would lose
  // the line.
  EXPECT_EQ(paint(*d, v, true, false), whole);
}

// Block references on a tight grid: whatever the box of a reference gets
// wrong (base point, scale, turn, nesting) shows along the picture's edges.
TEST(Culling, BlockReferencesAtThePictureEdges) {
  Groups g{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}};
  append(g, line("0", -20, -20, 20, 20));
  // C has a base point away from the origin and holds B at unequal scales, so a box that ignores
  // either comes out in the wrong place or size.
  append(g, Groups{{0, "ENDBLK"}, {0, "BLOCK"}, {8, "0"}, {2, "C"}, {10, "30"}, {20, "-12"}});
  append(g, line("0", 25, -10, 60, 10));
  append(g, Groups{{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "40"}, {20, "0"}, {41, "0.5"}, {42, "2"}});
  append(g, Groups{{0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  // Steps of 9 and 11 give 45 columns and 37 rows, 1665 references in all, with the turn changing
  // from one to the next.
  for (int x = -100; x <= 300; x += 9) {
    for (int y = -100; y <= 300; y += 11) {
      // In C++ the remainder of a negative number is not positive, so (x + y) % 7 runs from -6 to
      // 6 and the added 8 keeps the colour between 2 and 14. The turn may be negative: x = y =
      // -100 gives -800 % 360 = -80.
      append(g, Groups{{0, "INSERT"}, {8, "A"}, {62, std::to_string(1 + (x + y) % 7 + 7)}, {2, "C"},
                       {10, std::to_string(x)}, {20, std::to_string(y)}, {41, "1.5"}, {42, "0.7"},
                       {50, std::to_string((x * 7 + y) % 360)}});
    }
  }
  append(g, Groups{{0, "ENDSEC"}, {0, "EOF"}});
  auto d = DXF_Object::from_memory("r.dxf", dxf_text(g));
  ASSERT_FALSE(d->failed());
  // Each window lies within the spread of the grid, so references cross all four edges of the
  // picture. The first shows x from 40 to 190 and y from 60 to 160.
  for (const View& v : {View{2, 40, 160}, View{1, 0, 250}, View{4, 90, 120}}) {
    EXPECT_EQ(paint(*d, v, true, false), paint(*d, v, false, false)) << v.scale;
  }
}

}  // namespace
}  // namespace orvanta::dxf
