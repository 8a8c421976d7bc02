#include "scene/map_loader.h"

#include "platform/image_loading.h"
#include "base/files.h"
#include "georeference/map_crs.h"

namespace orvanta {

namespace {

// Thrown through the reader when the job is abandoned. Not a std::exception,
// so no handler of the reader's that drops one bad entity catches it.
struct LoadCancelled {};

}  // namespace

// The reader's progress, kept for the control to poll. The reader's pauses
// do not block: they become the time its line stays on the form.
class MapLoadJob::Sink final : public dxf::ProgressSink {
 public:
  explicit Sink(MapLoadJob& job) : job_(job) {}

  void SetMaxSteps(int32_t steps) override {
    std::lock_guard lock(job_.mutex_);
    job_.progress_.maxSteps = steps;
  }
  void ShowProgress() override {
    std::lock_guard lock(job_.mutex_);
    job_.progress_.shown = true;
  }
  void SetProgressText(const std::string& text) override {
    std::lock_guard lock(job_.mutex_);
    job_.progress_.newLines.push_back({text, 0});
  }
  void StepProgress(int32_t n) override {
    if (job_.cancelled_) throw LoadCancelled{};
    std::lock_guard lock(job_.mutex_);
    job_.progress_.steps += n;
  }
  void Pause(int32_t ms) override {
    std::lock_guard lock(job_.mutex_);
    if (!job_.progress_.newLines.empty()) job_.progress_.newLines.back().holdMs += ms;
    else job_.progress_.newLines.push_back({std::string(), ms});
  }
  void CloseProgress() override {
    std::lock_guard lock(job_.mutex_);
    job_.progress_.closed = true;
  }

 private:
  MapLoadJob& job_;
};

MapLoadJob::MapLoadJob(Request request) : request_(std::move(request)), thread_([this] { run(); }) {}

MapLoadJob::~MapLoadJob() {
  cancel();
  wait();
}

void MapLoadJob::wait() {
  if (thread_.joinable()) thread_.join();
}

MapLoadJob::Progress MapLoadJob::takeProgress() {
  std::lock_guard lock(mutex_);
  Progress out = progress_;
  progress_.newLines.clear();
  return out;
}

MapLoadJob::Result MapLoadJob::takeResult() {
  wait();
  return std::move(result_);
}

void MapLoadJob::run() {
  Result result;
  result.type = request_.type;
  result.path = request_.path;
  auto goOn = [this] { return !cancelled_.load(); };
  try {
    if (!request_.copyTo.empty()) {
      if (!copyFile(request_.path, request_.copyTo, goOn)) {
        result.outcome = cancelled_ ? Outcome::Cancelled : Outcome::CopyFailed;
        throw result.outcome;
      }
      // Side files that are missing or cannot be copied are passed over.
      for (const auto& [from, to] : request_.sideFiles)
        if (fileExists(from)) copyFile(from, to, goOn);
      result.path = request_.copyTo;
      std::lock_guard lock(mutex_);
      progress_.copied = true;
    }
    if (cancelled_) throw LoadCancelled{};
    if (request_.type == 1) {
      Sink sink(*this);
      try {
        result.drawing = std::make_unique<dxf::DXF_Object>(result.path, &result.readerMessages, &sink);
        // Empty layers go; the rest is what the painter walks.
        if (!result.drawing->failed()) {
          result.drawing->purge_empty();
          result.drawing->fill_tree(result.tree);
        }
      } catch (const std::exception&) {
        result.drawing.reset();  // unreadable: the control treats it as a failed read
      }
    } else {
      std::string error;
      if (request_.geoFile.empty() || !fileExists(request_.geoFile))
        result.raster = GeoRaster::Open(result.path, error);
      if (!error.empty()) result.notes.push_back(error);
      if (result.raster) {
        result.crs = result.raster->Crs();
      } else {
        QImage image = LoadImageFile(result.path);
        if (!image.isNull()) result.image = image.convertToFormat(QImage::Format_RGB32);
      }
    }
    if (result.crs.empty()) {
      std::string error;
      result.crs = ReadPrjBeside(result.path, error);
      if (!error.empty()) result.notes.push_back(error);
    }
    result.outcome = cancelled_ ? Outcome::Cancelled : Outcome::Loaded;
  } catch (const LoadCancelled&) {
    result.drawing.reset();
    result.outcome = Outcome::Cancelled;
  } catch (Outcome) {
    // copy failed or cancelled: the outcome says which
  } catch (...) {
    // Out of memory or the like: the map could not be read.
    result.drawing.reset();
    result.image = QImage();
    result.raster.reset();
    result.outcome = Outcome::Loaded;
  }
  result_ = std::move(result);
  finished_ = true;
}

}  // namespace orvanta
