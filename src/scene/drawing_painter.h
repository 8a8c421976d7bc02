// Paints a drawing's entities into the map picture. The picture is cut into
// horizontal bands painted side by side, one per core. Each band is painted
// as the whole picture would be, leaving out only the entities that cannot
// reach its rows, and then its rows are kept: the picture is the same as
// painting it whole.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "view/view_transform.h"
#include "dxf/dxf_object.h"
#include "platform/qpainter_canvas.h"

namespace orvanta {

// A thread that runs one task at a time, handed over by start(). Always the
// same thread, so what it keeps per thread (fonts, text layouts) stays its
// own.
class BandWorker {
 public:
  BandWorker();
  ~BandWorker();
  BandWorker(const BandWorker&) = delete;
  BandWorker& operator=(const BandWorker&) = delete;
  // The previous task must have finished.
  void start(std::function<void()> task);

 private:
  std::binary_semaphore ready_{0};
  std::function<void()> task_;
  bool stop_ = false;
  std::thread thread_;  // last: runs once everything else is built
};

class DrawingPainter {
 public:
  // `threads`: how many bands at most (up to 4); 0 takes one per core.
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
  // Where the bands start, the picture's height at the end.
  std::vector<int> bandTops(int bands, int height);
  void rebalance(const std::vector<int>& tops, const std::vector<double>& seconds);

  int bands_;
  // Each band's share of the rows, moved after every picture towards equal
  // times: the parts of a map are seldom equally full.
  std::vector<double> shares_;
  // Band b > 0 runs on workers_[b - 1]; band 0 (and a picture painted
  // whole) on the caller's thread. texts_[b] serves band b.
  std::vector<std::unique_ptr<BandWorker>> workers_;
  std::vector<TextCache> texts_;
  // Bands cost a hand-over and rows painted twice; a picture that took
  // little time is painted whole next time, and the other way round.
  bool split_ = true;
  // Where the bands after the first are painted, picture-sized: a line
  // clipped at a band's edge would not step through the same pixels as on
  // the whole picture.
  std::vector<QImage> scratch_;
};

}  // namespace orvanta
