// A scene object: one tracked vehicle, server landmark, user landmark or
// replayed object on the map. It keeps the object's last DataRecord, its map,
// its state and where its picture sits on the map picture. It is a
// lightweight graphic (no window of its own): the map control paints the
// visible ones over the map in creation order and hit-tests them.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "base/component_registry.h"
#include "tracking/trail.h"
#include "tracking/wire_records.h"

namespace orvanta {

// What an object asks of the map control it sits on.
class SceneContext {
 public:
  virtual const std::string& CurrentMapName() const = 0;
  virtual int32_t CurrentMapKind() const = 0;  // 1 vector, 2 raster
  // World to screen for the map type on show; false leaves (sx, sy) alone.
  virtual bool WorldToScreen(double wx, double wy, int32_t& sx, int32_t& sy) = 0;
  virtual bool ReplayRunning() const = 0;
  virtual const std::string& DataFolder() const = 0;

 protected:
  ~SceneContext() = default;
};

enum ObjectState : int32_t { osDeleted = -1, osOrdinary = 1, osLandmark = 2 };

class TObjetoEscena {
 public:
  // Create, without naming and picture: the map control names the object
  // (ObjectName) and sets its picture size.
  TObjetoEscena(bool userObject, const DataRecord& record, const SceneContext& context);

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

  // Apply a record and place the object; false when X, Y or Z does not
  // convert (then nothing of the record is applied).
  bool UpdateData(const DataRecord& record, bool show, SceneContext& context);
  bool StoreData(const DataRecord& record, const SceneContext& context);
  bool UpdatePosition(const PositionRecord& record, bool show, SceneContext& context);
  bool StorePosition(const PositionRecord& record);
  // Place from the stored position (the repaint calls it).
  bool PlaceOnMap(bool show, SceneContext& context);
  // Renamed "OBJDELETED__" + a random number, emptied, hidden; kept.
  void MarkDeleted(ComponentRegistry<TObjetoEscena>& owner, std::mt19937& random);

  // "TYPE 101  ID 7" + "\r" + description (no line break without one).
  std::string Hint() const;
  bool IsLandmark() const { return Data.landmark; }

  // Registry access to the component name.
  const std::string& componentName() const { return name_; }
  void setComponentName(std::string name) { name_ = std::move(name); }

  // --- fields, in declaration order ---
  std::string PreviousName;
  int32_t PreviousState = 0;
  int32_t State = osOrdinary;
  DataRecord Data;
  bool UserObject = false;
  std::string MapName;
  bool ReplayShown = false;

  // The stored X and Y as numbers, kept in step with their texts so the
  // landmark check never converts text; PositionValid is false while the
  // texts do not convert (an object created from such a record).
  double WorldX = 0, WorldY = 0;
  bool PositionValid = false;

  // The picture's place on the map picture.
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = false;
  int32_t PictureId = -1;  // the map control's shared picture, -1 when cleared

  // What the map's view options draw (all unused while they are off).
  std::int64_t LastReportMs = -1;  // when its last record came, on the engine's clock
  Trail Track;                     // its last positions
  // The direction of its last move of more than a few pixels on the screen,
  // in world units (y up), from the position where that move began.
  double HeadingX = 0, HeadingY = 0;
  bool HasHeading = false;
  double HeadingFromX = 0, HeadingFromY = 0;
  bool HeadingAnchored = false;

 private:
  void LoadData(const DataRecord& record, const SceneContext& context);
  void ApplyData(const DataRecord& record, const SceneContext& context);
  bool Place(double wx, double wy, bool show, SceneContext& context);
  static std::string ResolveMap(std::string_view mapField, const SceneContext& context);

  std::string name_;
};

// X, Y and Z texts as numbers; false when any does not convert.
bool ConvertPosition(std::string_view x, std::string_view y, std::string_view z, double& wx, double& wy);

}  // namespace orvanta
