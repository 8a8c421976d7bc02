// Small windows without a caption bar are moved by dragging any point of
// their client area. Install this filter on the window.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace orvanta {

class DragToMove : public QObject {
 public:
  explicit DragToMove(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QPoint grabOffset_;
  bool dragging_ = false;
};

}  // namespace orvanta
