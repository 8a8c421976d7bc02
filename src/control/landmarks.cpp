// Landmark placement: the landmark button arms the map, and the next left
// click inside it opens the landmark dialog and places a user landmark at
// the clicked world point, saved at once in the map's object file.
#include "settings/config_data.h"
#include "windows/landmark_dialog.h"
#include "platform/message_box.h"
#include "settings/object_types.h"
#include "control/zelmap.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/modal.h"
#include "tracking/user_landmark.h"

namespace orvanta {

namespace {
constexpr uint32_t kLandmarkMode = 6;
}

void Tzelmap::LandmarkAction() {
  if (View.RasterOnShow() || DxfLoaded) {
    // Stays in this mode until an action resets it; the cursor follows at
    // the next mouse move.
    OperationMode = kLandmarkMode;
    LandmarkArmed = true;
  } else {
    ShowMessageBox("You must load a map before placing a landmark.", mkInformation);
  }
}

void Tzelmap::PlaceLandmark(int x, int y) {
  const int32_t id = FirstFreeLandmarkId([this](std::string_view name) { return Objects.contains(name); });
  int32_t result = -1;
  DataRecord record;
  std::string picture;
  {
    Tfrmuserhito dialog(this, paths_.DataDir);
    dialog.LandmarkId = id;
    modal::exec(dialog);
    result = dialog.LandmarkResult;
    record = dialog.LandmarkRecord;
    picture = dialog.LandmarkPicture;
  }
  if (result < 0) return;

  double wx = 0, wy = 0;
  if (MapType == 2)
    View.ScreenToRaster(x, y, wx, wy);
  else
    View.ScreenToVector(x, y, wx, wy);
  CompleteLandmarkRecord(record, id, mapOnShow_, wx, wy, settings_.NumDec);

  const std::string own = OwnPictureFile(Paths().DataDir, record.type, id);
  if (PictureNeedsCopy(picture, own)) {
    // A picture that cannot be copied leaves the landmark its type's picture.
    removeFile(own);
    copyFile(picture, own);
    ForgetPictureFile(own);
  }

  TObjetoEscena& landmark = CreateSceneObject(true, record);
  landmark.UpdateData(record, true, *this);
  // From now on every live object's record is checked against it.
  Engine.AddPlaced(landmark.componentName());
  WriteObjectFile(mapOnShow_);
  // Only the landmark's own square needs painting, however many objects
  // share the map.
  mapImage->update(QRect(landmark.Left, landmark.Top, landmark.Width, landmark.Height));
}

}  // namespace orvanta
