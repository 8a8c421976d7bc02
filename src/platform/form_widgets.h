// Small builders for the controls the forms share: flat buttons (with an
// optional built-in glyph) and labels placed at a fixed geometry.
#pragma once

#include <QRect>
#include <Qt>

class QLabel;
class QToolButton;
class QWidget;

namespace orvanta {

// A flat button with a pointing-hand cursor; `glyph` names a built-in
// picture shown at `iconSize` pixels.
QToolButton* MakeFlatButton(QWidget* parent, const char* name, QRect geometry, const char* glyph = nullptr,
                            int iconSize = 18);

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, Qt::Alignment align = Qt::AlignLeft);

}  // namespace orvanta
