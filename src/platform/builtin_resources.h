// The control's built-in pictures and cursors, found by resource name.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <string>

namespace orvanta {

// The picture called `name` ("Z_PLUS", "I0", "TYPE_SHIP", ...); a null image
// when there is none. Pictures are decoded once and shared.
const QImage& BuiltinBitmap(const std::string& name);
bool HasBuiltinBitmap(const std::string& name);

// A picture whose key colour (its bottom-left pixel) is made transparent.
QPixmap TransparentPixmap(const QImage& image);

// The control's cursors: 20 map cross ("C_CRUZ"), 21 ("C_BUS"), 22 landmark
// placement armed ("C_INCI"), 23 path tool ("C_DRAW"); any other number gives
// the arrow.
enum MapCursor { crMapCross = 20, crBus = 21, crLandmark = 22, crPath = 23 };
QCursor MapCursorShape(int number);

}  // namespace orvanta
