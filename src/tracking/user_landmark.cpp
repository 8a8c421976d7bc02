/*
 * Gives a user landmark an id whose object name is free, fills its record with coordinates as
 * text, and names its own picture by type and id.
 */
#include "tracking/user_landmark.h"

#include "settings/object_types.h"
#include "base/number_format.h"
#include "base/text.h"
#include "tracking/scene_object.h"

namespace orvanta {

std::int32_t FirstFreeLandmarkId(const std::function<bool(std::string_view name)>& taken) {
  TObjetoEscena::NameBuffer buffer;
  // Ids are tried upwards; the search stops at INT32_MAX, before ++id could overflow.
  std::int32_t id = kFirstLandmarkId;
  while (id < INT32_MAX && taken(TObjetoEscena::ObjectName(kLandmarkType, id, false, buffer))) ++id;
  return id;
}

std::string LandmarkCoordinateText(double value, int decimals) {
  // Text beyond 16 characters is cut from the right, so 123456.1234567891 loses its last decimal.
  return formatFixed(value, 8, decimals).substr(0, 16);
}

void CompleteLandmarkRecord(DataRecord& record, std::int32_t id, std::string_view map, double wx, double wy,
                            int decimals) {
  record.id = id;
  record.map = map;
  record.x = LandmarkCoordinateText(wx, decimals);
  record.y = LandmarkCoordinateText(wy, decimals);
  record.z = "0";
  record.velocity = "0";
}

std::string OwnPictureName(std::int32_t type, std::int32_t id) {
  return "TYPE_" + std::to_string(type) + "_e" + std::to_string(id);
}

std::string OwnPictureFile(const std::string& dataDir, std::int32_t type, std::int32_t id) {
  return dataDir + OwnPictureName(type, id) + ".BMP";
}

// False too when the chosen file is already the landmark's own, which would be copied onto itself.
bool PictureNeedsCopy(std::string_view chosenPicture, std::string_view ownFile) {
  return chosenPicture != kBuiltinLandmarkPicture && !SameText(chosenPicture, ownFile);
}

}  // namespace orvanta
