#include "tracking/scene_object.h"

#include <charconv>

#include "settings/object_types.h"
#include "base/files.h"
#include "base/number_format.h"
#include "tracking/record_fields.h"

namespace orvanta {

bool ConvertPosition(std::string_view x, std::string_view y, std::string_view z, double& wx, double& wy) {
  double a = 0, b = 0, c = 0;
  if (!parseDouble(x, a) || !parseDouble(y, b) || !parseDouble(z, c)) return false;
  wx = a;
  wy = b;
  return true;
}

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

TObjetoEscena::TObjetoEscena(bool userObject, const DataRecord& record, const SceneContext& context)
    : UserObject(userObject) {
  LoadData(record, context);
}

std::string TObjetoEscena::ResolveMap(std::string_view field, const SceneContext& context) {
  if (field.find_first_not_of(' ') == std::string_view::npos) return kAllMaps;
  std::string inDataDir = context.DataFolder() + std::string(field);
  if (fileExists(inDataDir)) return inDataDir.substr(0, 128);
  return std::string(field);
}

void TObjetoEscena::LoadData(const DataRecord& r, const SceneContext& context) {
  Data = r;
  Data.landmark = r.type == kLandmarkType || r.landmark;
  State = Data.landmark ? osLandmark : osOrdinary;
  MapName = ResolveMap(r.map.view(), context);
  Data.map = MapName;
  PositionValid = ConvertPosition(r.x.view(), r.y.view(), r.z.view(), WorldX, WorldY);
}

void TObjetoEscena::ApplyData(const DataRecord& r, const SceneContext& context) {
  // Every field is taken but these: id and type are never changed by an
  // update, the landmark flag and the map are worked out below.
  forEachField<DataRecord>([&](const auto& f) {
    switch (static_cast<DataField>(f.index)) {
      case DataField::Id:
      case DataField::Type:
      case DataField::Landmark:
      case DataField::Map: return;
      default: Data.*(f.member) = r.*(f.member);
    }
  });
  Data.landmark = Data.type == kLandmarkType || r.landmark;
  State = Data.landmark ? osLandmark : osOrdinary;
  if (r.map.view() != MapName) {
    MapName = ResolveMap(r.map.view(), context);
    Data.map = MapName;
  }
}

bool TObjetoEscena::Place(double wx, double wy, bool show, SceneContext& context) {
  WorldX = wx;
  WorldY = wy;
  PositionValid = true;
  const int32_t hw = roundToInt(Width / 2.0), hh = roundToInt(Height / 2.0);
  if (show) {
    int32_t sx = 0, sy = 0;
    if (context.CurrentMapKind() == 1 || context.CurrentMapKind() == 2) context.WorldToScreen(wx, wy, sx, sy);
    // Hidden past the left and top margins; the right and bottom are not tested.
    if (sx < hw || sy < hh) {
      show = false;
    } else {
      Left = sx - hw;
      Top = sy - hh;
    }
  }
  Visible = show;
  return true;
}

bool TObjetoEscena::UpdateData(const DataRecord& r, bool show, SceneContext& context) {
  double wx = 0, wy = 0;
  if (!ConvertPosition(r.x.view(), r.y.view(), r.z.view(), wx, wy)) return false;
  ApplyData(r, context);
  if (MapName != kAllMaps && MapName != context.CurrentMapName()) show = false;
  return Place(wx, wy, show, context);
}

bool TObjetoEscena::StoreData(const DataRecord& r, const SceneContext& context) {
  double wx = 0, wy = 0;
  if (!ConvertPosition(r.x.view(), r.y.view(), r.z.view(), wx, wy)) return false;
  ApplyData(r, context);
  WorldX = wx;
  WorldY = wy;
  PositionValid = true;
  return true;
}

bool TObjetoEscena::StorePosition(const PositionRecord& r) {
  double wx = 0, wy = 0;
  if (!ConvertPosition(r.x.view(), r.y.view(), r.z.view(), wx, wy)) return false;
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

bool TObjetoEscena::UpdatePosition(const PositionRecord& r, bool show, SceneContext& context) {
  double wx = 0, wy = 0;
  if (!ConvertPosition(r.x.view(), r.y.view(), r.z.view(), wx, wy)) return false;
  Data.status = r.status;
  Data.x = r.x;
  Data.y = r.y;
  Data.z = r.z;
  Data.velocity = r.velocity;
  // A position does not consult the object's map.
  return Place(wx, wy, show, context);
}

bool TObjetoEscena::PlaceOnMap(bool show, SceneContext& context) {
  double wx = 0, wy = 0;
  if (!ConvertPosition(Data.x.view(), Data.y.view(), Data.z.view(), wx, wy)) return false;
  return Place(wx, wy, show, context);
}

void TObjetoEscena::MarkDeleted(ComponentRegistry<TObjetoEscena>& owner, std::mt19937& random) {
  PreviousState = State;
  PreviousName = name_;
  MapName = "NONE";
  State = osDeleted;
  std::uniform_int_distribution<int32_t> draw(0, 99999998);
  for (;;) {
    try {
      owner.rename(*this, "OBJDELETED__" + std::to_string(draw(random)));
      break;
    } catch (const DuplicateNameError&) {
      // drawn before: draw again
    }
  }
  PictureId = -1;
  Visible = false;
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
