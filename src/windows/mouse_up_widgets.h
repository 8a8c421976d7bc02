// A check box and a list box that tell when the mouse is released over them,
// after they have handled the release. Some settings follow the mouse only:
// moving a list's selection or toggling a box with the keyboard does not
// run the handler.
#pragma once

#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <functional>

namespace orvanta {

class MouseUpCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  std::function<void()> OnMouseUp;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QCheckBox::mouseReleaseEvent(event);
    if (OnMouseUp) OnMouseUp();
  }
};

class MouseUpListBox : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void()> OnMouseUp;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QListWidget::mouseReleaseEvent(event);
    if (OnMouseUp) OnMouseUp();
  }
};

}  // namespace orvanta
