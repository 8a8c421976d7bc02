/*
 * Reads and writes lists of map entries, and works out how a chosen map file gets into the data
 * folder. PlaceMap only looks: it compares folder, then name, then content, and leaves the copying
 * to a separate call of CopyMapIntoDataFolder. Both build the target path the same way, by plain
 * joining.
 */
#include "settings/map_library.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/files.h"
#include "base/text.h"
#include "georeference/geo_raster.h"

namespace orvanta {

std::vector<std::string> ReadMapLibrary(const std::string& path) {
  std::vector<std::string> lines;
  if (!fileExists(path) || !readTextLines(path, lines)) return {};
  return ParseMapLibrary(std::move(lines));
}

std::vector<std::string> ParseMapLibrary(std::vector<std::string> lines) {
  std::vector<std::string> entries;
  entries.reserve(lines.size());
  for (std::string& line : lines)
    if (line.size() <= kMaxLibraryEntry) entries.push_back(std::move(line));
  return entries;
}

bool WriteMapLibrary(const std::string& path, const std::vector<std::string>& entries) {
  return writeTextLines(path, entries);
}

MapPlacement PlaceMap(const std::string& chosenPath, const std::string& dataDir) {
  // Tested first, because a file already in the folder would otherwise be found as its own target
  // and compared with itself.
  if (SameText(extractFileDir(chosenPath), dataDir)) return MapPlacement::InDataFolder;
  const std::string target = dataDir + extractFileName(chosenPath);
  if (!fileExists(target)) return MapPlacement::Copy;
  return SameFileContent(chosenPath, target) ? MapPlacement::SameCopyThere : MapPlacement::NameTaken;
}

bool SameFileContent(const std::string& a, const std::string& b) {
  const int64_t size = fileSize(a);
  // Files of different size are settled here without reading either.
  if (size < 0 || size != fileSize(b)) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  while (fa && fb) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    // The last, short read already ends the loop condition, but its bytes are still compared here.
    // A 70000-byte file takes two rounds, 65536 and then 4464 bytes.
    if (fa.gcount() != fb.gcount()) return false;
    if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(fa.gcount())) != 0) return false;
  }
  // A read error ends the loop too; only reaching the end of both files counts as equal.
  return fa.eof() && fb.eof();
}

bool CopyMapIntoDataFolder(const std::string& chosenPath, const std::string& dataDir, std::string& reason) {
  const std::string target = dataDir + extractFileName(chosenPath);
  if (copyFile(chosenPath, target)) {
    // What places it goes with it; without them it is only a picture.
    for (const std::string& side : PlacingFilesBeside(chosenPath)) copyFile(side, dataDir + extractFileName(side));
    return true;
  }
  // Read straight after the failed copy, before another call can change errno.
  reason = std::strerror(errno);
  return false;
}

}  // namespace orvanta
