/*
 * Keeps a bounded queue of text lines and paints them one per row. AddLine only stores the line
 * and starts a timer, so lines arriving within one 16 ms interval share a single Sync, which
 * updates the scroll bars and repaints. Lines carry running numbers that survive the dropping of
 * older ones: first_ is the number of the oldest kept line, and the selection is held in these
 * numbers. Scroll positions and loop indexes count from the front of lines_ instead, so first_ is
 * added or subtracted between the two.
 */
#include "windows/line_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace orvanta {

// A limit of zero or less is raised to 1, so the newest line is always kept.
LineMemo::LineMemo(int maxLines, QWidget* parent)
    : QAbstractScrollArea(parent), maxLines_(std::max(1, maxLines)), syncTimer_(new QTimer(this)) {
  syncTimer_->setObjectName("frame");
  syncTimer_->setSingleShot(true);
  syncTimer_->setInterval(16);
  connect(syncTimer_, &QTimer::timeout, this, &LineMemo::Sync);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    // Rows scrolled into view may be wider than those measured so far.
    MeasureView();
    viewport()->update();
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  viewport()->setCursor(Qt::IBeamCursor);
}

void LineMemo::AddLine(const QString& line) {
  lines_.push_back(line);
  if (lines_.size() > static_cast<std::size_t>(maxLines_)) {
    lines_.pop_front();
    // With room for 3 lines, the fourth drops number 0 and first_ becomes 1; the kept lines are
    // still numbers 1 to 3.
    ++first_;
  }
  // Not restarted while running: lines coming faster than the interval would otherwise keep
  // putting Sync off.
  if (!syncTimer_->isActive()) syncTimer_->start();
}

void LineMemo::Clear() {
  // Numbering goes on instead of restarting, so first_ never falls below droppedAtSync_.
  first_ += static_cast<std::int64_t>(lines_.size());
  lines_.clear();
  anchor_ = cursor_ = -1;
  widest_ = 0;
  Sync();
}

int LineMemo::RowsInView() const { return std::max(1, viewport()->height() / fontMetrics().lineSpacing()); }

void LineMemo::Sync() {
  syncTimer_->stop();
  QScrollBar* bar = verticalScrollBar();
  // Read before setRange moves the maximum; afterwards a view at the old end would no longer count
  // as following.
  const bool following = bar->value() >= bar->maximum();
  // Lines dropped from the top move the ones in view up by as many rows.
  const int dropped = static_cast<int>(std::min<std::int64_t>(first_ - droppedAtSync_, maxLines_));
  droppedAtSync_ = first_;
  // Also worked out before setRange, which may clamp the value. At row 40 with 5 lines dropped,
  // row 35 holds the same text; a negative result means that line is gone, and the view goes to
  // the top.
  const int kept = bar->value() - dropped;
  bar->setRange(0, std::max(0, LineCount() - RowsInView()));
  bar->setPageStep(RowsInView());
  bar->setValue(following ? bar->maximum() : std::max(0, kept));
  MeasureView();
  viewport()->update();
}

// widest_ grows until Clear resets it, so the horizontal range does not shrink while scrolling
// past short lines. The extra row covers one partly visible at the bottom.
void LineMemo::MeasureView() {
  const QFontMetrics metrics = fontMetrics();
  const int top = verticalScrollBar()->value();
  const int end = std::min(LineCount(), top + RowsInView() + 1);
  for (int i = top; i < end; ++i)
    widest_ = std::max(widest_, metrics.horizontalAdvance(lines_[static_cast<std::size_t>(i)]) + 2 * kMargin);
  QScrollBar* bar = horizontalScrollBar();
  bar->setRange(0, std::max(0, widest_ - viewport()->width()));
  bar->setPageStep(viewport()->width());
}

void LineMemo::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Sync();
}

void LineMemo::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QFontMetrics metrics = fontMetrics();
  const int height = metrics.lineSpacing();
  const int top = verticalScrollBar()->value();
  const int x = kMargin - horizontalScrollBar()->value();
  const int end = std::min(LineCount(), top + RowsInView() + 1);
  for (int i = top; i < end; ++i) {
    const int y = (i - top) * height;
    const bool selected = Selected(first_ + i);
    if (selected) painter.fillRect(0, y, viewport()->width(), height, palette().highlight());
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(x, y + metrics.ascent(), lines_[static_cast<std::size_t>(i)]);
  }
}

// With the bar at 10, a spacing of 16 and y = 50, the row is 3 and the result first_ + 13. Points
// above the view give its top row, points below the text the last line. With no lines this would
// be first_ - 1, so callers test for that first.
std::int64_t LineMemo::LineAt(int y) const {
  const int row = std::max(0, y) / fontMetrics().lineSpacing();
  return first_ + std::min(verticalScrollBar()->value() + row, LineCount() - 1);
}

bool LineMemo::Selected(std::int64_t number) const {
  return anchor_ >= 0 && number >= std::min(anchor_, cursor_) && number <= std::max(anchor_, cursor_);
}

// Selected lines already dropped are left out: with first_ at 10, a selection of 7 to 12 gives
// indexes 0 to 2. If all are gone, `to` is negative and the text is empty.
QString LineMemo::SelectedText() const {
  if (anchor_ < 0) return {};
  const std::int64_t from = std::max(std::min(anchor_, cursor_) - first_, std::int64_t{0});
  const std::int64_t to = std::min(std::max(anchor_, cursor_) - first_, std::int64_t{LineCount()} - 1);
  QStringList picked;
  for (std::int64_t i = from; i <= to; ++i) picked << lines_[static_cast<std::size_t>(i)];
  return picked.join('\n');
}

void LineMemo::SelectAll() {
  if (lines_.empty()) return;
  anchor_ = first_;
  cursor_ = first_ + LineCount() - 1;
  viewport()->update();
}

void LineMemo::CopySelection() const {
  const QString text = SelectedText();
  // An empty result leaves the clipboard's present content alone.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void LineMemo::mousePressEvent(QMouseEvent* event) {
  if (lines_.empty() || event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  cursor_ = LineAt(event->position().toPoint().y());
  // Shift keeps the old anchor and so extends the selection; a plain click starts a new one of a
  // single line.
  if (!(event->modifiers() & Qt::ShiftModifier) || anchor_ < 0) anchor_ = cursor_;
  viewport()->update();
}

void LineMemo::mouseMoveEvent(QMouseEvent* event) {
  if (lines_.empty() || anchor_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
  cursor_ = LineAt(event->position().toPoint().y());
  viewport()->update();
}

void LineMemo::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::SelectAll) return SelectAll();
  if (event == QKeySequence::Copy) return CopySelection();
  QAbstractScrollArea::keyPressEvent(event);
}

void LineMemo::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction("Copy", this, &LineMemo::CopySelection)->setEnabled(anchor_ >= 0);
  menu.addAction("Select All", this, &LineMemo::SelectAll)->setEnabled(!lines_.empty());
  menu.exec(event->globalPos());
}

}  // namespace orvanta
