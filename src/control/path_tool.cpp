// The path tool: the path button begins a path, right clicks add vertices
// (view_actions.cpp), and the button again ends it and offers to save it as
// a .PATH file of world coordinates.
#include <QToolButton>

#include "platform/message_box.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "tracking/path_file.h"

namespace orvanta {

namespace {
void showPathButton(QToolButton* button, const char* glyph, const char* hint) {
  button->setToolTip(hint);
  button->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
}
}  // namespace

void Tzelmap::PathAction() {
  if (pathBtnTag == 0) {
    if (View.RasterOnShow() || DxfLoaded) {
      PathLastX = PathLastY = PathRubberX = PathRubberY = -1;
      PathCount = 0;
      pathBtnTag = 1;
      showPathButton(pathBtn, "ENDPATH", "End path");
      PathActive = true;
    } else {
      ShowMessageBox("You must load a map before using the path tool.", mkInformation);
    }
    RedrawScene();
    return;
  }
  const int32_t markers[] = {PathLastX, PathLastY, PathRubberX, PathRubberY};
  PathActive = false;
  PathLastX = PathLastY = PathRubberX = PathRubberY = -1;
  if (PathCount >= 4) {
    const modal::FileRequest request{modal::FileMode::Save, "Save path", toQString(Paths().DataDir), QString()};
    if (const std::optional<QString> chosen = modal::chooseFile(this, request)) {
      if (!WritePath(PathFileTarget(fromQString(*chosen)))) {
        // The path stays on the map, still being traced, so that ending it
        // again offers to save it elsewhere.
        PathActive = true;
        PathLastX = markers[0];
        PathLastY = markers[1];
        PathRubberX = markers[2];
        PathRubberY = markers[3];
        RedrawScene();
        return;
      }
    }
  }
  DropPath();
  RedrawScene();
}

bool Tzelmap::WritePath(const std::string& fileName) {
  if (PathCount <= 3) return true;
  const PathWriteResult result =
      WritePathFile(fileName, std::span<const double>(PathCoords.data(), static_cast<size_t>(PathCount)));
  if (!result.written)
    ShowMessageBox("The path could not be saved to " + fileName + "\r" + result.reason +
                       ".\rEnd the path again to save it elsewhere.",
                   mkWarning);
  return result.written;
}

void Tzelmap::DropPath() {
  PathActive = false;
  PathLastX = PathLastY = PathRubberX = PathRubberY = -1;
  PathCount = 0;
  pathBtnTag = 0;
  showPathButton(pathBtn, "BEGINPATH", "Path");
}

}  // namespace orvanta
