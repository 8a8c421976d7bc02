/*
 * Chooses picture names for objects and keeps the list of user-defined types. A picture name is
 * picked by PictureNameFor from a fixed table and a file test; PictureFiles supplies that test
 * from a cached folder listing, which Look renews when the folder's time stamp calls for it. User
 * types are stored as pairs of lines, so reading and writing both depend on the pairs staying
 * aligned.
 */
#include "settings/object_types.h"

#include <array>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include "base/files.h"
#include "base/number_format.h"

namespace orvanta {
namespace {

// Type numbers must stay ascending and without gaps, because FindPredefinedType uses them to
// compute an index.
constexpr std::array<PredefinedType, 13> kPredefined = {{
    {100, "LANDMARK", "TYPE_LANDMARK", "traffic cone", 23, 28},
    {101, "VEHICLE", "TYPE_VEHICLE", "car", 34, 30},
    {102, "AMBULANCE", "TYPE_AMBULANCE", "ambulance", 34, 30},
    {103, "BOMBERS", "TYPE_BOMBER", "fire engine", 34, 30},
    {104, "BUS", "TYPE_BUS", "bus", 34, 30},
    {105, "TRUCK", "TYPE_LORRY", "lorry", 34, 30},
    {106, "VAN", "TYPE_VAN", "van", 34, 30},
    {107, "WALKER", "TYPE_WALKER", "person on foot", 17, 30},
    {108, "PLANE", "TYPE_PLANE", "aeroplane", 34, 30},
    {109, "SHIP", "TYPE_SHIP", "ship", 34, 30},
    {110, "TRAIN", "TYPE_TRAIN", "train", 34, 30},
    {111, "TRAM", "TYPE_TRAM", "tram", 34, 30},
    {112, "EMERGENCY VEHICLE", "TYPE_EMERGENCY", "car with a beacon", 34, 30},
}};

std::string trimmed(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::span<const PredefinedType> PredefinedTypes() { return kPredefined; }

const PredefinedType* FindPredefinedType(std::int32_t type) {
  if (type < kPredefined.front().type || type > kPredefined.back().type) return nullptr;
  // Type 107 gives index 7, the WALKER entry.
  return &kPredefined[static_cast<std::size_t>(type - kPredefined.front().type)];
}

void BuiltinPictureSize(std::string_view bitmapName, int& width, int& height) {
  for (const PredefinedType& t : kPredefined) {
    if (bitmapName == t.bitmapName) {
      width = t.width;
      height = t.height;
      return;
    }
  }
  width = kDefaultPictureWidth;
  height = kDefaultPictureHeight;
}

std::string PictureNameFor(std::int32_t type, std::int32_t id,
                           const std::function<bool(const std::string&)>& hasFile) {
  // Type 104 with identifier 7 asks for "TYPE_104_e7".
  const std::string own = "TYPE_" + intToStr(type) + "_e" + intToStr(id);
  if (hasFile(own)) return own;
  // A predefined type returns here without asking `hasFile`, so a file named "TYPE_104" is not
  // considered for type 104.
  if (const PredefinedType* t = FindPredefinedType(type)) return t->bitmapName;
  const std::string typeFile = "TYPE_" + intToStr(type);
  if (hasFile(typeFile)) return typeFile;
  return kDefaultPictureName;
}

std::string PictureFiles::NameFor(std::int32_t type, std::int32_t id) {
  // Outside a batch every call looks at the folder. Inside one, only the first does, since Batch
  // clears `batchLooked_` when it is made.
  if (!inBatch_ || !batchLooked_) Look();
  batchLooked_ = true;
  return PictureNameFor(type, id, [this](const std::string& name) { return files_.contains(name + ".BMP"); });
}

void PictureFiles::Look() {
  struct stat folder {};
  // Forgetting the old names keeps NameFor from reporting files of a folder that is gone, and
  // clearing `listed_` forces a new listing once it is back.
  if (::stat(dataDir_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    files_.clear();
    listed_ = false;
    return;
  }
  const std::int64_t changedNs = folder.st_mtim.tv_sec * 1'000'000'000LL + folder.st_mtim.tv_nsec;
  // A folder's time stamp moves in clock ticks: a file added in the tick
  // of the listing leaves it as it was. So a listing made within a margin
  // of the folder's last change is not trusted.
  constexpr std::int64_t kTickMarginNs = 100'000'000;
  // A listing made 50 ms after the folder's change is made again at the next look; one made 150 ms
  // after it is kept while the stamp stays the same.
  if (listed_ && changedNs == folderChangedNs_ && changedNs < listedAtNs_ - kTickMarginNs) return;
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Clock and folder stamp are both taken before the names are read. A file added during the
  // reading then carries a later change than the one recorded, and a later look can notice it.
  listedAtNs_ = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
  folderChangedNs_ = changedNs;
  files_.clear();
  listed_ = true;
  DIR* dir = ::opendir(dataDir_.c_str());
  if (!dir) {
    // Without this the empty set would pass for a finished listing and might not be retried.
    listed_ = false;
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The comparison is exact, so "TYPE_BUS.bmp" is left out.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".BMP") continue;
    // Links and file systems that do not tell the kind are asked, as a
    // look at the file itself would.
    if (entry->d_type == DT_REG || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                    fileExists(dataDir_ + std::string(name))))
      files_.emplace(name);
  }
  ::closedir(dir);
}

std::vector<UserType> ParseUserTypes(const std::vector<std::string>& lines) {
  std::vector<UserType> types;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i + 1].empty()) continue;
    types.push_back({lines[i], lines[i + 1]});
  }
  return types;
}

std::vector<UserType> ReadUserTypes(const std::string& path) {
  std::vector<std::string> lines;
  if (!readTextLines(path, lines)) return {};
  return ParseUserTypes(lines);
}

// An entry with an empty description is written but skipped by ParseUserTypes on the next read.
// AcceptUserType does not produce such entries.
bool WriteUserTypes(const std::string& path, const std::vector<UserType>& types) {
  std::vector<std::string> lines;
  lines.reserve(types.size() * 2);
  for (const UserType& t : types) {
    lines.push_back(t.type);
    // A line break would shift every pair after it.
    std::string description = t.description;
    for (char& c : description) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    lines.push_back(description);
  }
  return writeTextLines(path, lines);
}

std::optional<AcceptedUserType> AcceptUserType(std::string_view typeText, std::string_view description) {
  std::int32_t type = 0;
  if (!parseInt32(typeText, type) || type < kFirstUserType) return std::nullopt;
  // Trimming only decides whether the description is blank; otherwise it is kept with its outer
  // spaces. "250" with a blank description gives type 250 and "TYPE_250".
  std::string text = trimmed(description).empty() ? "TYPE_" + std::string(typeText) : std::string(description);
  return AcceptedUserType{type, std::move(text)};
}

}  // namespace orvanta
