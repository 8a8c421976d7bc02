// Where the scene puts an object's picture: centred on its projected
// position, hidden when it would cross the left or top edge of the map
// picture, and nowhere when its position has no point there.
#include "scene/object_painter.h"

#include <QPixmap>
#include <gtest/gtest.h>

#include <limits>

namespace orvanta {
namespace {

// A drawing's view in which a world unit is a pixel and screen y is
// 10000 minus world y.
struct PixelView {
  ViewTransform view{20000, 20000, 34};
  Projection projection{MapKind::Vector, view};
  PixelView() {
    view.ViewCurrent.XMin = 0;
    view.ViewCurrent.YMax = 10000;
    view.ViewCurrent.ScaleX = view.ViewCurrent.ScaleY = 1;
  }
};

ObjectView at(double sx, double sy) {
  ObjectView o;
  o.x = sx;
  o.y = 10000 - sy;
  o.shown = true;
  return o;
}

TEST(ObjectPainter, PicturesAreCentredAndHiddenAtTheLeftAndTopEdges) {
  PixelView v;
  const QPixmap car(34, 30);
  struct Case {
    double x, y;
    std::optional<QRect> rect;
  } cases[] = {
      {100, 200, QRect(83, 185, 34, 30)}, {5, 200, std::nullopt},  {17, 15, QRect(0, 0, 34, 30)},
      {16, 15, std::nullopt},             {17, 14, std::nullopt}, {9000, 9000, QRect(8983, 8985, 34, 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(ObjectPainter::PictureRect(at(c.x, c.y), car, v.projection), c.rect) << c.x << "," << c.y;
  // Halves round to even: 17 wide gives 8, 23 high gives 12.
  EXPECT_EQ(ObjectPainter::PictureRect(at(100, 100), QPixmap(17, 23), v.projection), QRect(92, 88, 17, 23));
}

TEST(ObjectPainter, NoPictureWhereTheObjectIsNotShownOrHasNoPoint) {
  PixelView v;
  const QPixmap car(34, 30);
  ObjectView hidden = at(100, 200);
  hidden.shown = false;
  EXPECT_EQ(ObjectPainter::PictureRect(hidden, car, v.projection), std::nullopt);
  EXPECT_EQ(ObjectPainter::PictureRect(at(100, 200), QPixmap(), v.projection), std::nullopt) << "no picture";
  ObjectView far = at(100, 200);
  far.x = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ObjectPainter::PictureRect(far, car, v.projection), std::nullopt) << "no point for it";
  EXPECT_EQ(ObjectPainter::PictureRect(at(100, 200), car, Projection()), std::nullopt) << "no map";
}

TEST(ObjectPainter, LabelsAndHints) {
  ObjectView o;
  o.type = 101;
  o.id = 7;
  EXPECT_EQ(ObjectPainter::LabelText(o), "101 7");
  EXPECT_EQ(ObjectPainter::Hint(o), "TYPE 101  ID 7");
  o.description.assign("bus\r\nseven");
  EXPECT_EQ(ObjectPainter::LabelText(o), "bus  seven");
  EXPECT_EQ(ObjectPainter::Hint(o), "TYPE 101  ID 7\rbus\r\nseven");
}

}  // namespace
}  // namespace orvanta
