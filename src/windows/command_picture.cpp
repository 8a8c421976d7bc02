/*
 * Reads a command picture from disk, checking its stated size before any pixels are decoded.
 */
#include "windows/command_picture.h"

#include <QFile>
#include <QImageReader>

#include "base/files.h"

namespace orvanta {

namespace {
constexpr int kMaxSide = 4096;
}

QImage LoadCommandPicture(const std::string& path) {
  if (!fileExists(path)) return {};
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)));
  const QSize size = reader.size();
  // A picture whose size can't be told beforehand is refused too, since the limit could not be
  // checked.
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) return {};
  return reader.read();
}

}  // namespace orvanta
