// The map control's side of its scene objects: creating and naming them,
// their shared pictures, painting and hit-testing them, showing and hiding
// them by map, and the per-map object file.
#include <QPainter>
#include <QTimer>

#include "settings/config_data.h"
#include "windows/object_data_dialog.h"
#include "settings/object_types.h"
#include "scene/scene_painter.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/modal.h"

namespace orvanta {

const std::string& Tzelmap::CurrentMapName() const { return mapOnShow_; }

void Tzelmap::SetMapOnShow(const std::string& path, int32_t kind) {
  mapOnShow_ = path;
  mapOnShowType_ = kind;
  Engine.SetMapOnShow(path);
}
int32_t Tzelmap::CurrentMapKind() const { return mapOnShowType_; }
const std::string& Tzelmap::DataFolder() const { return paths_.DataDir; }

bool Tzelmap::WorldToScreen(double wx, double wy, int32_t& sx, int32_t& sy) {
  switch (mapOnShowType_) {
    case 1: return View.VectorToScreen(wx, wy, sx, sy);
    case 2: return View.RasterToScreen(wx, wy, sx, sy);
    default: return false;
  }
}

ObjectPicture Tzelmap::PictureFor(int32_t type, int32_t id) {
  auto picture = [this](int32_t index) {
    const QPixmap& p = pictures_[static_cast<size_t>(index)];
    return ObjectPicture{index, p.width(), p.height()};
  };
  const std::string& dir = Paths().DataDir;
  std::string name = PictureNameFor(type, id, dir);
  // Objects that share a picture share one image in memory.
  std::string file = dir + name + ".BMP";
  const bool own = fileExists(file);
  // A picture file is read once; one that cannot be read gives the built-in
  // picture of its name.
  if (own) {
    if (auto found = pictureIndex_.find(file); found != pictureIndex_.end()) return picture(found->second);
  }
  QImage image;
  std::string key = "builtin:" + name;
  if (own && image.load(QString::fromLocal8Bit(file.c_str()))) key = file;
  auto found = pictureIndex_.find(key);
  if (found != pictureIndex_.end()) return picture(found->second);
  if (image.isNull()) image = BuiltinBitmap(name);
  pictures_.push_back(TransparentPixmap(image));
  int32_t index = static_cast<int32_t>(pictures_.size() - 1);
  pictureIndex_.emplace(key, index);
  return picture(index);
}

TObjetoEscena* Tzelmap::ObjectAt(QPoint point) const {
  for (size_t i = Objects.size(); i-- > 0;) {
    TObjetoEscena& o = Objects.at(i);
    if (o.Visible && o.PictureId >= 0 && QRect(o.Left, o.Top, o.Width, o.Height).contains(point)) return &o;
  }
  return nullptr;
}

void Tzelmap::PaintSceneObjects(QPainter& painter, const QRect& area) const {
  ScenePainter::Frame frame;
  frame.objects = &Objects;
  frame.pictures = &pictures_;
  frame.options = viewOptions_;
  frame.nowMs = Engine.Clock();
  frame.view = &View;
  frame.mapKind = mapOnShowType_;
  scenePainter_->Paint(painter, area, frame);
}

void Tzelmap::SceneChanged() {
  // However many records arrive, the picture is repainted at most once per
  // frame: the first change arms the frame timer, later ones ride along.
  if (!frameTimer_) {
    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    frameTimer_->setInterval(16);
    connect(frameTimer_, &QTimer::timeout, this, [this] {
      KeepFollowedInView();
      if (mapImage) mapImage->update();
    });
  }
  if (!frameTimer_->isActive()) frameTimer_->start();
}

void Tzelmap::ShowDataDialog(TObjetoEscena& object) {
  Tfrmdialogobj dialog(this, object);
  modal::exec(dialog);
  if (dialog.FollowRequested) {
    if (TObjetoEscena* followed = FindObject(dialog.ObjectName)) FollowObject(*followed);
    return;
  }
  if (!dialog.DeleteRequested) return;
  try {
    Engine.DeleteObject(object);
    SaveMapObjects();
  } catch (...) {
    // a failure here only ends the deletion
  }
}

void Tzelmap::ReadObjectFile(const std::string& mapPath) { Engine.ReadObjectFile(Paths().DataDir, mapPath); }

void Tzelmap::WriteObjectFile(const std::string& mapPath) { Engine.WriteObjectFile(Paths().DataDir, mapPath); }

void Tzelmap::SaveMapObjects() {
  if (View.RasterOnShow() || DxfLoaded) WriteObjectFile(mapOnShow_);
}

}  // namespace orvanta
