// The two map libraries, "orvantadxf.lib" (vector maps) and "orvantaras.lib"
// (raster maps): one bare file name of a map in the data folder per line,
// and how a chosen map file gets into the data folder when it is added.
#pragma once

#include <string>
#include <vector>

namespace orvanta {

// No file name is longer than this; a longer line cannot name a map.
inline constexpr size_t kMaxLibraryEntry = 255;

// The entries in file order. Lines end at CR, LF or CR LF; empty lines in
// the middle are kept as empty entries. A line longer than kMaxLibraryEntry
// is left out. A missing or unreadable file gives an empty list.
std::vector<std::string> ReadMapLibrary(const std::string& path);
// The same rules over lines already split.
std::vector<std::string> ParseMapLibrary(std::vector<std::string> lines);

// Each entry followed by CR LF, replacing the file atomically.
bool WriteMapLibrary(const std::string& path, const std::vector<std::string>& entries);

// Where a chosen map file stands against the data folder.
enum class MapPlacement {
  InDataFolder,   // chosen from the data folder itself: nothing to copy
  Copy,           // no file of that name there yet
  SameCopyThere,  // a file of that name with the same bytes: nothing to copy
  NameTaken,      // a file of that name with other content: ask first
};
// `dataDir` ends with "/". Folders are compared without regard to case.
MapPlacement PlaceMap(const std::string& chosenPath, const std::string& dataDir);

// True when both files exist and hold the same bytes.
bool SameFileContent(const std::string& a, const std::string& b);

// Copies the chosen file into the data folder under its own name (atomic
// replace). On failure `reason` says why, in words for the operator.
bool CopyMapIntoDataFolder(const std::string& chosenPath, const std::string& dataDir, std::string& reason);

}  // namespace orvanta
