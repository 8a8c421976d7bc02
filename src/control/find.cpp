// Find object: the find dialog picks an object of the map on show, the view
// zooms in around it and the highlight circle rings it.
#include "settings/config_data.h"
#include "windows/find_dialog.h"
#include "control/zelmap.h"
#include "platform/modal.h"
#include "base/number_format.h"

namespace orvanta {

namespace {
constexpr uint32_t kIdleMode = 0, kFindMode = 5;
// The vector zoom's window around the object, in pixels of the fitted view.
constexpr int kWindowLeft = 100, kWindowTop = 98, kWindowRight = 98, kWindowBottom = 100;
constexpr int kHighlightMargin = 20;
}  // namespace

void Tzelmap::FindAction() {
  std::string name;
  {
    TfrmdialogFind dialog(this, Objects, mapOnShow_);
    modal::exec(dialog);
    name = dialog.FoundName;
  }
  if (name.empty()) return;
  OperationMode = kFindMode;
  const TObjetoEscena* object = FindObject(name);
  double x = 0, y = 0;
  // An object whose position is not a number is not shown: the view stays.
  if (object && parseDouble(object->Data.x.view(), x) && parseDouble(object->Data.y.view(), y)) {
    int32_t sx = 0, sy = 0;
    if (MapType == 2) {
      View.FitRaster();
      if (View.RasterToScreen(x, y, sx, sy)) {
        View.RasterClickZoom(sx, sy);
        RedrawScene();
        if (View.RasterToScreen(x, y, sx, sy)) HighlightObject(*object, sx, sy);
      }
    } else if (MapType == 1 && DxfLoaded) {
      View.ViewPrevious = View.ViewCurrent;
      View.ViewCurrent = View.ViewHome;
      View.ZoomBy(1.0);
      double left = 0, top = 0, right = 0, bottom = 0;
      if (View.VectorToScreen(x, y, sx, sy) &&
          View.ScreenToVector(double(sx) - kWindowLeft, double(sy) - kWindowTop, left, top) &&
          View.ScreenToVector(double(sx) + kWindowRight, double(sy) + kWindowBottom, right, bottom)) {
        View.ZoomToWindow(left, right, bottom, top);
      }
      RedrawScene();
      if (View.VectorToScreen(x, y, sx, sy)) HighlightObject(*object, sx, sy);
    }
  }
  OperationMode = kIdleMode;
}

void Tzelmap::HighlightObject(const TObjetoEscena& object, int sx, int sy) {
  const int width = object.Width + kHighlightMargin, height = object.Height + kHighlightMargin;
  const int64_t left = int64_t{sx} - roundToInt(width / 2.0), top = int64_t{sy} - roundToInt(height / 2.0);
  // A point far off the map (a position of 1e300) has nothing to ring.
  if (left + width <= 0 || top + height <= 0 || left >= this->width() || top >= this->height()) return;
  highlightShape->setGeometry(static_cast<int>(left), static_cast<int>(top), width, height);
  // Clicks go through to the object it rings.
  highlightShape->setAttribute(Qt::WA_TransparentForMouseEvents);
  highlightShape->show();
}

}  // namespace orvanta
