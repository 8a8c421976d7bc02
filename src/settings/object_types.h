// Object types: the thirteen predefined types with their built-in pictures,
// the choice of an object's picture, and the user type list
// (userobjects.lib).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvanta {

struct PredefinedType {
  std::int32_t type;
  const char* displayName;  // as listed on the "Objects" tab
  const char* bitmapName;   // built-in picture, and its replacement file without ".BMP"
  const char* subject;      // what the built-in picture shows
  int width;
  int height;
};

inline constexpr std::int32_t kLandmarkType = 100;
inline constexpr std::int32_t kFirstUserType = 200;
inline constexpr const char* kDefaultPictureName = "TYPE_DEFAULT";
inline constexpr int kDefaultPictureWidth = 26;
inline constexpr int kDefaultPictureHeight = 26;

// Types 100 to 112, in list order.
std::span<const PredefinedType> PredefinedTypes();
// The entry of a predefined type, or nothing for any other type.
const PredefinedType* FindPredefinedType(std::int32_t type);
// Size of a built-in picture by its name (the default's for an unknown name).
void BuiltinPictureSize(std::string_view bitmapName, int& width, int& height);

// Name of the picture of a new object of type `type` and identifier `id`:
// its own file "TYPE_<type>_e<id>", else for a predefined type its built-in
// name, else the type's file "TYPE_<type>", else "TYPE_DEFAULT". `hasFile`
// tells whether the data folder holds name + ".BMP". The caller then loads
// that file when it exists, otherwise (or when the load fails) the built-in
// picture of that name.
std::string PictureNameFor(std::int32_t type, std::int32_t id, const std::function<bool(const std::string&)>& hasFile);

// The picture files of the data folder, for PictureNameFor. The folder is
// listed once and again only when it has changed, so that objects made by
// the thousand find their pictures without a file system call each: while
// a Batch lives the folder is looked at (one stat) for the first question
// only; outside one, at every question.
class PictureFiles {
 public:
  // `dataDir` ends with a separator.
  explicit PictureFiles(std::string dataDir) : dataDir_(std::move(dataDir)) {}

  // PictureNameFor against the folder as it is now.
  std::string NameFor(std::int32_t type, std::int32_t id);

  class Batch {
   public:
    explicit Batch(PictureFiles& files) : files_(files) {
      files_.inBatch_ = true;
      files_.batchLooked_ = false;
    }
    ~Batch() { files_.inBatch_ = false; }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PictureFiles& files_;
  };

 private:
  void Look();

  std::string dataDir_;
  bool inBatch_ = false;
  bool batchLooked_ = false;
  bool listed_ = false;
  std::int64_t folderChangedNs_ = 0;  // the folder's modification time when listed
  std::int64_t listedAtNs_ = 0;
  std::unordered_set<std::string> files_;  // "NAME.BMP", regular files only
};

// One user type: its number as written (not validated) and its description.
struct UserType {
  std::string type;
  std::string description;
  friend bool operator==(const UserType&, const UserType&) = default;
};

// Pairs of lines; a pair whose description line is empty is skipped, and a
// trailing odd line dropped. A missing file gives an empty list.
std::vector<UserType> ParseUserTypes(const std::vector<std::string>& lines);
std::vector<UserType> ReadUserTypes(const std::string& path);
bool WriteUserTypes(const std::string& path, const std::vector<UserType>& types);

// The user type dialog's check of its accept button.
inline constexpr const char* kUserTypeInvalidMessage =
    "TYPE value is not valid.\rGive an integer number great or equal to 200.";
inline constexpr const char* kUserTypeExistsMessage = "Object already exists with TYPE: ";
struct AcceptedUserType {
  std::int32_t type;
  std::string description;
};
// Nothing when the number is not an integer of 200 or more (the dialog
// then shows kUserTypeInvalidMessage and stays open). A blank description
// becomes "TYPE_" + the number's text.
std::optional<AcceptedUserType> AcceptUserType(std::string_view typeText, std::string_view description);

}  // namespace orvanta
