/*
 * Maps code page 1252 text to QString and back one character at a time, while file names go
 * through QFile's own encoding.
 */
#include "platform/qt_text.h"

#include <QFile>
#include <QList>

#include "base/cp1252.h"

namespace orvanta {

QString toQString(const std::string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (unsigned char c : text) out.append(QChar(static_cast<char16_t>(cp1252::toUnicode(c))));
  return out;
}

std::string fromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  // Whole code points, not UTF-16 units: a character stored as a surrogate pair gives one "?", not
  // two.
  for (char32_t cp : text.toUcs4()) {
    int b = cp1252::fromUnicode(cp);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

QString pathToQString(const std::string& fileName) { return QFile::decodeName(QByteArray::fromStdString(fileName)); }

std::string pathFromQString(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

}  // namespace orvanta
