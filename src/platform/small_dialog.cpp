/*
 * Builds a frameless, fixed-size dialog from child widgets placed by pixel, which Qt deletes along
 * with it. The protected helpers add the strip, buttons and focus holder for derived classes; each
 * showing then centres the dialog and settles the focus.
 */
#include "platform/small_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/builtin_resources.h"
#include "platform/draggable_window.h"

namespace orvanta {

SmallDialog::SmallDialog(QWidget* owner, int width, int height, const char* objectName) : QDialog(owner) {
  setObjectName(objectName);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(width, height);
  new DragToMove(this);
  auto* border = new QFrame(this);
  border->setGeometry(rect());
  border->setFrameShape(QFrame::Box);
  // The frame spans the whole dialog, so it must let mouse events through to what lies beneath.
  border->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QLabel* SmallDialog::addTitleStrip(const char* labelName, QColor colour) {
  auto* strip = new QFrame(this);
  strip->setObjectName("titleStrip");
  strip->setGeometry(0, 0, width(), 33);
  strip->setAttribute(Qt::WA_TransparentForMouseEvents);
  strip->setStyleSheet(QString("background-color: %1;").arg(colour.name()));
  // Keeps the strip behind its siblings, even those created before it.
  strip->lower();
  auto* label = new QLabel(this);
  label->setObjectName(labelName);
  label->setStyleSheet("color: white; font-weight: bold;");
  label->move(8, 8);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QToolButton* SmallDialog::addGlyphButton(const char* name, const char* glyph, QRect geometry, const QString& caption) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setGeometry(geometry);
  b->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
  b->setIconSize(QSize(20, 20));
  b->setCursor(Qt::PointingHandCursor);
  if (!caption.isEmpty()) {
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  return b;
}

QLineEdit* SmallDialog::addFocusHolder() {
  focusHolder_ = new QLineEdit(this);
  focusHolder_->setObjectName("focusHolder");
  focusHolder_->setGeometry(2, 40, 4, 4);
  focusHolder_->lower();
  return focusHolder_;
}

void SmallDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QWidget* owner = parentWidget()) {
    // A dialog is a top-level window, so move() takes screen coordinates: with the owner's centre
    // at (500, 400), a 200 by 100 dialog lands at (401, 351).
    QPoint centre = owner->mapToGlobal(owner->rect().center());
    move(centre - rect().center());
  }
  // Null unless addFocusHolder() was called; Qt's own choice of focus then stands.
  if (focusHolder_) focusHolder_->setFocus();
}

}  // namespace orvanta
