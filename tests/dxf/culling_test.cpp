// Leaving out what lies outside the picture must not change the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <random>

#include "dxf/dxf_object.h"
#include "dxf_text.h"
#include "platform/qpainter_canvas.h"

namespace orvanta::dxf {
namespace {

using namespace testing;

std::string random_drawing() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> at(0, 1000);
  std::uniform_real_distribution<double> step(-80, 80);
  Groups g;
  append(g, Groups{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}});
  append(g, line("0", -20, -20, 20, 20));
  append(g, Groups{{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "15"}, {0, "ENDBLK"}, {0, "ENDSEC"}});
  append(g, Groups{{0, "SECTION"}, {2, "ENTITIES"}});
  for (int i = 0; i < 600; ++i) {
    const double x = at(rng), y = at(rng);
    const std::string colour = std::to_string(1 + i % 9);
    switch (i % 8) {
      case 0: append(g, line("A", x, y, x + step(rng), y + step(rng), 1 + i % 9)); break;
      case 1:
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
        append(g, Groups{{0, "TEXT"}, {8, "A"}, {62, colour}, {10, std::to_string(x)}, {20, std::to_string(y)},
                         {40, "12"}, {1, "Calle Mayor " + std::to_string(i)}, {72, std::to_string(i % 5)},
                         {11, std::to_string(x)}, {21, std::to_string(y)}});
        break;
      case 5:
        append(g, Groups{{0, "SOLID"}, {8, "A"}, {62, colour}, {10, std::to_string(x)}, {20, std::to_string(y)},
                         {11, std::to_string(x + 25)}, {21, std::to_string(y)}, {12, std::to_string(x)},
                         {22, std::to_string(y + 25)}, {13, std::to_string(x + 25)}, {23, std::to_string(y + 25)}});
        break;
      case 6: append(g, Groups{{0, "POINT"}, {8, "A"}, {10, std::to_string(x)}, {20, std::to_string(y)}}); break;
      case 7: append(g, Groups{{0, "INSERT"}, {8, "A"}, {2, "B"}, {10, std::to_string(x)}, {20, std::to_string(y)}, {50, "30"}}); break;
    }
  }
  append(g, Groups{{0, "ENDSEC"}, {0, "EOF"}});
  return dxf_text(g);
}

struct View {
  double scale, left, top;
};

ScreenPoint to_screen(void* user, const Coord3& p, const Matrix44* m) {
  const auto& v = *static_cast<const View*>(user);
  const Coord3 w = m ? apply_transform(*m, p) : p;
  return ScreenPoint{static_cast<int32_t>(std::lround((w.x - v.left) * v.scale)),
                     static_cast<int32_t>(std::lround((v.top - w.y) * v.scale))};
}

QImage paint(const DXF_Object& d, View view, bool cull, bool fill) {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainterCanvas canvas(image);
  // A few pixels of margin for marks and line ends.
  const double margin = 4 / view.scale;
  const WorldBox box{view.left - margin, view.top - 200 / view.scale - margin,
                     view.left + 300 / view.scale + margin, view.top + margin};
  PaintContext ctx{&canvas, to_screen, &view, fill, cull ? &box : nullptr};
  std::vector<TreeLine> tree;
  d.fill_tree(tree);
  for (const TreeLine& line : tree) {
    if (line.list) line.list->paint_all(1, ctx, nullptr);
  }
  return image;
}

TEST(Culling, ThePictureIsTheSame) {
  const std::string text = random_drawing();
  auto d = DXF_Object::from_memory("r.dxf", text);
  ASSERT_FALSE(d->failed());
  const View views[] = {{0.3, -10, 1010}, {1, 100, 700}, {2.5, 400, 500}, {7, 520, 480}, {0.05, -3000, 3000}};
  for (bool fill : {false, true}) {
    for (const View& v : views) {
      EXPECT_EQ(paint(*d, v, true, fill), paint(*d, v, false, fill)) << v.scale << " fill " << fill;
    }
  }
}

}  // namespace
}  // namespace orvanta::dxf
