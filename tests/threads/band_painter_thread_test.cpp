// A drawing painted in bands on several threads gives the picture painted
// whole, over and over, whatever the view.
#include "scene/drawing_painter.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta {
namespace {

// Each row holds 400 lines of length 30 whose starts are one unit apart, so neighbours overlap in
// different colours and a wrong drawing order would show. For 8000 lines, y runs from 0 to 190 and
// x ends at 429, inside the extents given to FitDrawing.
std::string drawingOf(int lines) {
  std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (int i = 0; i < lines; ++i) {
    const std::string x = std::to_string(i % 400), y = std::to_string(i / 400 * 10);
    text += "0\r\nLINE\r\n8\r\nROADS\r\n62\r\n" + std::to_string(1 + i % 6) + "\r\n10\r\n" + x + "\r\n20\r\n" + y +
            "\r\n11\r\n" + std::to_string(i % 400 + 30) + "\r\n21\r\n" + y + "\r\n";
    if (i % 50 == 0)
      text += "0\r\nTEXT\r\n8\r\nNAMES\r\n10\r\n" + x + "\r\n20\r\n" + y + "\r\n40\r\n8\r\n1\r\nStreet " +
              std::to_string(i) + "\r\n";
  }
  return text + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

TEST(BandPainter, BandsOnManyThreadsPaintThePictureWhole) {
  auto drawing = dxf::DXF_Object::from_memory("bands.dxf", drawingOf(8000));
  ASSERT_FALSE(drawing->failed());
  drawing->purge_empty();
  std::vector<dxf::TreeLine> tree;
  drawing->fill_tree(tree);
  for (const dxf::TreeLine& line : tree)
    if (line.list) line.list->prepare(-1);

  ViewTransform view(640, 480, 34);
  view.FitDrawing({0, 0, 0}, {430, 200, 0});
  QImage whole(640, 446, QImage::Format_RGB32), banded(640, 446, QImage::Format_RGB32);
  DrawingPainter one(1), four(4);
  for (int frame = 0; frame < 6; ++frame) {
    // A new QImage has uninitialised pixels and later holds the last frame, so both images must
    // start from the same white for the comparison to mean anything.
    whole.fill(Qt::white);
    banded.fill(Qt::white);
    one.paint(whole, tree, view, true, 0xFFFFFF);
    four.paint(banded, tree, view, true, 0xFFFFFF);
    ASSERT_EQ(whole, banded) << "frame " << frame;
    // The last frame is painted at 1.1 to the fifth, about 1.6 times the first scale.
    view.ZoomBy(1.1);
  }
}

}  // namespace
}  // namespace orvanta
