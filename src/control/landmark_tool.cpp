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
  CompleteLandmarkRecord(record, id, map_.MapOnShow(), w.x, w.y, map_.Settings().NumDec);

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
