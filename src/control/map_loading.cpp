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
#include "channels/datasockets.h"
#include "control/landmark_tool.h"
#include "control/overlay_layers.h"
#include "control/zoom_tool.h"
#include "scene/map_disposal.h"
#include "control/zelmap.h"
#include "georeference/geo_file.h"
#include "georeference/geo_raster.h"
#include "georeference/map_crs.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "base/number_format.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "base/text.h"
#include "base/cp1252.h"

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
  OpenMap(name, type, value, noSave, MapAsker{});
}

void Tzelmap::OpenMap(const std::string& name, int32_t type, int32_t value, bool noSave, MapAsker asker) {
  if (blank(name) || (type != 1 && type != 2)) return;
  const std::string& dataDir = paths_.DataDir;
  std::string path = extractFileDir(name).empty() ? dataDir + name : name;
  if (settings_.LoadMap) {
    std::string local = dataDir + extractFileName(path);
    if (fileExists(local)) path = local;  // the copy in the data folder wins
  }
  if (!fileExists(path)) {
    if (ReplayActive()) {
      AbandonMapLoad();
      if (!noSave) WriteObjectFile(MapOnShow());
      ResetMap(asker.placedUpTo);
      PostMessage("Requested map not found", true);
    } else {
      PostMessage("Requested map not found: " + cp1252::shownName(path), false);
    }
    return;
  }
  if (!reloadingMap_ && !previousMap_.name.empty() && SameText(path, MapOnShow())) return;  // on show already
  // The last request wins: a load still running is abandoned. The map
  // before it stays the previous map.
  const bool abandoned = AbandonMapLoad();
  if (!noSave) WriteObjectFile(MapOnShow());
  if (!MapOnShow().empty())
    previousMap_ = {MapOnShow(), static_cast<int32_t>(scene_->Kind())};
  else if (!abandoned)
    previousMap_ = {path, type};
  ResetMap(asker.placedUpTo);

  MapLoadJob::Request request;
  request.path = path;
  request.type = type;
  if (!SameText(extractFileDir(path), dataDir)) {
    PostMessage("...loading map: " + cp1252::shownName(path), true);
    request.copyTo = dataDir + extractFileName(path);
    const std::string folder = extractFileDir(path);
    for (const char* suffix : {".GEO", ".UOB"}) {
      const std::string side = extractFileName(SideFileName("", path, suffix));
      request.sideFiles.emplace_back(folder + side, dataDir + side);
    }
    // Its coordinate system and world file go with it, by the same name.
    for (const std::string& side : PlacingFilesBeside(path))
      request.sideFiles.emplace_back(side, dataDir + extractFileName(side));
  }
  // The file is copied, read and made ready to paint on a worker; records
  // keep flowing, and the map is swapped in when it is ready
  // (FinishMapLoad). A replay's clock waits for it.
  loadValue_ = value;
  loadQuietly_ = asker.record;
  request.geoFile = GeoFileName(dataDir, path);
  mapJob_ = std::make_unique<MapLoadJob>(std::move(request));
  Engine().Replay().SetHeld(true);
  if (!loadPoll_) {
    loadPoll_ = new QTimer(this);
    loadPoll_->setInterval(kLoadPollMs);
    connect(loadPoll_, &QTimer::timeout, this, &Tzelmap::PollMapLoad);
  }
  loadPoll_->start();
}

bool Tzelmap::AbandonMapLoad() {
  if (!mapJob_) return false;
  mapJob_.reset();  // cancels it and waits for its thread
  Engine().Replay().SetHeld(false);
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
    Engine().Replay().SetHeld(false);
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
  Engine()->ClearTrails();
  StopFollowing();
  if (result.type == 1) {
    // What the drawing holds that is not drawn, in one line each.
    const auto notes = result.drawing ? result.drawing->report().summary_lines() : std::vector<std::string>{};
    Retire(scene_->ShowDrawing(result.path, loadValue_, std::move(result.drawing), std::move(result.tree)));
    for (const std::string& note : notes) PostMessage(note, true);
  } else if (result.raster) {
    Retire(scene_->ShowGeoRaster(result.path, loadValue_, std::move(result.raster)));
  } else if (result.image.isNull()) {
    // A server's request never opens a box: the operator may be away, and
    // records keep coming.
    if (loadQuietly_)
      PostMessage("Map can\xB4t be loaded: " + cp1252::shownName(result.path), true);
    else
      ShowMessageBox("Map can\xB4t be loaded", mkWarning);
  } else {
    const QImage& image = result.image;
    const GeoRect extent = ReadGeoRect(GeoFileName(paths_.DataDir, result.path), image.width(), image.height());
    Retire(scene_->ShowImage(result.path, loadValue_, std::move(result.image), extent));
  }
  for (const std::string& note : result.notes) PostMessage(cp1252::shownName(note), false);
  ShowMapCrs(result.crs);
  SetLastViewEnabled(false);
  records_->PostToChannels(
      [map = Engine()->CurrentMapForAnnounce()](Tdatasockets& channels) { channels.AnnounceMap(map); });
  if (!MapOnShow().empty()) ReadObjectFile(MapOnShow());
  FitAllAction();
  ShowFrame();
}

void Tzelmap::Retire(MapScene::Retired retired) { disposal_->Dispose(std::move(retired)); }

void Tzelmap::ShowMapCrs(const std::string& definition) {
  // The engine names a definition it can't read; the scene shows the
  // map in its own units then.
  std::string error;
  scene_->SetCrs(MapOnShow().empty() || definition.empty() ? nullptr : MapCrs::Create(definition, error));
  {
    auto engine = Engine();
    engine->SetMapOnShow(MapOnShow());
    engine->SetMapCrs(MapOnShow().empty() ? std::string() : definition);
  }
  overlays_->MapChanged(scene_->Crs() ? definition : std::string());
}

void Tzelmap::ResetMap(std::uint64_t placedUpTo) {
  StopFollowing();
  Engine()->ClearPlaced(placedUpTo);
  landmarks_->Disarm();
  zoom_->CancelDrag();
  ZoomBtnMouseUp();
  Retire(scene_->Clear());
  ShowMapCrs("");
  SetLastViewEnabled(false);
  scaleLabel_->setText(ViewTransform::kResetScaleText);
  coordLabel_->setText(ViewTransform::kResetCoordinateText);
  scaleLabel_->adjustSize();
  coordLabel_->adjustSize();
  RedrawScene();
}

void Tzelmap::LoadLegend(const std::string& fileName) {
  if (blank(fileName)) return;
  legendImage_->clear();
  QImage image = LoadImageFile(fileName);
  if (image.isNull()) {
    ShowMessageBox("Legend image can\xB4t be loaded", mkWarning);
    return;
  }
  legendImage_->setPixmap(QPixmap::fromImage(image));
  legendImage_->adjustSize();
}

}  // namespace orvanta
