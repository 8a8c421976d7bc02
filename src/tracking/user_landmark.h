// The operator's own landmarks: the identifier a new one gets, the texts of
// the clicked world point, and the landmark's own picture file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tracking/wire_records.h"

namespace orvanta {

inline constexpr std::int32_t kFirstLandmarkId = 1001;
// The landmark dialog's marker for the built-in picture.
inline constexpr const char* kBuiltinLandmarkPicture = "ZEL_DEFAULT";

// The smallest identifier from 1001 up whose landmark name
// ("OBJZEL_100_e" + n) `taken` does not know.
std::int32_t FirstFreeLandmarkId(const std::function<bool(std::string_view name)>& taken);

// A world coordinate as the record keeps it: fixed format, 8 significant
// digits, `decimals` decimals, at most 16 characters.
std::string LandmarkCoordinateText(double value, int decimals);

// What the placement adds to the record the dialog filled: identifier, map
// on show, the clicked world point, Z and velocity "0".
void CompleteLandmarkRecord(DataRecord& record, std::int32_t id, std::string_view map, double wx, double wy,
                            int decimals);

// DataDir + "TYPE_" + type + "_e" + id + ".BMP": the object's own picture.
std::string OwnPictureFile(const std::string& dataDir, std::int32_t type, std::int32_t id);
// Its name among the objects' pictures.
std::string OwnPictureName(std::int32_t type, std::int32_t id);

// Whether the chosen picture has to be copied to the object's own picture
// file: not for the built-in picture, nor when it is that file already
// (names compared without regard to case).
bool PictureNeedsCopy(std::string_view chosenPicture, std::string_view ownFile);

}  // namespace orvanta
