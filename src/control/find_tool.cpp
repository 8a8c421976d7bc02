#include "control/find_tool.h"

#include "base/number_format.h"
#include "control/zelmap.h"
#include "platform/modal.h"
#include "windows/find_dialog.h"

namespace orvanta {

namespace {
// The vector zoom's window around the object, in pixels of the fitted view.
constexpr int kWindowLeft = 100, kWindowTop = 98, kWindowRight = 98, kWindowBottom = 100;
}  // namespace

void FindTool::Find() {
  std::string name;
  {
    TfrmdialogFind dialog(&map_, FindList(map_.Engine()->Objects, map_.MapOnShow()));
    modal::exec(dialog);
    name = dialog.FoundName;
  }
  if (name.empty()) return;
  map_.ShowFrame();  // the objects as they are now
  const ObjectView* object = map_.Scene().FindObject(name);
  // An object whose position is not a number is not shown: the view stays.
  if (!object || !object->positionValid) return;
  const double x = object->x, y = object->y;
  MapScene& scene = map_.Scene();
  ViewTransform& view = scene.View();
  int32_t sx = 0, sy = 0;
  if (scene.Kind() == MapKind::Raster) {
    view.FitRaster();
    if (view.RasterToScreen(x, y, sx, sy)) {
      view.RasterClickZoom(sx, sy);
      map_.RedrawScene();
      if (view.RasterToScreen(x, y, sx, sy)) map_.HighlightObject(*object, sx, sy);
    }
  } else if (scene.Kind() == MapKind::Vector) {
    view.ViewPrevious = view.ViewCurrent;
    view.ViewCurrent = view.ViewHome;
    view.ZoomBy(1.0);
    double left = 0, top = 0, right = 0, bottom = 0;
    if (view.VectorToScreen(x, y, sx, sy) &&
        view.ScreenToVector(double(sx) - kWindowLeft, double(sy) - kWindowTop, left, top) &&
        view.ScreenToVector(double(sx) + kWindowRight, double(sy) + kWindowBottom, right, bottom)) {
      view.ZoomToWindow(left, right, bottom, top);
    }
    map_.RedrawScene();
    if (view.VectorToScreen(x, y, sx, sy)) map_.HighlightObject(*object, sx, sy);
  }
}

}  // namespace orvanta
