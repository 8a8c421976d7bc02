// Paints a drawing's entities into the map picture. The picture is cut into
// horizontal bands painted side by side, one per core. Each band is painted
// as the whole picture would be, leaving out only the entities that cannot
// reach its rows, and then its rows are kept: the picture is the same as
// painting it whole.
#pragma once

#include <QImage>
#include <QThreadPool>
#include <cstdint>
#include <memory>
#include <vector>

#include "control/view_transform.h"
#include "dxf/dxf_object.h"

namespace orvanta {

class DrawingPainter {
 public:
  // `threads`: how many bands at most; 0 takes one per core.
  explicit DrawingPainter(int threads = 0);
  ~DrawingPainter();
  DrawingPainter(const DrawingPainter&) = delete;
  DrawingPainter& operator=(const DrawingPainter&) = delete;

  // Paints the prepared tree over the picture, which holds the background,
  // as the view maps it. When a block reference carries a point out of the
  // view's range the view is restored to the last one mid-paint, as it
  // always was; such a picture is painted again whole, on this thread, so
  // that happens in the same order.
  void paint(QImage& picture, const std::vector<dxf::TreeLine>& tree, ViewTransform& view, bool fillClosed,
             uint32_t background);

 private:
  int bands_;
  // Kept alive between pictures: each of its threads keeps its own font
  // caches warm.
  std::unique_ptr<QThreadPool> pool_;
  // Where the bands after the first are painted, picture-sized: a line
  // clipped at a band's edge would not step through the same pixels as on
  // the whole picture.
  std::vector<QImage> scratch_;
};

}  // namespace orvanta
