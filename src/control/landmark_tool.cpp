#include "control/landmark_tool.h"

#include "base/files.h"
#include "control/zelmap.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "settings/object_types.h"
#include "tracking/user_landmark.h"
#include "windows/landmark_dialog.h"

namespace orvanta {

void LandmarkTool::Arm() {
  if (map_.Scene().Loaded()) {
    // The cursor follows at the next mouse move.
    armed_ = true;
  } else {
    ShowMessageBox("You must load a map before placing a landmark.", mkInformation);
  }
}

void LandmarkTool::Place(int x, int y) {
  armed_ = false;
  int32_t id = 0;
  {
    auto engine = map_.Engine();
    id = FirstFreeLandmarkId([&](std::string_view name) { return engine->Objects.contains(name); });
  }
  int32_t result = -1;
  DataRecord record;
  std::string picture;
  {
    Tfrmuserhito dialog(&map_, map_.Paths().DataDir);
    dialog.LandmarkId = id;
    modal::exec(dialog);
    result = dialog.LandmarkResult;
    record = dialog.LandmarkRecord;
    picture = dialog.LandmarkPicture;
  }
  if (result < 0) return;

  const std::optional<WorldPoint> at = map_.Scene().Project().ToWorld(x, y);
  const WorldPoint w = at.value_or(WorldPoint{});
  // Servers hear of it in their own coordinates.
  const auto spot = map_.Engine()->MapPointToPositions(w.x, w.y, map_.Settings().NumDec);
  if (!spot) {
    map_.PostMessage("The landmark can\xB4t be placed there: the point has no place in the positions' coordinate system",
                     false);
    return;
  }
  CompleteLandmarkRecord(record, id, map_.MapOnShow(), spot->x, spot->y, spot->decimals);

  const std::string own = OwnPictureFile(map_.Paths().DataDir, record.type, id);
  if (PictureNeedsCopy(picture, own)) {
    // A picture that cannot be copied leaves the landmark its type's picture.
    removeFile(own);
    copyFile(picture, own);
    map_.Scene().Pictures().Forget(OwnPictureName(record.type, id));
  }
  try {
    map_.Engine()->AddUserLandmark(record);
  } catch (const DuplicateNameError&) {
    return;  // a server made an object of that name while the dialog was open
  }
  map_.WriteObjectFile(map_.MapOnShow());
  map_.ShowFrame();
}

}  // namespace orvanta
