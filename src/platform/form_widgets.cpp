/*
 * Builds the forms' flat buttons and labels as children of the given parent, which then owns and
 * deletes them.
 */
#include "platform/form_widgets.h"

#include <QLabel>
#include <QToolButton>

#include "platform/builtin_resources.h"

namespace orvanta {

QToolButton* MakeFlatButton(QWidget* parent, const char* name, QRect geometry, const char* glyph, int iconSize) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setGeometry(geometry);
  b->setCursor(Qt::PointingHandCursor);
  if (glyph) {
    b->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
    b->setIconSize(QSize(iconSize, iconSize));
  }
  return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, Qt::Alignment align) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setGeometry(geometry);
  // Vertical centring is added to whatever the caller passes, so `align` should carry only a
  // horizontal flag.
  l->setAlignment(align | Qt::AlignVCenter);
  return l;
}

}  // namespace orvanta
