// A scene object: one tracked vehicle, server landmark, user landmark or
// replayed object on the map. It keeps the object's last DataRecord (as
// ObjectData: its user fields apart), its map,
// its state and its world position; the map scene projects and paints it.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "base/component_registry.h"
#include "tracking/object_data.h"
#include "tracking/trail.h"
#include "tracking/wire_records.h"

namespace orvanta {

enum ObjectState : int32_t { osDeleted = -1, osOrdinary = 1, osLandmark = 2 };

class TObjetoEscena {
  std::string name_;  // first: a lookup by name reads it, then the fields below

 public:
  // Create, without naming and picture: the engine names the object
  // (ObjectName) and gives it its picture. A map named in the record is
  // looked for in `dataDir`.
  TObjetoEscena(bool userObject, const DataRecord& record, const std::string& dataDir);

  // "OBJZEL_" + type + "_e" + id, or "OBJREPRO_" for a replayed object.
  static std::string ObjectName(int32_t type, int32_t id, bool replay = false);
  // The same name written into `buffer` (no allocation, for lookups on the
  // record path); the view points into the buffer.
  struct NameBuffer {
    char chars[48];
  };
  static std::string_view ObjectName(int32_t type, int32_t id, bool replay, NameBuffer& buffer);
  static constexpr const char* kLivePrefix = "OBJZEL_";
  static constexpr const char* kReplayPrefix = "OBJREPRO_";
  static constexpr const char* kAllMaps = "ALL";

  // Apply a record; false when X, Y or Z does not convert (then nothing of
  // the record is applied).
  bool StoreData(const DataRecord& record, const std::string& dataDir);
  bool StorePosition(const PositionRecord& record);
  // Renamed "OBJDELETED__" + a random number, emptied, hidden; kept.
  void MarkDeleted(ComponentRegistry<TObjetoEscena>& owner, std::mt19937& random);

  // "TYPE 101  ID 7" + "\r" + description (no line break without one).
  std::string Hint() const;
  bool IsLandmark() const { return Data.landmark; }
  // A replay's object ("OBJREPRO_"), and one of the live world ("OBJZEL_":
  // the servers' objects and the user's).
  bool IsReplayed() const { return name_.find(kReplayPrefix) != std::string::npos; }
  bool IsLive() const { return name_.find(kLivePrefix) != std::string::npos; }
  // Whether the map on show shows it: its map is "ALL" or the one on show
  // (a user object only on its own map), it has a picture and a position,
  // and it belongs to what is shown now, the replay's objects that have
  // come on during a replay and the live ones otherwise.
  bool ShownOn(const std::string& mapOnShow, bool replayActive) const;

  // Registry access to the component name.
  const std::string& componentName() const { return name_; }
  void setComponentName(std::string name) { name_ = std::move(name); }

  // --- fields: what every position reads and writes comes first, so a
  // record touches few cache lines of its object ---
  int32_t State = osOrdinary;
  // The stored X and Y as numbers, kept in step with their texts so the
  // landmark check never converts text; PositionValid is false while the
  // texts do not convert (an object created from such a record).
  double WorldX = 0, WorldY = 0;
  bool PositionValid = false;
  // Its position could not be placed on the map, and the operator was told.
  bool OffMapTold = false;
  bool UserObject = false;
  bool ReplayShown = false;
  int32_t PictureId = -1;  // the engine's picture name, -1 when cleared
  std::uint32_t Slot = 0;  // its place among the engine's objects
  std::int64_t LastReportMs = -1;  // when its last record came, on the engine's clock
  ObjectData Data;

  // What the map's view options draw (all unused while they are off).
  Trail Track;                     // its last positions
  // The direction of its last move that shows on the screen, in world
  // units (y up), from the position where that move began.
  double HeadingX = 0, HeadingY = 0;
  bool HasHeading = false;
  double HeadingFromX = 0, HeadingFromY = 0;
  bool HeadingAnchored = false;

  std::string MapName;
  std::string PreviousName;
  int32_t PreviousState = 0;

 private:
  void LoadData(const DataRecord& record, const std::string& dataDir);
  void ApplyData(const DataRecord& record, const std::string& dataDir);
  static std::string ResolveMap(std::string_view mapField, const std::string& dataDir);
};

// X, Y and Z texts as numbers; false when any does not convert.
bool ConvertPosition(std::string_view x, std::string_view y, std::string_view z, double& wx, double& wy);

}  // namespace orvanta
