// The objects' pictures, by the names the engine gives them: the file of
// that name in the data folder when it reads, the built-in picture of that
// name otherwise. Each is read once and shared by every object that shows
// it.
#pragma once

#include <QPixmap>
#include <deque>
#include <string>
#include <vector>

namespace orvanta {

class ObjectPictures {
 public:
  explicit ObjectPictures(std::string dataDir = {}) : dataDir_(std::move(dataDir)) {}

  // The picture of entry `index` of `names` (the engine's list); a null
  // pixmap for an index out of range. The reference stays good while this
  // lives and the picture is not forgotten.
  const QPixmap& Picture(std::int32_t index, const std::vector<std::string>& names);
  // The picture of that name is read again when next shown (its file was
  // replaced).
  void Forget(const std::string& name);

 private:
  struct Entry {
    std::string name;
    QPixmap pixmap;
  };
  std::string dataDir_;
  // By index, filled as pictures are first shown; a deque, so that growing
  // it leaves the pictures already handed out where they are.
  std::deque<Entry> entries_;
  QPixmap none_;
};

}  // namespace orvanta
