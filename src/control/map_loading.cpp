// Loading a map: where the file is, copying it and its side files into the
// data folder, resetting the map state, reading the drawing or the image,
// announcing it to the servers, its user objects and the first fit.
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <utility>

#include "settings/config_data.h"
#include "platform/message_box.h"
#include "platform/progress_form.h"
#include "platform/image_loading.h"
#include "control/zelmap.h"
#include "georeference/geo_file.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "base/number_format.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "base/text.h"

namespace orvanta {

namespace {

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// How often the control looks at a running load.
constexpr int kLoadPollMs = 30;
// Reader messages waiting for their turn on the progress form beyond this
// many are passed over: a drawing full of bad entities must not keep the
// form open for hours.
constexpr size_t kMaxWaitingLines = 3;

}  // namespace

void Tzelmap::OpenMap(const std::string& name, int32_t type, int32_t value, bool noSave) {
  if (blank(name) || (type != 1 && type != 2)) return;
  const std::string& dataDir = Paths().DataDir;
  std::string path = extractFileDir(name).empty() ? dataDir + name : name;
  if (settings_.LoadMap) {
    std::string local = dataDir + extractFileName(path);
    if (fileExists(local)) path = local;  // the copy in the data folder wins
  }
  if (!fileExists(path)) {
    if (ReplayActive) {
      AbandonMapLoad();
      if (!noSave) WriteObjectFile(mapOnShow_);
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
  if (!ReloadingMap && !PrevMapFile.empty() && SameText(path, mapOnShow_)) return;  // on show already
  // The last request wins: a load still running is abandoned. The map
  // before it stays the previous map.
  const bool abandoned = AbandonMapLoad();
  if (!noSave) WriteObjectFile(mapOnShow_);
  if (!MapFile.empty()) {
    PrevMapType = MapType;
    PrevMapFile = MapFile;
    PrevMapValue = MapValue;
  } else if (!abandoned) {
    PrevMapType = type;
    PrevMapFile = path;
    PrevMapValue = value;
  }
  ResetMap();

  MapLoadJob::Request request;
  request.path = path;
  request.type = type;
  if (!SameText(extractFileDir(path), dataDir)) {
    PostMessage("...loading map: " + path, true);
    request.copyTo = dataDir + extractFileName(path);
    const std::string folder = extractFileDir(path);
    for (const char* suffix : {".GEO", ".UOB"}) {
      const std::string side = extractFileName(SideFileName("", path, suffix));
      request.sideFiles.emplace_back(folder + side, dataDir + side);
    }
  }
  lastViewBtn->setEnabled(false);
  View.ExtMax = {-1e10, -1e10, -1e10};
  View.ExtMin = {1e10, 1e10, 1e10};
  // The file is copied and read on a worker; records keep flowing, and the
  // map is swapped in when it is ready (FinishMapLoad).
  loadValue_ = value;
  loadQuietly_ = loadFromServer_;
  mapJob_ = std::make_unique<MapLoadJob>(std::move(request));
  if (!loadPoll_) {
    loadPoll_ = new QTimer(this);
    loadPoll_->setInterval(kLoadPollMs);
    connect(loadPoll_, &QTimer::timeout, this, &Tzelmap::PollMapLoad);
  }
  loadPoll_->start();
}

void Tzelmap::MapRequested(const std::string& name, int32_t type) {
  // Never inside the batch that asked: the load starts once the records in
  // hand are answered and logged. Requests made meanwhile replace it.
  const bool scheduled = pendingRequest_.has_value();
  pendingRequest_ = MapRequest{name, type};
  if (scheduled) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!pendingRequest_) return;
        const MapRequest request = *std::exchange(pendingRequest_, std::nullopt);
        loadFromServer_ = true;
        OpenMap(request.name, request.type, -1, false);
        loadFromServer_ = false;
      },
      Qt::QueuedConnection);
}

bool Tzelmap::AbandonMapLoad() {
  if (!mapJob_) return false;
  mapJob_.reset();  // cancels it and waits for its thread
  loadCopyReported_ = false;
  if (loadPoll_) loadPoll_->stop();
  CloseProgressForm();
  return true;
}

void Tzelmap::WaitForMapLoad() {
  if (!mapJob_) return;
  mapJob_->wait();
  PollMapLoad();
  CloseProgressForm();
}

void Tzelmap::PollMapLoad() {
  MapLoadJob::Progress progress;
  bool finished = false;
  if (mapJob_) {
    finished = mapJob_->finished();  // before the progress, so none of it is missed
    progress = mapJob_->takeProgress();
    if (progress.copied && !loadCopyReported_) {
      loadCopyReported_ = true;
      PostMessage("Data map transferred", true);
    }
  }
  ShowLoadProgress(progress);
  if (finished) {
    std::unique_ptr<MapLoadJob> job = std::move(mapJob_);
    loadCopyReported_ = false;
    FinishMapLoad(job->takeResult());
  }
  // The form stays while its last line is to be read.
  if (!mapJob_ && progressQueue_.empty() && QDateTime::currentMSecsSinceEpoch() >= progressUntil_) {
    CloseProgressForm();
    if (loadPoll_) loadPoll_->stop();
  }
}

void Tzelmap::ShowLoadProgress(const MapLoadJob::Progress& progress) {
  for (const ProgressLine& line : progress.newLines) {
    if (!progressQueue_.empty() && line.text.empty()) {
      progressQueue_.back().holdMs += line.holdMs;  // a pause after the line before
      continue;
    }
    progressQueue_.push_back(line);
  }
  while (progressQueue_.size() > kMaxWaitingLines) progressQueue_.pop_front();
  // The form shows while the reader works and while its last lines are read.
  if (progress.shown && !progressForm_ && !designing() && (!progress.closed || !progressQueue_.empty())) {
    progressForm_ = std::make_unique<TfrmProBar>(this);
    progressForm_->MaxSteps = progress.maxSteps;
    progressForm_->show();
  }
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  while (!progressQueue_.empty() && now >= progressUntil_) {
    const ProgressLine line = progressQueue_.front();
    progressQueue_.pop_front();
    if (progressForm_) progressForm_->SetProgressText(line.text);
    progressUntil_ = now + line.holdMs;
  }
  if (progressForm_) {
    const int64_t steps = progress.steps - progressShownSteps_;
    if (steps > 0) progressForm_->StepProgress(static_cast<int>(std::min<int64_t>(steps, INT32_MAX)));
    progressShownSteps_ = progress.steps;
  }
}

void Tzelmap::CloseProgressForm() {
  if (progressForm_) progressForm_->CloseProgress();
  progressForm_.reset();
  progressQueue_.clear();
  progressUntil_ = 0;
  progressShownSteps_ = 0;
}

void Tzelmap::FinishMapLoad(MapLoadJob::Result result) {
  if (result.outcome == MapLoadJob::Outcome::Cancelled) return;
  if (result.outcome == MapLoadJob::Outcome::CopyFailed) {
    PostMessage("Map can\xB4t be loaded", true);  // the control stays without a map
    return;
  }
  // Trails and a followed object belong to the map that goes.
  Engine.ClearTrails();
  StopFollowing();
  MapType = result.type;
  MapFile = result.path;
  MapValue = loadValue_;
  if (result.type == 1) {
    View.ZoomStep = 1.25;
    // What the drawing holds that is not drawn, in one line each.
    const auto notes = result.drawing ? result.drawing->report().summary_lines() : std::vector<std::string>{};
    LoadVectorMap(result.path, std::move(result.drawing), std::move(result.readerMessages));
    BuildDrawingTree();
    for (const std::string& note : notes) PostMessage(note, true);
  } else {
    View.ZoomStep = 0.1;
    LoadRasterMap(result.path, std::move(result.image));
  }
  if (DataSockets) DataSockets->AnnounceMap(mapOnShow_);
  if (!mapOnShow_.empty()) ReadObjectFile(mapOnShow_);
  Engine.LandmarksChanged();  // which landmarks count depends on the map on show
  FitAllAction();
}

void Tzelmap::ResetMap() {
  StopFollowing();
  mapImage->fill(toQColor(BackColor));
  HideObjects(TObjetoEscena::kAllMaps);
  Engine.ClearPlaced();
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
  SetMapOnShow("", 0);
}

void Tzelmap::LoadVectorMap(const std::string& path, std::unique_ptr<dxf::DXF_Object> drawing,
                            std::vector<std::string> readerMessages) {
  ReaderMessages = std::move(readerMessages);
  SetMapOnShow("", 0);
  Drawing = drawing ? std::move(drawing)
                    : std::make_unique<dxf::DXF_Object>(dxf::DXF_Object::empty_t{}, dxf::DXF_Object::error_name);
  dxf::Coord3 mx = Drawing->extent_max(), mn = Drawing->extent_min();
  View.ExtMax = {mx.x, mx.y, mx.z};
  View.ExtMin = {mn.x, mn.y, mn.z};
  if (!Drawing->failed()) {
    DxfLoaded = true;
    SetMapOnShow(path, 1);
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

void Tzelmap::LoadRasterMap(const std::string& path, QImage image) {
  SourceBitmap = QImage();
  SetMapOnShow("", 0);
  if (image.isNull()) {
    MapType = 0;
    MapFile.clear();
    MapValue = -1;
    // A server's request never opens a box: the operator may be away, and
    // records keep coming.
    if (loadQuietly_)
      PostMessage("Map can\xB4t be loaded: " + path, true);
    else
      ShowMessageBox("Map can\xB4t be loaded", mkWarning);
    return;
  }
  SourceBitmap = std::move(image);
  SetMapOnShow(path, 2);
  GeoRect extent = ReadGeoRect(GeoFileName(Paths().DataDir, path), SourceBitmap.width(), SourceBitmap.height());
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
