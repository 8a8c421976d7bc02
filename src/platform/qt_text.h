// The crossings between the core's strings and Qt's QString, used only
// where text meets a widget: texts are code page 1252, file and folder
// names are the file system's bytes (UTF-8), never the other way round.
#pragma once

#include <QString>
#include <string>

namespace orvanta {

QString toQString(const std::string& cp1252Text);
// Characters that code page 1252 cannot hold become "?".
std::string fromQString(const QString& text);

QString pathToQString(const std::string& fileName);
std::string pathFromQString(const QString& fileName);

}  // namespace orvanta
