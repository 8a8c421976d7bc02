#include "scene/drawing_painter.h"

#include <QPainter>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <latch>

#include "platform/qpainter_canvas.h"
#include "platform/qt_colour.h"

namespace orvanta {

namespace {

// Bands lower than this are not worth a thread of their own.
constexpr int min_band_height = 32;

// Every band repeats some work for the whole drawing (its texts and block
// references judge themselves), so more bands than this gain little.
constexpr int max_bands = 4;

// Pictures that took longer than this whole are split next time; split
// ones that took less than half as long are painted whole next time.
constexpr auto split_above = std::chrono::milliseconds(12);

// Pixels around a band within which an entity may still touch it: marks
// and line ends reach a little past their defining points.
constexpr int cull_margin = 8;

struct Mapping {
  ViewTransform* view;
  // Set when a point carried by a block reference does not map (or a band
  // failed); only the whole-picture painting restores the view then.
  std::atomic<bool>* failed;
};

dxf::ScreenPoint MapPoint(void* user, const dxf::Coord3& p, const dxf::Matrix44* m) {
  auto* mapping = static_cast<Mapping*>(user);
  const dxf::Coord3 w = m ? dxf::apply_transform(*m, p) : p;
  int32_t sx = 0, sy = 0;
  if (!mapping->view->VectorToScreen(w.x, w.y, sx, sy) && m) {
    if (mapping->failed)
      mapping->failed->store(true, std::memory_order_relaxed);
    else
      mapping->view->RestoreLastView();
  }
  return {sx, sy};
}

// Paints every entity that can reach rows [top, bottom) of the image.
void PaintRows(QImage& image, int top, int bottom, const std::vector<dxf::TreeLine>& tree, Mapping& mapping,
               bool fillClosed, uint32_t background, TextCache& texts) {
  QPainterCanvas canvas(image, &texts);
  dxf::PaintContext ctx;
  ctx.canvas = &canvas;
  ctx.mapper = &MapPoint;
  ctx.user_data = &mapping;
  ctx.fill_closed = fillClosed;
  ctx.foreground = dxf::contrasting_colour(background);
  dxf::WorldBox box{};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const ViewTransform& view = *mapping.view;
  if (view.ScreenToVector(-cull_margin, bottom + cull_margin, x0, y0) &&
      view.ScreenToVector(image.width() + cull_margin, top - cull_margin, x1, y1)) {
    box = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    ctx.visible = &box;
  }
  dxf::BlockBudget blocks;
  ctx.block_budget = &blocks;
  for (const dxf::TreeLine& line : tree)
    if (line.list) line.list->paint_prepared(ctx, nullptr);
}

void CopyRows(const QImage& from, QImage& to, int top, int bottom) {
  const size_t bytes = static_cast<size_t>(to.bytesPerLine());
  for (int y = top; y < bottom; ++y) std::memcpy(to.scanLine(y), from.constScanLine(y), bytes);
}

}  // namespace

BandWorker::BandWorker()
    : thread_([this] {
        for (;;) {
          ready_.acquire();
          if (stop_) return;
          task_();
        }
      }) {}

BandWorker::~BandWorker() {
  stop_ = true;
  ready_.release();
  thread_.join();
}

void BandWorker::start(std::function<void()> task) {
  task_ = std::move(task);
  ready_.release();
}

DrawingPainter::DrawingPainter(int threads)
    : bands_(std::clamp(threads > 0 ? threads : QThread::idealThreadCount(), 1, max_bands)), texts_(bands_) {
  for (int b = 1; b < bands_; ++b) workers_.push_back(std::make_unique<BandWorker>());
}

DrawingPainter::~DrawingPainter() = default;

void DrawingPainter::paint(QImage& picture, const std::vector<dxf::TreeLine>& tree, ViewTransform& view,
                           bool fillClosed, uint32_t background) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const int bands = split_ ? std::min(bands_, picture.height() / min_band_height) : 1;
  if (bands > 1) {
    std::atomic<bool> failed{false};
    Mapping mapping{&view, &failed};
    const std::vector<int> tops = bandTops(bands, picture.height());
    auto top = [&](int b) { return tops[static_cast<size_t>(b)]; };
    std::vector<double> seconds(static_cast<size_t>(bands));
    auto timed = [&](int b, auto&& work) {
      const auto begun = Clock::now();
      work();
      seconds[static_cast<size_t>(b)] = std::chrono::duration<double>(Clock::now() - begun).count();
    };
    scratch_.resize(static_cast<size_t>(bands - 1));
    for (QImage& image : scratch_)
      if (image.size() != picture.size() || image.format() != picture.format())
        image = QImage(picture.size(), picture.format());
    std::latch done(bands - 1);
    for (int b = 1; b < bands; ++b) {
      workers_[static_cast<size_t>(b - 1)]->start([&, b] {
        try {
          timed(b, [&] {
            QImage& image = scratch_[static_cast<size_t>(b - 1)];
            QPainter(&image).fillRect(0, top(b), image.width(), top(b + 1) - top(b), toQColor(background));
            PaintRows(image, top(b), top(b + 1), tree, mapping, fillClosed, background, texts_[static_cast<size_t>(b)]);
          });
        } catch (...) {
          failed = true;  // painted again whole below, where it may throw
        }
        done.count_down();
      });
    }
    // The first band is painted on the picture itself; what it draws below
    // its rows is overwritten by the other bands.
    try {
      timed(0, [&] { PaintRows(picture, 0, top(1), tree, mapping, fillClosed, background, texts_[0]); });
    } catch (...) {
      done.wait();  // the other bands use what unwinding would take away
      throw;
    }
    done.wait();
    if (!failed.load()) {
      for (int b = 1; b < bands; ++b) CopyRows(scratch_[static_cast<size_t>(b - 1)], picture, top(b), top(b + 1));
      rebalance(tops, seconds);
      split_ = Clock::now() - start > split_above / 2;
      return;
    }
    picture.fill(toQColor(background));
  }
  Mapping mapping{&view, nullptr};
  PaintRows(picture, 0, picture.height(), tree, mapping, fillClosed, background, texts_[0]);
  split_ = Clock::now() - start > split_above;
}

std::vector<int> DrawingPainter::bandTops(int bands, int height) {
  if (shares_.size() != static_cast<size_t>(bands)) shares_.assign(static_cast<size_t>(bands), 1.0 / bands);
  std::vector<int> tops(static_cast<size_t>(bands) + 1, 0);
  double sum = 0;
  for (int b = 1; b < bands; ++b) {
    sum += shares_[static_cast<size_t>(b - 1)];
    // At least one row each.
    tops[static_cast<size_t>(b)] =
        std::clamp(static_cast<int>(std::lround(sum * height)), tops[static_cast<size_t>(b - 1)] + 1, height - (bands - b));
  }
  tops[static_cast<size_t>(bands)] = height;
  return tops;
}

void DrawingPainter::rebalance(const std::vector<int>& tops, const std::vector<double>& seconds) {
  // Rows a second in each band; the next shares go halfway towards shares
  // that would take the same time, and no band shrinks to nothing.
  const size_t bands = seconds.size();
  std::vector<double> speed(bands);
  double total = 0;
  for (size_t b = 0; b < bands; ++b) {
    speed[b] = (tops[b + 1] - tops[b]) / std::max(seconds[b], 1e-6);
    total += speed[b];
  }
  double sum = 0;
  for (size_t b = 0; b < bands; ++b) {
    shares_[b] = std::max(0.5 * shares_[b] + 0.5 * speed[b] / total, 0.2 / static_cast<double>(bands));
    sum += shares_[b];
  }
  for (double& share : shares_) share /= sum;
}

}  // namespace orvanta
