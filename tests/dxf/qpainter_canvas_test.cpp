#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <vector>

#include "platform/qpainter_canvas.h"

namespace orvanta {
namespace {

QImage white(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

bool is(const QImage& image, int x, int y, QRgb rgb) { return (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF); }

int count_not_white(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) n += !is(image, x, y, 0xFFFFFF);
  }
  return n;
}

TEST(QPainterCanvas, LinesLeaveOutTheirEndPixelInBgrColour) {
  QImage image = white(20, 20);
  {
    QPainterCanvas c(image);
    c.set_pen_colour(0x0000FF);  // red in 0x00BBGGRR
    c.move_to(2, 5);
    c.line_to(10, 5);
  }
  EXPECT_TRUE(is(image, 2, 5, qRgb(255, 0, 0)));
  EXPECT_TRUE(is(image, 9, 5, qRgb(255, 0, 0)));
  EXPECT_TRUE(is(image, 10, 5, qRgb(255, 255, 255)));
}

// Shapes whose points all fall on one pixel are not handed to Qt; the
// picture must be what Qt would have drawn for them.
TEST(QPainterCanvas, ShapesOnOnePixelLookAsQtDrawsThem) {
  for (int width : {1, 3}) {
    for (int count : {1, 2, 4}) {
      for (bool polygon : {false, true}) {
        for (bool filled : {false, true}) {
          std::vector<ScreenPoint> points(static_cast<size_t>(count), ScreenPoint{7, 8});
          QImage ours = white(16, 16), qts = white(16, 16);
          {
            QPainterCanvas c(ours);
            c.set_pen_colour(0x0000FF);
            c.set_pen_width(width);
            c.set_brush_colour(0xFF0000);
            c.set_brush_style(filled ? Canvas::BrushStyle::solid : Canvas::BrushStyle::clear);
            if (polygon)
              c.polygon(points.data(), count);
            else
              c.polyline(points.data(), count);
          }
          {
            QPainter p(&qts);
            QPen pen(QColor(255, 0, 0));
            pen.setWidth(width == 1 ? 0 : width);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(filled ? QBrush(QColor(0, 0, 255)) : QBrush(Qt::NoBrush));
            std::vector<QPoint> q(static_cast<size_t>(count), QPoint(7, 8));
            if (polygon)
              p.drawPolygon(q.data(), count, Qt::OddEvenFill);
            else
              p.drawPolyline(q.data(), count);
          }
          EXPECT_EQ(ours, qts) << "width " << width << ", " << count << " points, polygon " << polygon
                               << ", filled " << filled;
        }
      }
    }
  }
}

// Lines and polygons of a few pixels are set from the pixels Qt drew for
// the same shape elsewhere: thousands of them (open, closed, filled in the
// pen's colour or another), overlapping in several colours, some crossing
// the image's edge, must give Qt's own picture.
// Small shapes and short lines are set from pixels learnt once: among
// shapes of every kind, the picture is the one Qt draws one by one.
TEST(QPainterCanvas, SmallShapesAndLinesLookAsQtDrawsThem) {
  std::mt19937 rng(11);
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage ours(48, 40, format), qts(48, 40, format);
    ours.fill(Qt::white);
    qts.fill(Qt::white);
    {
      QPainterCanvas c(ours);
      QPainter p(&qts);
      for (int shape = 0; shape < 6000; ++shape) {
        const int count = 2 + static_cast<int>(rng() % 8);
        const int span = 2 + static_cast<int>(rng() % 4);  // up to a box past the small ones
        const int x0 = static_cast<int>(rng() % 52) - 2, y0 = static_cast<int>(rng() % 44) - 2;
        std::vector<ScreenPoint> points;
        std::vector<QPoint> q;
        for (int i = 0; i < count; ++i) {
          points.push_back({x0 + static_cast<int>(rng() % span), y0 + static_cast<int>(rng() % span)});
          q.emplace_back(points.back().x, points.back().y);
        }
        const uint32_t colour = 0x10101 * (shape % 7) * 30;
        const uint32_t fill = shape % 5 == 0 ? 0xFF0000 : colour;
        const int kind = static_cast<int>(rng() % 5);  // polyline, outline, filled, filled, line
        const bool closed = kind == 1 || kind == 2 || kind == 3;
        const bool filled = kind == 2 || kind == 3;
        auto qt_colour = [](uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, bgr >> 16); };
        c.set_pen_colour(colour);
        c.set_brush_colour(fill);
        c.set_brush_style(filled ? Canvas::BrushStyle::solid : Canvas::BrushStyle::clear);
        QPen pen(qt_colour(colour));
        pen.setWidth(0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(filled ? QBrush(qt_colour(fill)) : QBrush(Qt::NoBrush));
        if (kind == 4) {
          c.move_to(points[0].x, points[0].y);
          c.line_to(points[1].x, points[1].y);
          p.drawLine(q[0], q[1]);
        } else if (closed) {
          c.polygon(points.data(), count);
          p.drawPolygon(q.data(), count, Qt::OddEvenFill);
        } else {
          c.polyline(points.data(), count);
          p.drawPolyline(q.data(), count);
        }
      }
    }
    EXPECT_EQ(ours, qts) << "format " << format;
  }
  // Lines in one pen, each as Qt draws it alone: Qt's own drawLines, given
  // them together, sets a pixel here that none of them sets alone.
  {
    const QLine lines[] = {{30, 20, 37, 48}, {14, 63, 21, 49}, {54, 55, 28, 52}, {18, 41, 0, 0},
                           {56, 37, 63, 52}, {61, 37, 7, 56},  {1, 49, 33, 46}};
    QImage ours = white(64, 64), qts = white(64, 64);
    {
      QPainterCanvas c(ours);
      QPainter p(&qts);
      QPen pen(Qt::black);
      pen.setWidth(0);
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      for (const QLine& l : lines) {
        c.move_to(l.x1(), l.y1());
        c.line_to(l.x2(), l.y2());
        p.drawLine(l);
      }
    }
    EXPECT_EQ(ours, qts);
  }
  // A line in one colour, then small shapes over it in another.
  QImage image = white(20, 20);
  {
    QPainterCanvas c(image);
    c.move_to(0, 5);
    c.line_to(12, 5);
    c.set_pen_colour(0x0000FF);
    const ScreenPoint square[] = {{2, 4}, {4, 4}, {4, 6}, {2, 6}};
    c.set_brush_colour(0x0000FF);
    c.polygon(square, 4);
    const ScreenPoint tick[] = {{8, 4}, {8, 6}};
    c.polyline(tick, 2);
  }
  EXPECT_TRUE(is(image, 3, 5, qRgb(255, 0, 0)));
  EXPECT_TRUE(is(image, 8, 5, qRgb(255, 0, 0)));
  EXPECT_TRUE(is(image, 10, 5, qRgb(0, 0, 0)));
}

TEST(QPainterCanvas, XorTwiceRestoresAndPixelsIgnoreIt) {
  QImage image = white(20, 20);
  const QImage before = image;
  {
    QPainterCanvas c(image);
    c.set_pen_mode(Canvas::PenMode::xor_);
    c.set_pen_colour(0xFFFFFF);
    for (int i = 0; i < 2; ++i) {
      c.move_to(0, 0);
      c.line_to(19, 19);
    }
  }
  EXPECT_EQ(image, before);
  {
    QPainterCanvas c(image);
    c.set_pen_mode(Canvas::PenMode::xor_);
    c.set_pen_colour(0xFFFFFF);
    c.move_to(0, 0);
    c.line_to(5, 0);
    c.pixel(3, 3, 0x00FF00);
  }
  EXPECT_TRUE(is(image, 1, 0, qRgb(0, 0, 0)));  // white xor white
  EXPECT_TRUE(is(image, 3, 3, qRgb(0, 255, 0)));
}

TEST(QPainterCanvas, PolygonFillsWithSolidBrushOnly) {
  QImage image = white(40, 20);
  {
    QPainterCanvas c(image);
    c.set_pen_colour(0x000000);
    c.set_brush_colour(0xFF0000);  // blue
    c.set_brush_style(Canvas::BrushStyle::solid);
    const ScreenPoint square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    c.polygon(square, 4);
    c.set_brush_style(Canvas::BrushStyle::clear);
    const ScreenPoint other[] = {{22, 2}, {32, 2}, {32, 12}, {22, 12}};
    c.polygon(other, 4);
  }
  EXPECT_TRUE(is(image, 7, 7, qRgb(0, 0, 255)));
  EXPECT_TRUE(is(image, 27, 7, qRgb(255, 255, 255)));
  EXPECT_TRUE(is(image, 22, 7, qRgb(0, 0, 0)));
}

TEST(QPainterCanvas, ArcRunsCounterClockwiseFromRayToRay) {
  QImage image = white(41, 41);
  {
    QPainterCanvas c(image);
    // From the ray to the right to the ray upwards: the top-right quarter.
    c.arc(0, 0, 41, 41, 40, 20, 20, 0);
  }
  EXPECT_GT(count_not_white(image, QRect(21, 0, 20, 19)), 10);
  EXPECT_EQ(count_not_white(image, QRect(0, 22, 41, 19)), 0);
  EXPECT_EQ(count_not_white(image, QRect(0, 0, 18, 19)), 0);
}

TEST(QPainterCanvas, TextSitsOnItsBaseLineByAlignment) {
  QImage image = white(200, 60);
  {
    QPainterCanvas c(image);
    c.set_font_height(20);
    c.set_font_colour(0x000000);
    c.set_text_align(Canvas::TextAlign::right);
    c.text_out(100, 40, "Main St");
  }
  EXPECT_GT(count_not_white(image, QRect(40, 20, 60, 21)), 20);  // left of the point, above the base line
  EXPECT_EQ(count_not_white(image, QRect(102, 0, 98, 60)), 0);
}

}  // namespace
}  // namespace orvanta
