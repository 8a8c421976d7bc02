// The map control's side of its scene objects: creating and naming them,
// their shared pictures, painting and hit-testing them, showing and hiding
// them by map, and the per-map object file.
#include <QPainter>
#include <QTimer>

#include "config/config_data.h"
#include "config/object_data_dialog.h"
#include "config/object_types.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/modal.h"
#include "tracking/object_file.h"

namespace orvanta {

const std::string& Tzelmap::CurrentMapName() const { return ConfigData.CurrentMap; }
int32_t Tzelmap::CurrentMapKind() const { return ConfigData.CurrentMapType; }
const std::string& Tzelmap::DataFolder() const { return Paths().DataDir; }

bool Tzelmap::WorldToScreen(double wx, double wy, int32_t& sx, int32_t& sy) {
  switch (ConfigData.CurrentMapType) {
    case 1: return View.VectorToScreen(wx, wy, sx, sy);
    case 2: return View.RasterToScreen(wx, wy, sx, sy);
    default: return false;
  }
}

int32_t Tzelmap::PictureFor(int32_t type, int32_t id) {
  const std::string& dir = Paths().DataDir;
  std::string name = PictureNameFor(type, id, dir);
  // Objects that share a picture share one image in memory.
  std::string file = dir + name + ".BMP";
  const bool own = fileExists(file);
  // A picture file is read once; one that cannot be read gives the built-in
  // picture of its name.
  if (own) {
    if (auto found = pictureIndex_.find(file); found != pictureIndex_.end()) return found->second;
  }
  QImage image;
  std::string key = "builtin:" + name;
  if (own && image.load(QString::fromLocal8Bit(file.c_str()))) key = file;
  auto found = pictureIndex_.find(key);
  if (found != pictureIndex_.end()) return found->second;
  if (image.isNull()) image = BuiltinBitmap(name);
  pictures_.push_back(TransparentPixmap(image));
  int32_t index = static_cast<int32_t>(pictures_.size() - 1);
  pictureIndex_.emplace(key, index);
  return index;
}

TObjetoEscena& Tzelmap::CreateSceneObject(bool userObject, const DataRecord& record) {
  auto object = std::make_unique<TObjetoEscena>(userObject, record, *this);
  object->setComponentName(TObjetoEscena::ObjectName(record.type, record.id, !userObject && ReplayActive));
  object->PictureId = PictureFor(record.type, record.id);
  const QPixmap& picture = pictures_[static_cast<size_t>(object->PictureId)];
  object->Width = picture.width();
  object->Height = picture.height();
  landmarksDirty_ = true;
  return Objects.add(std::move(object));
}

void Tzelmap::HideObjects(const std::string& mapName) {
  for (const auto& object : Objects)
    if (mapName == TObjetoEscena::kAllMaps || mapName == object->MapName) object->Visible = false;
  SceneChanged();
}

void Tzelmap::ShowObjects(const std::string& mapName) {
  for (const auto& object : Objects) {
    TObjetoEscena& o = *object;
    if (o.UserObject && o.MapName == mapName) {
      o.PlaceOnMap(true, *this);
    } else if (o.MapName == TObjetoEscena::kAllMaps || o.MapName == mapName) {
      const std::string& name = o.componentName();
      if (ReplayActive) {
        if (name.find(TObjetoEscena::kReplayPrefix) != std::string::npos) o.PlaceOnMap(o.ReplayShown, *this);
      } else if (name.find(TObjetoEscena::kLivePrefix) != std::string::npos) {
        o.PlaceOnMap(true, *this);
      }
    }
  }
  SceneChanged();
}

TObjetoEscena* Tzelmap::ObjectAt(QPoint point) const {
  for (size_t i = Objects.size(); i-- > 0;) {
    TObjetoEscena& o = Objects.at(i);
    if (o.Visible && o.PictureId >= 0 && QRect(o.Left, o.Top, o.Width, o.Height).contains(point)) return &o;
  }
  return nullptr;
}

void Tzelmap::PaintSceneObjects(QPainter& painter, const QRect& area) const {
  for (const auto& object : Objects) {
    const TObjetoEscena& o = *object;
    if (!o.Visible || o.PictureId < 0) continue;
    if (o.Left >= area.right() + 1 || o.Top >= area.bottom() + 1 || o.Left + o.Width <= area.left() ||
        o.Top + o.Height <= area.top())
      continue;
    painter.drawPixmap(o.Left, o.Top, pictures_[static_cast<size_t>(o.PictureId)]);
  }
}

void Tzelmap::SceneChanged() {
  // However many records arrive, the picture is repainted at most once per
  // frame: the first change arms the frame timer, later ones ride along.
  if (!frameTimer_) {
    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    frameTimer_->setInterval(16);
    connect(frameTimer_, &QTimer::timeout, this, [this] {
      if (mapImage) mapImage->update();
    });
  }
  if (!frameTimer_->isActive()) frameTimer_->start();
}

void Tzelmap::ShowDataDialog(TObjetoEscena& object) {
  Tfrmdialogobj dialog(this, object);
  modal::exec(dialog);
  if (!dialog.DeleteRequested) return;
  try {
    RemovePlaced(dialog.ObjectName);
    object.MarkDeleted(Objects, random_);
    landmarksDirty_ = true;
    SaveMapObjects();
  } catch (...) {
    // a failure here only ends the deletion
  }
  SceneChanged();
}

void Tzelmap::ReadObjectFile(const std::string& mapPath) {
  std::string file = ObjectFileNameFor(Paths().DataDir, mapPath);
  auto entries = ReadObjectEntries(file, mapPath, [this](const std::string& name) { return Objects.contains(name); });
  for (const ObjectFileEntry& entry : entries) {
    if (entry.alreadyPresent) {
      AddPlaced(entry.name);
      continue;
    }
    try {
      TObjetoEscena& object = CreateSceneObject(true, entry.record);
      object.StoreData(entry.record, *this);
      AddPlaced(entry.name);
    } catch (const DuplicateNameError&) {
      // the object is abandoned; reading goes on
    }
  }
}

void Tzelmap::WriteObjectFile(const std::string& mapPath) {
  if (mapPath.find_first_not_of(' ') == std::string::npos) return;
  std::vector<ObjectFileEntry> entries;
  for (const auto& object : Objects)
    if (object->UserObject && object->MapName == mapPath)
      entries.push_back({object->componentName(), object->Data, false});
  WriteObjectEntries(ObjectFileNameFor(Paths().DataDir, mapPath), entries);
}

void Tzelmap::SaveMapObjects() {
  if (View.RasterOnShow() || DxfLoaded) WriteObjectFile(ConfigData.CurrentMap);
}

}  // namespace orvanta
