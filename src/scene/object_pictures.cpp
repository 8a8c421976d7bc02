#include "scene/object_pictures.h"

#include <QFile>
#include <QImage>

#include "base/files.h"
#include "platform/builtin_resources.h"

namespace orvanta {

const QPixmap& ObjectPictures::Picture(std::int32_t index, const std::vector<std::string>& names) {
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return none_;
  const auto at = static_cast<std::size_t>(index);
  if (entries_.size() <= at) entries_.resize(at + 1);
  Entry& entry = entries_[at];
  // Names keep their index: only a picture not read yet, or forgotten, is read.
  if (entry.pixmap.isNull()) {
    entry.name = names[at];
    // A picture file that cannot be read gives the built-in picture of its name.
    const std::string file = dataDir_ + entry.name + ".BMP";
    QImage image;
    if (!fileExists(file) || !image.load(QFile::decodeName(file.c_str()))) image = BuiltinBitmap(entry.name);
    entry.pixmap = TransparentPixmap(image);
  }
  return entry.pixmap;
}

void ObjectPictures::Forget(const std::string& name) {
  for (Entry& entry : entries_)
    if (entry.name == name) entry.pixmap = QPixmap();
}

}  // namespace orvanta
