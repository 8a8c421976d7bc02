// A read-only memo of lines that keeps only the newest ones. It paints only
// the lines in view: a line costs its text and nothing more, however fast
// lines come, so a flood of alerts never lays out text nobody sees. The
// view follows the newest line unless the operator has scrolled up, and
// then stays on the lines they read. Whole lines are selected with the
// mouse (Shift extends); Ctrl+A takes all, and Ctrl+C or the context menu
// copies them.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>

class QTimer;

namespace orvanta {

class LineMemo : public QAbstractScrollArea {
  Q_OBJECT
 public:
  LineMemo(int maxLines, QWidget* parent);

  void AddLine(const QString& line);
  QStringList Lines() const { return {lines_.begin(), lines_.end()}; }
  // The lines, one per text line.
  QString Text() const { return Lines().join('\n'); }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  void Clear();
  int MaxLines() const { return maxLines_; }

  QString SelectedText() const;
  void SelectAll();
  void CopySelection() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  static constexpr int kMargin = 4;
  int RowsInView() const;
  // The number of the line under `y` in the viewport, kept lines only.
  std::int64_t LineAt(int y) const;
  bool Selected(std::int64_t number) const;
  // Brings the scroll bars up to the lines added since the last frame.
  void Sync();
  // The horizontal bar reaches the widest line yet seen in view.
  void MeasureView();

  int maxLines_;
  std::deque<QString> lines_;
  std::int64_t first_ = 0;           // the number of lines_.front(): how many were dropped
  std::int64_t droppedAtSync_ = 0;   // first_ at the last Sync
  std::int64_t anchor_ = -1;         // the selection runs from anchor_ to cursor_; none when < 0
  std::int64_t cursor_ = -1;
  int widest_ = 0;
  QTimer* syncTimer_;
};

}  // namespace orvanta
