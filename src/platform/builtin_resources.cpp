/*
 * Looks up the pictures built into the program and turns them into Qt images, pixmaps and cursors.
 * Every lookup searches the same table by exact name. Decoded images stay in a cache that the
 * cursor code shares.
 */
#include "platform/builtin_resources.h"

#include <QBitmap>
#include <map>

#include "platform/builtin_pictures_table.h"

namespace orvanta {

namespace {

const BuiltinPictureEntry* findEntry(const std::string& name) {
  for (unsigned i = 0; i < kBuiltinPictureCount; ++i)
    if (name == kBuiltinPictures[i].name) return &kBuiltinPictures[i];
  return nullptr;
}

}  // namespace

const QImage& BuiltinBitmap(const std::string& name) {
  static std::map<std::string, QImage> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  QImage image;
  if (const BuiltinPictureEntry* e = findEntry(name))
    image.loadFromData(e->png, static_cast<int>(e->size), "PNG");
  // The reference stays valid as the cache grows, because a map never moves its entries. Unknown
  // names are stored too, as null images.
  return cache.emplace(name, image).first->second;
}

bool HasBuiltinBitmap(const std::string& name) { return findEntry(name) != nullptr; }

QPixmap TransparentPixmap(const QImage& image) {
  if (image.isNull()) return QPixmap();
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QRgb key = argb.pixel(0, argb.height() - 1);
  for (int y = 0; y < argb.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
  }
  return QPixmap::fromImage(argb);
}

QCursor MapCursorShape(int number) {
  static const char* names[] = {"C_CRUZ", "C_BUS", "C_INCI", "C_DRAW"};
  if (number < crMapCross || number > crPath) return QCursor(Qt::ArrowCursor);
  // The names must keep the order of MapCursor: 22 - 20 = 2 gives "C_INCI".
  const char* name = names[number - crMapCross];
  const BuiltinPictureEntry* e = findEntry(name);
  if (!e) return QCursor(Qt::CrossCursor);
  return QCursor(QPixmap::fromImage(BuiltinBitmap(name)), e->hotX, e->hotY);
}

}  // namespace orvanta
