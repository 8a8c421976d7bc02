// Loading a map: where the file is, copying it and its side files into the
// data folder, resetting the map state, reading the drawing or the image,
// announcing it to the servers, its user objects and the first fit.
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "config/config_data.h"
#include "config/message_box.h"
#include "config/progress_form.h"
#include "control/image_loading.h"
#include "control/zelmap.h"
#include "georeference/geo_file.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/number_format.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "platform/text.h"

namespace orvanta {

namespace {

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The progress form as the DXF reader sees it: real pauses keep each message
// readable while the reader holds the user-interface thread.
class ProgressFormSink : public dxf::ProgressSink {
 public:
  explicit ProgressFormSink(QWidget* owner) : form_(owner) {}
  void SetMaxSteps(int32_t steps) override { form_.MaxSteps = steps; }
  void ShowProgress() override { form_.show(); }
  void SetProgressText(const std::string& text) override { form_.SetProgressText(text); }
  void StepProgress(int32_t n) override { form_.StepProgress(n); }
  void Refresh() override { form_.repaint(); }
  void Pause(int32_t ms) override {
    if (qEnvironmentVariableIsSet("ORVANTA_NO_PAUSES")) return;
    QThread::msleep(static_cast<unsigned long>(ms));
  }
  void CloseProgress() override { form_.CloseProgress(); }

 private:
  TfrmProBar form_;
};

}  // namespace

void Tzelmap::OpenMap(const std::string& name, int32_t type, int32_t value, bool noSave) {
  if (blank(name) || (type != 1 && type != 2)) return;
  const std::string& dataDir = Paths().DataDir;
  std::string path = extractFileDir(name).empty() ? dataDir + name : name;
  if (ConfigData.LoadMap) {
    std::string local = dataDir + extractFileName(path);
    if (fileExists(local)) path = local;  // the copy in the data folder wins
  }
  if (!fileExists(path)) {
    if (ReplayActive) {
      if (!noSave) WriteObjectFile(ConfigData.CurrentMap);
      ResetMap();
      lastViewBtn->setEnabled(false);
      View.ExtMax = {-1e10, -1e10, -1e10};
      View.ExtMin = {1e10, 1e10, 1e10};
      PostMessage("Requested map not found", true);
    } else {
      PostMessage("Requested map not found: " + path, false);
    }
    return;
  }
  if (!PrevMapFile.empty() && SameText(path, ConfigData.CurrentMap)) return;  // on show already
  if (!noSave) WriteObjectFile(ConfigData.CurrentMap);
  if (!MapFile.empty()) {
    PrevMapType = MapType;
    PrevMapFile = MapFile;
    PrevMapValue = MapValue;
  } else {
    PrevMapType = type;
    PrevMapFile = path;
    PrevMapValue = value;
  }
  ResetMap();

  if (!SameText(extractFileDir(path), dataDir)) {
    PostMessage("...loading map: " + path, true);
    std::string copy = dataDir + extractFileName(path);
    if (!copyFile(path, copy)) {
      PostMessage("Map can\xB4t be loaded", true);
      return;
    }
    std::string folder = extractFileDir(path);
    for (const char* suffix : {".GEO", ".UOB"}) {
      std::string side = extractFileName(SideFileName("", path, suffix));
      if (fileExists(folder + side)) copyFile(folder + side, dataDir + side);
    }
    path = copy;
    PostMessage("Data map transferred", true);
  }

  lastViewBtn->setEnabled(false);
  View.ExtMax = {-1e10, -1e10, -1e10};
  View.ExtMin = {1e10, 1e10, 1e10};
  MapType = type;
  MapFile = path;
  MapValue = value;
  if (type == 1) {
    View.ZoomStep = 1.25;
    LoadVectorMap(path);
    BuildDrawingTree();
  } else {
    View.ZoomStep = 0.1;
    LoadRasterMap(path);
  }
  if (DataSockets) DataSockets->AnnounceMap(ConfigData.CurrentMap);
  if (!ConfigData.CurrentMap.empty()) ReadObjectFile(ConfigData.CurrentMap);
  landmarksDirty_ = true;  // which landmarks count depends on the map on show
  FitAllAction();
}

void Tzelmap::ResetMap() {
  mapImage->fill(toQColor(BackColor));
  HideObjects(TObjetoEscena::kAllMaps);
  PlacedObjects.clear();
  landmarksDirty_ = true;
  lastViewBtn->setEnabled(false);
  DxfLoaded = false;
  View.ExtMax = {-1e10, -1e10, -1e10};
  View.ExtMin = {1e10, 1e10, 1e10};
  View.ScaleLeft = View.ScaleRight = View.SavedScaleLeft = View.SavedScaleRight = 1.0f;
  OperationMode = 0;
  MapType = 0;
  MapFile.clear();
  MapValue = -1;
  View.ZoomStep = 1.0;
  View.ResetLabels();
  scaleLabel->setText(ViewTransform::kResetScaleText);
  coordLabel->setText(ViewTransform::kResetCoordinateText);
  scaleLabel->adjustSize();
  coordLabel->adjustSize();
  ZoomInRepeat = ZoomOutRepeat = VectorDragging = false;
  zoomRepeatTimer->stop();
  DrawingTree.clear();
  ReaderMessages.clear();
  Drawing.reset();
  BuildDrawingTree();
  View.ViewBusy = false;
  LandmarkArmed = false;
  View.VectorViewValid = false;
  SourceBitmap = QImage();
  View.setSourceSize(0, 0);
  View.WorkingHeight = View.WorkingWidth = 0;
  View.RasterZoom = 1.0;
  View.ViewCurrent.RasterViewKind = View.ViewPrevious.RasterViewKind = 0;
  ConfigData.CurrentMap.clear();
  ConfigData.CurrentMapType = 0;
}

void Tzelmap::LoadVectorMap(const std::string& path) {
  ReaderMessages.clear();
  ConfigData.CurrentMap.clear();
  ConfigData.CurrentMapType = 0;
  try {
    ProgressFormSink progress(this);
    Drawing = std::make_unique<dxf::DXF_Object>(path, &ReaderMessages, &progress);
  } catch (const std::exception&) {
    Drawing = std::make_unique<dxf::DXF_Object>(dxf::DXF_Object::empty_t{}, dxf::DXF_Object::error_name);
  }
  dxf::Coord3 mx = Drawing->extent_max(), mn = Drawing->extent_min();
  View.ExtMax = {mx.x, mx.y, mx.z};
  View.ExtMin = {mn.x, mn.y, mn.z};
  if (!Drawing->failed()) {
    DxfLoaded = true;
    ConfigData.CurrentMap = path;
    ConfigData.CurrentMapType = 1;
  } else {
    ResetMap();
  }
  View.FitDrawing(View.ExtMin, View.ExtMax);
  View.VectorViewValid = DxfLoaded;
}

void Tzelmap::BuildDrawingTree() {
  DrawingTree.clear();
  if (!Drawing) return;
  Drawing->purge_empty();
  if (Drawing->layer_count() > 0)
    Drawing->fill_tree(DrawingTree);
  else
    Drawing.reset();  // an empty vector map
}

void Tzelmap::LoadRasterMap(const std::string& path) {
  SourceBitmap = QImage();
  ConfigData.CurrentMap.clear();
  ConfigData.CurrentMapType = 0;
  QImage image = LoadImageFile(path);
  if (image.isNull()) {
    MapType = 0;
    MapFile.clear();
    MapValue = -1;
    ShowMessageBox("Map can\xB4t be loaded", mkWarning);
    return;
  }
  SourceBitmap = image.convertToFormat(QImage::Format_RGB32);
  ConfigData.CurrentMap = path;
  ConfigData.CurrentMapType = 2;
  GeoRect extent = ReadGeoRect(GeoFileName(Paths().DataDir, path), SourceBitmap.width(), SourceBitmap.height());
  ConfigData.RasterXMin = extent.x0;
  ConfigData.RasterYMin = extent.y0;
  ConfigData.RasterXMax = extent.x1;
  ConfigData.RasterYMax = extent.y1;
  View.setSourceSize(SourceBitmap.width(), SourceBitmap.height());
  View.setRasterExtent(extent.x0, extent.y0, extent.x1, extent.y1);
  View.RasterStep = SourceBitmap.width() < SourceBitmap.height() ? roundToInt(SourceBitmap.height() / 20.0)
                                                                 : roundToInt(SourceBitmap.width() / 20.0);
}

void Tzelmap::LoadLegend(const std::string& fileName) {
  if (blank(fileName)) return;
  legendImage->clear();
  QImage image = LoadImageFile(fileName);
  if (image.isNull()) {
    ShowMessageBox("Legend image can\xB4t be loaded", mkWarning);
    return;
  }
  legendImage->setPixmap(QPixmap::fromImage(image));
  legendImage->adjustSize();
}

}  // namespace orvanta
