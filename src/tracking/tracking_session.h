// The tracking engine: what the control does with the records of its
// servers and of a replay. It answers, logs, creates and moves the scene
// objects, follows map requests and checks every moved object against the
// landmarks. It owns the objects, the list of landmarks to check and the
// session log; the control around it paints what it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>
#include <span>
#include <string>
#include <vector>

#include "base/component_registry.h"
#include "tracking/channel_records.h"
#include "tracking/record_cutter.h"
#include "tracking/scene_object.h"
#include "settings/config_data.h"
#include "tracking/session_log.h"

namespace orvanta {

// The picture a new object is drawn with: the host's index and its size.
struct ObjectPicture {
  std::int32_t id = -1;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// What the engine asks of the control it serves.
class TrackingHost : public SceneContext {
 public:
  // A line for the messages center, shown at once; with noRepeat only when
  // it differs from the last line.
  virtual void PostMessage(const std::string& text, bool noRepeat) = 0;
  // Something on the map changed; the host repaints when it sees fit.
  virtual void SceneChanged() = 0;
  // A server or a replay asks for another map. The host loads it after the
  // batch at hand, never inside it.
  virtual void MapRequested(const std::string& name, std::int32_t type) = 0;
  virtual ObjectPicture PictureFor(std::int32_t type, std::int32_t id) = 0;
  // While the view is busy, objects take their data without being placed.
  virtual bool ViewBusy() const = 0;

 protected:
  ~TrackingHost() = default;
};

class TrackingSession final : public RecordBatchHandler {
 public:
  explicit TrackingSession(TrackingHost& host,
                           std::function<std::unique_ptr<SessionClock>()> clockFactory = {});
  TrackingSession(const TrackingSession&) = delete;
  TrackingSession& operator=(const TrackingSession&) = delete;

  // --- records ---
  // A batch from a server channel: each record is answered, logged, applied
  // and checked in turn; the batch's log entries reach the system before
  // any of its replies leave. A record that fails is dropped alone.
  void ProcessLiveBatch(const ChannelRef& channel, std::span<const ReceivedRecord> records,
                        ReplySink& replies) override;
  // One record inside a batch whose replies go to `replies`; false when it
  // went no further (its reply could not be sent, an unknown code).
  bool ProcessLiveRecord(const ChannelRef& channel, std::int32_t code, std::span<const std::uint8_t> payload,
                         ReplySink& replies);
  // Records that came back from a replay: the object steps only.
  void ProcessReplayBatch(std::span<const ReceivedRecord> records) override;
  // Records that came back from a replay so far.
  std::uint64_t ReplayRecordsApplied = 0;
  // The map on show, for the announcement on a new connection.
  std::string CurrentMapForAnnounce() override;
  void ProcessReplayRecord(std::int32_t code, std::span<const std::uint8_t> payload);
  // The proximity check of an object just updated against every landmark.
  void CheckLandmarks(TObjetoEscena& object);
  // What the settings ask of the records: no replies in silent mode, map
  // requests followed or not.
  void SetSettings(const struct_CONFIG_DATA& settings) { settings_ = settings; }
  const struct_CONFIG_DATA& Settings() const { return settings_; }
  // The map on show ("" for none): announced to servers, and which
  // landmarks count.
  void SetMapOnShow(const std::string& path);
  const std::string& MapOnShow() const { return mapOnShow_; }
  // Where landmark alerts go when no batch is being handled.
  void SetIdleReplies(ReplySink* sink) { idleReplies_ = sink; }

  // --- scene objects ---
  ComponentRegistry<TObjetoEscena> Objects;
  // Names of the landmarks to check, sorted, without duplicates. Changed
  // only through the calls below, so the landmark cache follows.
  const std::set<std::string>& PlacedObjects() const { return placed_; }
  void AddPlaced(const std::string& name);
  void RemovePlaced(const std::string& name);
  void ClearPlaced();
  // A landmark moved or one of the map-on-show conditions changed.
  void LandmarksChanged() { landmarksDirty_ = true; }

  // Creates, names and gives a picture to a scene object; the name is
  // "OBJZEL_" or, for a non-user object while a replay runs, "OBJREPRO_".
  // Throws DuplicateNameError when the name is taken.
  TObjetoEscena& CreateSceneObject(bool userObject, const DataRecord& record);
  TObjetoEscena* FindObject(std::string_view name) const { return Objects.find(name); }
  void HideObjects(const std::string& mapName);
  void ShowObjects(const std::string& mapName);
  // Hides the replay's objects and clears their shown flags.
  void HideReplayObjects();
  // The control the objects are placed on.
  TrackingHost& Host() const { return host_; }
  // Deletion asked for by the operator: the object is renamed, emptied and
  // kept, and no longer checked.
  void DeleteObject(TObjetoEscena& object);
  // The user objects of a map's object file, and writing them back.
  void ReadObjectFile(const std::string& dataDir, const std::string& mapPath);
  void WriteObjectFile(const std::string& dataDir, const std::string& mapPath);

  bool ReplayActive = false;
  bool SliderDragging = false;

  // --- what the view options ask of the records (all off by default) ---
  struct Options {
    int trailPoints = 0;         // last positions kept per object
    bool heading = false;        // direction of the last real move
    std::int64_t alertQuietMs = 0;  // the same alert line at most once in this time
  };
  void SetOptions(const Options& options);
  const Options& GetOptions() const { return options_; }
  // Empties every trail (a map switch, a replay's start).
  void ClearTrails();
  // Milliseconds of a steady clock; tests set their own.
  std::function<std::int64_t()> Clock;

  // --- session log ---
  SessionLogWriter SessionLog;
  bool SessionLogActive = false;
  bool BeginSessionLog(const std::string& dataDir);
  void EndSessionLog();

 private:
  // The object steps shared by live and replayed records: apply (placing it
  // unless storeOnly), keep the landmark list, check, repaint.
  void ApplyData(TObjetoEscena& object, const std::string& name, const DataRecord& r, bool storeOnly);
  void ApplyPosition(TObjetoEscena& object, const PositionRecord& p, bool storeOnly);
  void LogFailed() { SessionLogActive = SessionLog.Active(); }
  // When and where an object was last reported: its time, trail and heading.
  void NoteReport(TObjetoEscena& object);
  // Whether an alert line for that pair may be shown now (the quiet time).
  bool AlertLineDue(const TObjetoEscena& object, const TObjetoEscena& landmark);

  // The landmarks of PlacedObjects, in list order, flattened for the check
  // that runs on every update: position, reach and map resolved once per
  // change instead of once per record.
  struct LandmarkSpot {
    TObjetoEscena* landmark;
    double x, y, reach2;
    bool usable;  // position converts, map is "ALL" or the one on show
  };
  const std::vector<LandmarkSpot>& Landmarks();

  TrackingHost& host_;
  struct_CONFIG_DATA settings_;
  std::string mapOnShow_;
  std::set<std::string> placed_;
  std::vector<LandmarkSpot> landmarkCache_;
  bool landmarksDirty_ = true;
  ReplySink* batchReplies_ = nullptr;  // the batch being handled
  ReplySink* idleReplies_ = nullptr;
  std::mt19937 random_{std::random_device{}()};
  Options options_;
  std::unordered_map<std::uint64_t, std::int64_t> alertShownAt_;  // by object and landmark
};

}  // namespace orvanta
