// Reading a map off the user-interface thread. A job copies the map into
// the data folder when it lies elsewhere, then reads the drawing and builds
// its paint tree, or reads the image, while records keep flowing. The
// control polls the job for its progress and, once it has finished, swaps
// the map into the scene on its own thread.
#pragma once

#include <QImage>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dxf/dxf_object.h"
#include "georeference/geo_raster.h"

namespace orvanta {

// A message of the reader and how long it should stay readable.
struct ProgressLine {
  std::string text;
  int32_t holdMs = 0;
};

class MapLoadJob {
 public:
  struct Request {
    std::string path;  // the map file to read
    int32_t type = 1;  // 1 drawing, 2 image
    // When set, `path` is first copied here, with each side file pair.
    std::string copyTo;
    std::vector<std::pair<std::string, std::string>> sideFiles;
    // An image with this ".GEO" file is read whole and placed by it, as
    // always; without one, an image that places itself is read through
    // GDAL, window by window.
    std::string geoFile;
  };

  enum class Outcome { Running, Loaded, CopyFailed, Cancelled };

  // What the control takes over when the job has finished.
  struct Result {
    Outcome outcome = Outcome::Running;
    int32_t type = 1;
    std::string path;  // the file that was read (the copy, if any)
    std::unique_ptr<dxf::DXF_Object> drawing;  // none when it could not be read
    std::vector<dxf::TreeLine> tree;           // the drawing's layers and lists, as painted
    std::vector<std::string> readerMessages;
    QImage image;  // Format_RGB32, null when it could not be read
    std::unique_ptr<GeoRaster> raster;  // an image that places itself, instead of `image`
    // The map's coordinate system: the raster's own, else the ".prj"
    // beside the map; empty for map units.
    std::string crs;
    std::vector<std::string> notes;  // lines for the messages center
  };

  // What the progress form shows, taken by the control as it polls.
  struct Progress {
    bool shown = false;  // the reader asked for the form
    bool closed = false;
    int32_t maxSteps = 0;
    int64_t steps = 0;
    bool copied = false;  // the copy into the data folder is done
    std::vector<ProgressLine> newLines;  // since the last poll
  };

  explicit MapLoadJob(Request request);
  // Abandons the job if it still runs and waits for its thread.
  ~MapLoadJob();
  MapLoadJob(const MapLoadJob&) = delete;
  MapLoadJob& operator=(const MapLoadJob&) = delete;

  const Request& request() const { return request_; }
  // The job stops at its next step; its result is then Cancelled.
  void cancel() { cancelled_ = true; }
  bool finished() const { return finished_; }
  void wait();
  Progress takeProgress();
  // Once finished: the result, taken once.
  Result takeResult();

 private:
  class Sink;
  void run();

  Request request_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;  // guards progress_
  Progress progress_;
  Result result_;
  std::thread thread_;
};

}  // namespace orvanta
