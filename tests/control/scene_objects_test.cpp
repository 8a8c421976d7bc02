#include <QImage>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "settings/config_data.h"
#include "windows/object_data_dialog.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "tracking/object_file.h"

using namespace orvanta;

namespace {

DataRecord record(int id, int type, const char* x, const char* y, const char* map = "") {
  DataRecord r;
  r.id = id;
  r.type = type;
  r.description = "unit";
  r.map = map;
  r.x = x;
  r.y = y;
  r.z = "0";
  return r;
}

// A control showing a vector map whose world units are screen pixels:
// world (0, 600) is the top-left corner.
struct MapOnShow {
  test::ScopedDataDir data;
  std::unique_ptr<Tzelmap> map;
  std::string mapPath;
  MapOnShow() {
    mapPath = data.file("city.dxf");
    map = std::make_unique<Tzelmap>(nullptr);
    map->SetMapOnShow(mapPath, 1);
    map->DxfLoaded = true;
    map->View.FitVectorView(0, 0, 0, 800, 0, 800, true);
    map->View.ViewCurrent.XMin = 0;
    map->View.ViewCurrent.YMax = 600;
    map->View.ViewCurrent.ScaleX = map->View.ViewCurrent.ScaleY = 1;
  }
  ~MapOnShow() {
  }
};

}  // namespace

TEST(MapSceneObjects, CreatedNamedPlacedAndPainted) {
  MapOnShow s;
  Tzelmap& map = *s.map;
  TObjetoEscena& car = map.CreateSceneObject(false, record(7, 101, "100", "500"));
  EXPECT_EQ(car.componentName(), "OBJZEL_101_e7");
  EXPECT_EQ(map.FindObject("OBJZEL_101_e7"), &car);
  EXPECT_EQ(QSize(car.Width, car.Height), QSize(34, 30));
  EXPECT_FALSE(car.Visible);  // created invisible
  ASSERT_TRUE(car.UpdateData(record(7, 101, "100", "500"), true, map));
  EXPECT_TRUE(car.Visible);
  EXPECT_EQ(QPoint(car.Left, car.Top), QPoint(83, 85));
  EXPECT_EQ(map.ObjectAt(QPoint(100, 100)), &car);
  EXPECT_EQ(map.ObjectAt(QPoint(10, 10)), nullptr);
  EXPECT_THROW(map.CreateSceneObject(false, record(7, 101, "1", "1")), DuplicateNameError);

  // The second car shares the first one's picture.
  TObjetoEscena& other = map.CreateSceneObject(false, record(8, 101, "1", "1"));
  EXPECT_EQ(other.PictureId, car.PictureId);

  QImage shot = map.mapImage->grab().toImage();
  EXPECT_NE(shot.pixelColor(100, 100), QColor(Qt::white));  // the car is drawn
  EXPECT_EQ(shot.pixelColor(300, 300), QColor(Qt::white));

  map.HideObjects("ALL");
  EXPECT_FALSE(car.Visible);
  map.ShowObjects(s.mapPath);
  EXPECT_TRUE(car.Visible);  // a live object of map "ALL"
}

TEST(MapSceneObjects, ReplayNamesAndPicturePrecedence) {
  MapOnShow s;
  Tzelmap& map = *s.map;
  QImage own(12, 10, QImage::Format_RGB32);
  own.fill(Qt::red);
  ASSERT_TRUE(own.save(QString::fromStdString(s.data.file("TYPE_109_e7.BMP")), "BMP"));
  TObjetoEscena& ship = map.CreateSceneObject(false, record(7, 109, "1", "1"));
  EXPECT_EQ(QSize(ship.Width, ship.Height), QSize(12, 10));
  TObjetoEscena& otherShip = map.CreateSceneObject(false, record(8, 109, "1", "1"));
  EXPECT_EQ(QSize(otherShip.Width, otherShip.Height), QSize(34, 30));
  TObjetoEscena& unknown = map.CreateSceneObject(false, record(1, 150, "1", "1"));
  EXPECT_EQ(QSize(unknown.Width, unknown.Height), QSize(26, 26));

  map.ReplayActive = true;
  EXPECT_EQ(map.CreateSceneObject(false, record(9, 101, "1", "1")).componentName(), "OBJREPRO_101_e9");
  EXPECT_EQ(map.CreateSceneObject(true, record(1001, 100, "1", "1")).componentName(), "OBJZEL_100_e1001");
}

TEST(MapSceneObjects, DataDialogDeletesUserObjectsAndSavesTheFile) {
  MapOnShow s;
  Tzelmap& map = *s.map;
  TObjetoEscena& cone = map.CreateSceneObject(true, record(1001, 100, "10", "20", "city.dxf"));
  ASSERT_TRUE(writeFileAtomic(s.mapPath, "x"));
  cone.StoreData(record(1001, 100, "10", "20", s.mapPath.c_str()), map);
  map.CreateSceneObject(true, record(1002, 100, "30", "40", s.mapPath.c_str()));
  map.Engine.AddPlaced("OBJZEL_100_e1001");
  map.Engine.AddPlaced("OBJZEL_100_e1002");
  map.WriteObjectFile(s.mapPath);
  std::string uob = ObjectFileNameFor(map.Paths().DataDir, s.mapPath);
  EXPECT_EQ(ReadObjectEntries(uob, s.mapPath).size(), 2u);

  bool sawDelete = false;
  test::ScriptedDialogs script([&](QDialog& d) {
    auto& dlg = static_cast<Tfrmdialogobj&>(d);
    sawDelete = dlg.deleteBtn->isVisibleTo(&dlg);
    EXPECT_TRUE(dlg.MemoData->toPlainText().startsWith("Orvanta Object Data\n\nDESCRIPTION: unit"));
    return test::pressButton(d, "deleteBtn");
  });
  map.ShowDataDialog(cone);
  EXPECT_TRUE(sawDelete);
  EXPECT_EQ(cone.componentName().rfind("OBJDELETED__", 0), 0u);
  EXPECT_EQ(map.PlacedObjects.count("OBJZEL_100_e1001"), 0u);
  auto entries = ReadObjectEntries(uob, s.mapPath);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "OBJZEL_100_e1002");
}

TEST(MapSceneObjects, ServerObjectsOfferNoDeletion) {
  MapOnShow s;
  TObjetoEscena& car = s.map->CreateSceneObject(false, record(7, 101, "1", "1"));
  Tfrmdialogobj dialog(s.map.get(), car);
  EXPECT_FALSE(dialog.deleteBtn->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.ObjectName, "OBJZEL_101_e7");
}

TEST(MapSceneObjects, ObjectFileReadCreatesUserObjectsOnce) {
  MapOnShow s;
  Tzelmap& map = *s.map;
  std::vector<ObjectFileEntry> entries;
  entries.push_back({"OBJZEL_100_e1001", record(1001, 100, "5", "6"), false});
  entries.push_back({"OBJZEL_100_e1002", record(1002, 100, "x", "6"), false});  // does not convert
  ASSERT_TRUE(WriteObjectEntries(ObjectFileNameFor(map.Paths().DataDir, s.mapPath), entries));
  map.ReadObjectFile(s.mapPath);
  map.ReadObjectFile(s.mapPath);  // the second read finds the objects present
  ASSERT_NE(map.FindObject("OBJZEL_100_e1001"), nullptr);
  EXPECT_TRUE(map.FindObject("OBJZEL_100_e1001")->UserObject);
  EXPECT_EQ(map.FindObject("OBJZEL_100_e1001")->MapName, s.mapPath);
  EXPECT_EQ(map.PlacedObjects.count("OBJZEL_100_e1001"), 1u);
  EXPECT_EQ(map.Objects.size(), 2u);  // the bad one is still created, only its data is not applied
}
