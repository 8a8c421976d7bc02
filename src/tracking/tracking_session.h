// The tracking engine: what the control does with the records of its
// servers and of a replay. It answers, logs, creates and moves the scene
// objects, follows map requests and checks every moved object against the
// landmarks. It owns the objects, the list of landmarks to check and the
// session log; the screen paints a snapshot of the objects it brings up to
// date. Objects keep world positions only: where they show is the map
// scene's business.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/component_registry.h"
#include "georeference/crs_transform.h"
#include "georeference/map_crs.h"
#include "settings/config_data.h"
#include "settings/object_types.h"
#include "tracking/channel_records.h"
#include "tracking/geofence_index.h"
#include "tracking/record_cutter.h"
#include "tracking/scene_object.h"
#include "tracking/scene_snapshot.h"
#include "tracking/session_log.h"

namespace orvanta {

// A map asked for by a record. The records after it are handled while the
// host loads the map: the landmarks placed up to the request belong to the
// map it replaces, those placed after it to the new one.
struct MapRequest {
  std::string name;
  std::int32_t type = 0;
  std::uint64_t placedUpTo = 0;  // see TrackingSession::ClearPlaced
};

struct GeofenceCrossing {
  std::string object;       // the object's component name
  std::string description;  // its description, code page 1252
  std::string fence;        // the fence's name, code page 1252
  bool entering = true;
};

// What the engine tells the control it serves. The calls come on the
// thread that handles the records; a host passes them on to its own.
class TrackingHost {
 public:
  // A line for the messages center, shown at once; with noRepeat only when
  // it differs from the last line.
  virtual void PostMessage(const std::string& text, bool noRepeat) = 0;
  // Objects changed; the host repaints when it sees fit.
  virtual void SceneChanged() = 0;
  // A server or a replay asks for another map. The host loads it after the
  // batch at hand, never inside it.
  virtual void MapRequested(const MapRequest& request) = 0;
  // An object went into a geofence or out of one, in record order.
  virtual void GeofenceCrossed(const GeofenceCrossing& crossing) {}

 protected:
  ~TrackingHost() = default;
};

class TrackingSession final : public RecordBatchHandler {
 public:
  // `dataDir`: where maps named by records and object pictures are looked for.
  TrackingSession(TrackingHost& host, std::string dataDir,
                  std::function<std::unique_ptr<SessionClock>()> clockFactory = {});
  TrackingSession(const TrackingSession&) = delete;
  TrackingSession& operator=(const TrackingSession&) = delete;

  // --- records: the one way in ---
  // A batch and where it came from:
  //  - a server's channel: each record is answered, logged, applied and
  //    checked in turn; the batch's log entries reach the system before
  //    any of its replies leave, at replies.Flush();
  //  - the replay's loopback pair: the object steps only, for the replay's
  //    objects;
  //  - a replay's catch-up (its start, or its clock moved back): the
  //    replay's objects are made and take their data and positions, and
  //    nothing else happens.
  // A record that fails is dropped alone.
  void Process(const RecordOrigin& origin, std::span<const ReceivedRecord> records, ReplySink& replies) override;
  // The map on show as servers are told it, in code page 1252.
  std::string CurrentMapForAnnounce() override { return announcedMap_; }
  // Records that came back from a replay so far.
  std::uint64_t ReplayRecordsApplied() const { return replayRecordsApplied_; }
  // Where landmark alerts go when no batch is being handled.
  void SetIdleReplies(ReplySink* sink) { idleReplies_ = sink; }

  // --- what the control tells the engine ---
  // What the settings ask of the records: no replies in silent mode, map
  // requests followed or not.
  // The positions' coordinate system among them.
  void SetSettings(const struct_CONFIG_DATA& settings);
  const struct_CONFIG_DATA& Settings() const { return settings_; }
  // The map on show ("" for none): announced to servers, and which objects
  // show and which landmarks count.
  void SetMapOnShow(const std::string& path);
  const std::string& MapOnShow() const { return mapOnShow_; }
  // The coordinate system of the map on show ("" for map units). With the
  // positions' system of the settings, every position is transformed to
  // the map's as it comes in (the session log keeps what came); a position
  // that can't be transformed hides its object, with one line per object.
  // A definition PROJ can't read is named, and the map is in map units.
  void SetMapCrs(const std::string& definition);
  bool TransformsPositions() const { return toMap_ != nullptr; }
  // The way back, for what the control itself tells servers: a map point
  // as the positions' system writes it, and the decimals that keep it
  // (none when the point has no place there).
  struct PositionsPoint {
    double x = 0, y = 0;
    int decimals = 0;
  };
  std::optional<PositionsPoint> MapPointToPositions(double x, double y, int numDec) const;
  // A replay runs: its objects show instead of the live ones, live map
  // requests are refused, no alerts go to servers.
  void SetReplayActive(bool active);
  bool ReplayActive() const { return replayActive_; }
  // The operator drags the replay's slider: no alerts meanwhile.
  void SetSliderDragging(bool dragging) { sliderDragging_ = dragging; }

  // --- geofences ---
  // The fences of the data folder's file, placed on the map on show (again
  // at each map change). Lines name what can't be placed or checked. Who is
  // inside which fence is worked out again without events.
  void SetGeofences(GeofenceFile file);
  const GeofenceFile& Geofences() const { return fenceFile_; }
  std::size_t CheckedGeofences() const { return fences_.Size(); }
  // Whether the map point lies in a fence, and which (the first).
  std::optional<std::size_t> FenceAt(double x, double y);
  // Whether the file's fences are (or a new file's would be) in map units:
  // a new file is when the map has no coordinate system.
  bool FencesInMapUnits() const { return fenceFile_.fences.empty() ? !mapCrs_ : fenceFile_.mapUnits; }
  // A fence drawn on the map, as the file holds it; none, with `why`, when
  // it has no place in the file's system.
  std::optional<Geofence> FenceFromMap(const MapFence& drawn, std::string& why) const;
  // The outlines, for the screen (shared, replaced at each change).
  std::shared_ptr<const std::vector<FenceShape>> FenceShapes() const { return fenceShapes_; }

  // --- what the view options ask of the records (all off by default) ---
  struct Options {
    int trailPoints = 0;            // last positions kept per object
    bool heading = false;           // direction of the last move that shows
    std::int64_t alertQuietMs = 0;  // the same alert line at most once in this time
    // A move shows once it is this long, in world units: 3 pixels at the
    // view's scale (the control keeps it in step with the view).
    double headingStep = 3;
  };
  void SetOptions(const Options& options);
  const Options& GetOptions() const { return options_; }
  // Empties every trail (a map switch, a replay's start).
  void ClearTrails();
  // Milliseconds of a steady clock; tests set their own.
  std::function<std::int64_t()> Clock;

  // --- scene objects ---
  ComponentRegistry<TObjetoEscena> Objects;
  TObjetoEscena* FindObject(std::string_view name) const { return Objects.find(name); }
  // Creates, names and gives a picture to a scene object. Without a name it
  // is "OBJZEL_" or, for a non-user object while a replay runs, "OBJREPRO_".
  // Throws DuplicateNameError when the name is taken.
  TObjetoEscena& CreateSceneObject(bool userObject, const DataRecord& record, std::string name = {});
  // A user landmark the operator placed: created, shown, checked against,
  // and nothing else (the caller saves the object file).
  TObjetoEscena& AddUserLandmark(const DataRecord& record);
  // Deletion asked for by the operator: the object is renamed, emptied and
  // kept, and no longer checked.
  void DeleteObject(TObjetoEscena& object);
  // The replay's objects go out of sight until the replay shows them again.
  void HideReplayObjects();
  // The user objects of a map's object file, and writing them back; false
  // when the file cannot be written.
  void ReadObjectFile(const std::string& mapPath);
  bool WriteObjectFile(const std::string& mapPath);
  // The names of the objects' pictures (PictureId indexes them).
  const std::vector<std::string>& PictureNames() const { return pictureNames_; }

  // Names of the landmarks to check, sorted, each with when it was last
  // placed (a count of placings). Changed only through the calls below, so
  // the landmark cache follows.
  const std::map<std::string, std::uint64_t>& PlacedObjects() const { return placed_; }
  void AddPlaced(const std::string& name);
  void RemovePlaced(const std::string& name);
  // Sets aside the landmarks placed up to a map request's `placedUpTo`;
  // every one without it.
  static constexpr std::uint64_t kAllPlaced = UINT64_MAX;
  void ClearPlaced(std::uint64_t placedUpTo = kAllPlaced);
  // The proximity check of an object just updated against every landmark.
  void CheckLandmarks(TObjetoEscena& object);

  // --- what the screen reads ---
  // Brings `snapshot` up to date: only the objects that changed since the
  // last call are copied (every one after a change that touches them all).
  // One snapshot is kept up to date this way; it must start empty.
  void UpdateSnapshot(SceneSnapshot& snapshot);

  // --- session log ---
  SessionLogWriter SessionLog;
  bool SessionLogActive = false;
  bool BeginSessionLog();
  void EndSessionLog();

 private:
  bool ProcessServerRecord(const ChannelRef& channel, std::int32_t code, std::span<const std::uint8_t> payload,
                           ReplySink& replies);
  void ProcessReplayRecord(std::int32_t code, std::span<const std::uint8_t> payload, bool catchUp);
  // The object steps shared by live and replayed records: apply, keep the
  // landmark list, note the report, check.
  void ApplyData(TObjetoEscena& object, const std::string& name, const DataRecord& r);
  void ApplyPosition(TObjetoEscena& object, const PositionRecord& p);
  // Storing a record's position, then placing it on the map.
  void StoreData(TObjetoEscena& object, const DataRecord& r);
  void StorePosition(TObjetoEscena& object, const PositionRecord& p);
  // The stored position, in the positions' system, to the map's.
  void PlaceOnMap(TObjetoEscena& object);
  // The transform for the settings' positions' system and the map's.
  void RebuildTransform();
  // Positions in a system of their own on a map in map units: said.
  void TellIfMapHasNoCrs();
  // Whether a landmark's reach holds the point, measured as the map asks.
  bool WithinReach(double lx, double ly, double reach2, double x, double y) const;
  // A log entry could not be written: the log has stopped, and the
  // messages center says so.
  void LogFailed();
  // When and where an object was last reported: its time, trail and heading.
  void NoteReport(TObjetoEscena& object);
  // Whether an alert line for that pair may be shown now (the quiet time).
  bool AlertLineDue(const TObjetoEscena& object, const TObjetoEscena& landmark);
  bool QuietLineDue(std::uint64_t key);
  // The fences of the file in map coordinates, indexed; who is inside what.
  void PlaceFences();
  // With `quiet`, who is inside what is noted without a line or an event
  // (a replay catching up).
  void CheckFences(TObjetoEscena& object, bool quiet = false);
  // The object changed: the snapshot copies it again, the host repaints.
  void Touch(TObjetoEscena& object);
  // Everything the screen shows of the objects may have changed.
  void TouchAll();
  std::int32_t PictureIndex(const std::string& name);

  // The landmarks of PlacedObjects, in list order, flattened for the check
  // that runs on every update: position, reach and map resolved once per
  // change instead of once per record.
  struct LandmarkSpot {
    TObjetoEscena* landmark;
    double x, y, reach2;
    bool usable;  // position converts, map is "ALL" or the one on show
  };
  const std::vector<LandmarkSpot>& Landmarks();
  // Beyond a few landmarks on a map in map units, a grid over the
  // landmarks' reach: each cell lists, in the list's order, the landmarks
  // whose reach touches it, so an object looks at its own cell only.
  static constexpr std::size_t kLandmarkGridFrom = 32;
  struct LandmarkGrid {
    bool active = false;
    double minX = 0, minY = 0, cell = 0;
    int columns = 0, rows = 0;
    std::vector<std::uint32_t> first;  // cell c's spots: spots[first[c]] up to spots[first[c + 1]]
    std::vector<std::uint32_t> spots;
  };
  void BuildLandmarkGrid();
  // The clock, read once per batch of records while one is handled.
  std::int64_t Now() const { return batchMs_ >= 0 ? batchMs_ : Clock(); }
  std::int64_t batchMs_ = -1;
  void CheckLandmark(TObjetoEscena& object, const LandmarkSpot& spot);

  TrackingHost& host_;
  std::string dataDir_;
  struct_CONFIG_DATA settings_;
  std::string mapOnShow_;
  std::string mapCrsDefinition_;
  std::unique_ptr<MapCrs> mapCrs_;      // null: map units
  std::unique_ptr<CrsTransform> toMap_;  // positions to map, when both are known
  bool geodesic_ = false;                // the map is in degrees: distances in metres on the ellipsoid
  std::string announcedMap_;
  bool replayActive_ = false;
  bool sliderDragging_ = false;
  std::uint64_t replayRecordsApplied_ = 0;
  std::map<std::string, std::uint64_t> placed_;
  std::uint64_t placings_ = 0;
  std::vector<LandmarkSpot> landmarkCache_;
  LandmarkGrid landmarkGrid_;
  bool landmarksDirty_ = true;
  ReplySink* batchReplies_ = nullptr;  // the batch being handled
  ReplySink* idleReplies_ = nullptr;
  std::mt19937 random_{std::random_device{}()};
  Options options_;
  std::unordered_map<std::uint64_t, std::int64_t> alertShownAt_;  // by object and landmark or fence
  GeofenceFile fenceFile_;
  std::unique_ptr<CrsTransform> fencesToMap_;  // WGS84 fences on a map with a system
  GeofenceIndex fences_;
  std::shared_ptr<const std::vector<FenceShape>> fenceShapes_ = std::make_shared<std::vector<FenceShape>>();
  // The fences each object is inside, by its place in Objects (those
  // inside none are not kept).
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> insideFences_;
  std::vector<std::uint32_t> fenceScratch_;
  std::vector<std::string> pictureNames_;
  std::unordered_map<std::string, std::int32_t> pictureIndex_;
  PictureFiles pictureFiles_{dataDir_};
  // Objects changed since the snapshot was last brought up to date, by
  // their place in Objects.
  std::vector<std::uint32_t> touched_;
  std::vector<bool> isTouched_;
  bool allTouched_ = true;
};

}  // namespace orvanta
