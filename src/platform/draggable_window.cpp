/*
 * Lets a window be dragged by its body: a left press records the grab point, moves follow it, and
 * a release ends the drag.
 */
#include "platform/draggable_window.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace orvanta {

// The window becomes the filter's parent and deletes it.
DragToMove::DragToMove(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

bool DragToMove::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      dragging_ = true;
      // A press at (130, 90) on a frame at (100, 50) stores (30, 40), and each move subtracts it.
      grabOffset_ = e->globalPosition().toPoint() - window_->frameGeometry().topLeft();
      return true;
    }
    case QEvent::MouseMove:
      if (!dragging_) return false;
      window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - grabOffset_);
      return true;
    case QEvent::MouseButtonRelease:
      if (!dragging_) return false;
      dragging_ = false;
      return true;
    default:
      return false;
  }
}

}  // namespace orvanta
