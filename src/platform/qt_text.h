// The one crossing between the core's code page 1252 strings and Qt's
// QString, used only where text meets a widget.
#pragma once

#include <QString>
#include <string>

namespace orvanta {

QString toQString(const std::string& cp1252Text);
// Characters that code page 1252 cannot hold become "?".
std::string fromQString(const QString& text);

}  // namespace orvanta
