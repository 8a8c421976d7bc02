/*
 * Turns incoming records into the state of one tracked object: its world position, map name and
 * landmark state. Creation goes through LoadData, which accepts a position that does not convert
 * and marks it invalid. Later updates use StoreData or StorePosition, which convert first and
 * change nothing on failure. ShownOn decides visibility from that state and the name's prefix, and
 * MarkDeleted makes the object fail its tests while keeping it in existence.
 */
#include "tracking/scene_object.h"

#include <charconv>

#include "settings/object_types.h"
#include "base/files.h"
#include "base/number_format.h"
#include "tracking/record_fields.h"

namespace orvanta {

// Z is converted only as a check and its value dropped. The outputs are written after all three
// succeed, so a failure leaves the caller's numbers as they were.
bool ConvertPosition(std::string_view x, std::string_view y, std::string_view z, double& wx, double& wy) {
  double a = 0, b = 0, c = 0;
  if (!parseDouble(x, a) || !parseDouble(y, b) || !parseDouble(z, c)) return false;
  wx = a;
  wy = b;
  return true;
}

// The longest result is 33 characters (a 9-character prefix, 11 for each number, 2 for "_e"), so
// it fits the 48. Type 101 with id 7 gives "OBJZEL_101_e7". No terminating zero is written: use
// the view's length.
std::string_view TObjetoEscena::ObjectName(int32_t type, int32_t id, bool replay, NameBuffer& buffer) {
  char* out = buffer.chars;
  for (const char* p = replay ? kReplayPrefix : kLivePrefix; *p; ++p) *out++ = *p;
  out = std::to_chars(out, buffer.chars + sizeof buffer.chars, type).ptr;
  *out++ = '_';
  *out++ = 'e';
  out = std::to_chars(out, buffer.chars + sizeof buffer.chars, id).ptr;
  return std::string_view(buffer.chars, static_cast<size_t>(out - buffer.chars));
}

std::string TObjetoEscena::ObjectName(int32_t type, int32_t id, bool replay) {
  NameBuffer buffer;
  return std::string(ObjectName(type, id, replay, buffer));
}

TObjetoEscena::TObjetoEscena(bool userObject, const DataRecord& record, const std::string& dataDir)
    : UserObject(userObject) {
  LoadData(record, dataDir);
}

std::string TObjetoEscena::ResolveMap(std::string_view field, const std::string& dataDir) {
  // An empty or all-blank field means every map.
  if (field.find_first_not_of(' ') == std::string_view::npos) return kAllMaps;
  std::string inDataDir = dataDir + std::string(field);
  if (fileExists(inDataDir)) return inDataDir.substr(0, 128);
  return std::string(field);
}

void TObjetoEscena::LoadData(const DataRecord& r, const std::string& dataDir) {
  Data.Assign(r);
  Data.landmark = r.type == kLandmarkType || r.landmark;
  State = Data.landmark ? osLandmark : osOrdinary;
  MapName = ResolveMap(r.map.view(), dataDir);
  Data.SetMap(MapName);
  PositionValid = ConvertPosition(r.x.view(), r.y.view(), r.z.view(), WorldX, WorldY);
}

void TObjetoEscena::ApplyData(const DataRecord& r, const std::string& dataDir) {
  // Every field is taken but these: id and type are never changed by an
  // update, the landmark flag and the map are worked out below.
  DataRecord taken = r;
  taken.id = Data.id;
  taken.type = Data.type;
  // Copied out before Assign and put back after it, so the stored text still agrees with MapName
  // when the map has not changed.
  const std::string map(Data.Map());
  Data.Assign(taken);
  Data.SetMap(map);
  Data.landmark = Data.type == kLandmarkType || r.landmark;
  State = Data.landmark ? osLandmark : osOrdinary;
  // This compares the raw field with the resolved name. A blank field therefore differs from "ALL"
  // and is resolved again, to the same result.
  if (r.map.view() != MapName) {
    MapName = ResolveMap(r.map.view(), dataDir);
    Data.SetMap(MapName);
  }
}

bool TObjetoEscena::StoreData(const DataRecord& r, const std::string& dataDir) {
  double wx = 0, wy = 0;
  if (!ConvertPosition(r.x.view(), r.y.view(), r.z.view(), wx, wy)) return false;
  ApplyData(r, dataDir);
  WorldX = wx;
  WorldY = wy;
  PositionValid = true;
  return true;
}

bool TObjetoEscena::StorePosition(const PositionRecord& r) {
  double wx = 0, wy = 0;
  if (!ConvertPosition(r.x.view(), r.y.view(), r.z.view(), wx, wy)) return false;
  // A position does not consult the object's map.
  Data.status = r.status;
  Data.x = r.x;
  Data.y = r.y;
  Data.z = r.z;
  Data.velocity = r.velocity;
  WorldX = wx;
  WorldY = wy;
  PositionValid = true;
  return true;
}

bool TObjetoEscena::ShownOn(const std::string& mapOnShow, bool replayActive) const {
  if (PictureId < 0 || !PositionValid || State == osDeleted || mapOnShow.empty()) return false;
  // Returns before the replay test below, so a user object on its own map stays visible during a
  // replay too.
  if (UserObject && MapName == mapOnShow) return true;
  if (MapName != kAllMaps && MapName != mapOnShow) return false;
  return replayActive ? IsReplayed() && ReplayShown : IsLive();
}

void TObjetoEscena::MarkDeleted(ComponentRegistry<TObjetoEscena>& owner, std::mt19937& random) {
  PreviousState = State;
  PreviousName = name_;
  MapName = "NONE";
  State = osDeleted;
  std::uniform_int_distribution<int32_t> draw(0, 99999998);
  for (;;) {
    try {
      // The new name holds neither the live nor the replay prefix, so IsLive and IsReplayed both
      // turn false. A number already in use makes rename throw, and the loop draws another.
      owner.rename(*this, "OBJDELETED__" + std::to_string(draw(random)));
      break;
    } catch (const DuplicateNameError&) {
      // drawn before: draw again
    }
  }
  PictureId = -1;
}

std::string TObjetoEscena::Hint() const {
  std::string hint = "TYPE " + std::to_string(Data.type) + "  ID " + std::to_string(Data.id);
  if (!Data.description.empty()) {
    hint += '\r';
    hint += Data.description.view();
  }
  return hint;
}

}  // namespace orvanta
