/*
 * Checks how a map control creates, names, draws, deletes and stores scene objects. The tests
 * build a fixture that opens a generated square drawing from a scoped data folder and then fixes
 * the view, so that pixel positions can be worked out by hand from the coordinates in a record.
 * Objects are made through the engine or read from an object file, and are looked up by a name
 * built from their type and id.
 */
#include <QImage>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "settings/config_data.h"
#include "windows/object_data_dialog.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "support/records.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "tracking/object_file.h"

using namespace orvanta;

namespace {

// Coordinates are passed as text, so a test can also hand in one that is not a number, such as
// "x".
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
  // Declared before the map, so it is destroyed after it and the control never outlives its data
  // folder object.
  test::ScopedDataDir data;
  std::unique_ptr<Tzelmap> map;
  std::string mapPath;
  MapOnShow() {
    writeTextLines(data.file("orvanta.cfg"), {"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"});
    mapPath = data.file("city.dxf");
    test::WriteSquareDrawing(mapPath, 800);
    map = std::make_unique<Tzelmap>(nullptr);
    map->OpenMap(mapPath, 1, -1, true);
    map->WaitForMapLoad();
    // The view is set by hand only after the load has finished, and needs the redraw below to
    // reach the screen. With left edge 0, top 600 and scale 1, screen x is world x and screen y is
    // 600 minus world y: world (100, 500) falls on pixel (100, 100).
    map->Scene().View().ViewCurrent.XMin = 0;
    map->Scene().View().ViewCurrent.YMax = 600;
    map->Scene().View().ViewCurrent.ScaleX = map->Scene().View().ViewCurrent.ScaleY = 1;
    map->RedrawScene();
  }
};

}  // namespace

TEST(MapSceneObjects, CreatedNamedPlacedAndPainted) {
  MapOnShow s;
  Tzelmap& map = *s.map;
  DataRecord bad = record(7, 101, "x", "500");
  TObjetoEscena& car = map.Engine()->CreateSceneObject(false, bad);
  EXPECT_EQ(car.componentName(), "OBJZEL_101_e7");
  EXPECT_EQ(map.Engine()->FindObject("OBJZEL_101_e7"), &car);
  EXPECT_FALSE(test::inSight(map, "OBJZEL_101_e7")) << "no position yet";
  // Its first record that places it: centred on its position.
  const test::Bytes data = test::encoded(record(7, 101, "100", "500"));
  const ReceivedRecord placed{MessageCode::DataRecord, test::payloadOf(data)};
  NoReplies none;
  map.Engine()->Process({RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "1", "h"}}, std::span(&placed, 1), none);
  // The picture is 34 x 30 and centred on pixel (100, 100), so its corner is at 100 - 17 = 83 and
  // 100 - 15 = 85.
  EXPECT_EQ(test::rectOf(map, "OBJZEL_101_e7"), QRect(83, 85, 34, 30));
  ASSERT_NE(map.Scene().ObjectAt(QPoint(100, 100)), nullptr);
  EXPECT_EQ(map.Scene().ObjectAt(QPoint(100, 100))->name, "OBJZEL_101_e7");
  EXPECT_EQ(map.Scene().ObjectAt(QPoint(10, 10)), nullptr);
  // Type 101 with id 7 gives the name of the first car again, and a name can be taken only once.
  EXPECT_THROW(map.Engine()->CreateSceneObject(false, record(7, 101, "1", "1")), DuplicateNameError);

  // The second car shares the first one's picture.
  TObjetoEscena& other = map.Engine()->CreateSceneObject(false, record(8, 101, "1", "1"));
  EXPECT_EQ(other.PictureId, car.PictureId);

  QImage shot = map.Picture()->grab().toImage();
  EXPECT_NE(shot.pixelColor(100, 100), QColor(Qt::white));  // the car is drawn
  EXPECT_EQ(shot.pixelColor(300, 100), QColor(Qt::white));
}

TEST(MapSceneObjects, ReplayNamesAndPicturePrecedence) {
  MapOnShow s;
  Tzelmap& map = *s.map;
  QImage own(12, 10, QImage::Format_RGB32);
  own.fill(Qt::red);
  // The file name carries both type and id, so this picture serves object 7 of type 109 alone.
  // Object 8 of the same type gets a 34 x 30 picture instead, and type 150 a 26 x 26 one. It has
  // to be on disk before the object is created.
  ASSERT_TRUE(own.save(QString::fromStdString(s.data.file("TYPE_109_e7.BMP")), "BMP"));
  // Each in sight in the middle of the map, to measure its picture.
  map.Engine()->CreateSceneObject(false, record(7, 109, "300", "300"));
  EXPECT_EQ(test::rectOf(map, "OBJZEL_109_e7")->size(), QSize(12, 10));
  map.Engine()->CreateSceneObject(false, record(8, 109, "300", "300"));
  EXPECT_EQ(test::rectOf(map, "OBJZEL_109_e8")->size(), QSize(34, 30));
  map.Engine()->CreateSceneObject(false, record(1, 150, "300", "300"));
  EXPECT_EQ(test::rectOf(map, "OBJZEL_150_e1")->size(), QSize(26, 26));

  map.Engine()->SetReplayActive(true);
  // During a replay the prefix changes for objects created with false as first argument; user
  // objects, created with true, keep the usual one.
  EXPECT_EQ(map.Engine()->CreateSceneObject(false, record(9, 101, "1", "1")).componentName(), "OBJREPRO_101_e9");
  EXPECT_EQ(map.Engine()->CreateSceneObject(true, record(1001, 100, "1", "1")).componentName(), "OBJZEL_100_e1001");
}

TEST(MapSceneObjects, DataDialogDeletesUserObjectsAndSavesTheFile) {
  MapOnShow s;
  Tzelmap& map = *s.map;
  TObjetoEscena& cone = map.Engine()->CreateSceneObject(true, record(1001, 100, "10", "20", "city.dxf"));
  ASSERT_TRUE(writeFileAtomic(s.mapPath, "x"));
  // Replaces the bare file name in the record with the full path, the same one the object file is
  // written and read with below.
  cone.StoreData(record(1001, 100, "10", "20", s.mapPath.c_str()), map.Paths().DataDir);
  map.Engine()->CreateSceneObject(true, record(1002, 100, "30", "40", s.mapPath.c_str()));
  map.Engine()->AddPlaced("OBJZEL_100_e1001");
  map.Engine()->AddPlaced("OBJZEL_100_e1002");
  map.WriteObjectFile(s.mapPath);
  std::string uob = ObjectFileNameFor(map.Paths().DataDir, s.mapPath);
  EXPECT_EQ(ReadObjectEntries(uob, s.mapPath).size(), 2u);

  bool sawDelete = false;
  // Must be in place before ShowDataDialog, because the script presses the button while that call
  // is still running.
  test::ScriptedDialogs script([&](QDialog& d) {
    auto& dlg = static_cast<Tfrmdialogobj&>(d);
    sawDelete = dlg.deleteBtn->isVisibleTo(&dlg);
    EXPECT_TRUE(dlg.MemoData->toPlainText().startsWith("Orvanta Object Data\n\nDESCRIPTION: unit"));
    return test::pressButton(d, "deleteBtn");
  });
  map.ShowDataDialog(cone.componentName());
  EXPECT_TRUE(sawDelete);
  // Deletion renames the object rather than destroying it, so the reference is still valid here.
  // The old name leaves the placed set, and the object file is rewritten without its entry.
  EXPECT_EQ(cone.componentName().rfind("OBJDELETED__", 0), 0u);
  EXPECT_EQ(map.Engine()->PlacedObjects().count("OBJZEL_100_e1001"), 0u);
  auto entries = ReadObjectEntries(uob, s.mapPath);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "OBJZEL_100_e1002");
}

TEST(MapSceneObjects, ServerObjectsOfferNoDeletion) {
  MapOnShow s;
  TObjetoEscena& car = s.map->Engine()->CreateSceneObject(false, record(7, 101, "1", "1"));
  // The dialog is never shown, so isVisible would be false for the button in either case;
  // isVisibleTo tells whether it would appear along with the dialog.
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
  ASSERT_NE(map.Engine()->FindObject("OBJZEL_100_e1001"), nullptr);
  EXPECT_TRUE(map.Engine()->FindObject("OBJZEL_100_e1001")->UserObject);
  // The entry was built with an empty map, yet the object carries the path that was given to the
  // read.
  EXPECT_EQ(map.Engine()->FindObject("OBJZEL_100_e1001")->MapName, s.mapPath);
  EXPECT_EQ(map.Engine()->PlacedObjects().count("OBJZEL_100_e1001"), 1u);
  EXPECT_EQ(map.Engine()->Objects.size(), 2u);  // the bad one is still created, only its data is not applied
}
