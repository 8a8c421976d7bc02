// Geofences in the control: drawn with the tool, named, saved to the data
// folder's file and read again when another program changes it, crossed by
// objects with lines and host events in record order; and overlays drawn
// over the map by the renderer.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "control/geofence_tool.h"
#include "control/overlay_layers.h"
#include "control/zelmap.h"
#include "georeference/geofence_file.h"
#include "support/control_on_map.h"
#include "support/records.h"
#include "windows/geofence_dialog.h"
#include "windows/messages_center.h"

using namespace orvanta;

namespace {

using namespace test;

// Drives the geofence code through the surfaces an operator uses: the layers menu, the mouse on
// the picture, and dialogs answered by the handler set in the constructor. Records go in through
// vanAt; results are read from events and fences().
struct FenceControl : ControlOnMap {
  std::vector<std::string> events;
  // Read by the dialog handler when a naming dialog opens, so a test may change it between one
  // fence and the next.
  std::string nameToGive = "depot";

  FenceControl() {
    // An entry is kept as "+fence object" and an exit as "-fence object", so one vector comparison
    // checks the kind, the names and the order.
    map->Events().OnGeofence = [this](const std::string& object, const std::string& fence, bool entering) {
      events.push_back((entering ? "+" : "-") + fence + " " + object);
    };
    // Dialogs are told apart by class. The naming dialog is accepted with nameToGive; the list
    // deletes its first row, so merely opening it through actFences removes a fence. Another
    // dialog fails the test but still returns a result, so the run goes on.
    dialogs = [this](QDialog& d) {
      if (auto* name = qobject_cast<TfrmGeofenceName*>(&d)) {
        name->edName->setText(QString::fromStdString(nameToGive));
        return pressButton(d, "okBtn");
      }
      if (auto* list = qobject_cast<TfrmGeofences*>(&d)) {
        list->lstFences->setCurrentRow(0);
        return pressButton(d, "deleteBtn");
      }
      ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
      return d.result();
    };
  }
  // The menu is filled afresh before the lookup. ASSERT_NE leaves just this helper when the action
  // is missing: the failure is recorded, and the calling test carries on.
  void menu(const char* action) {
    map->FillLayersMenu();
    QAction* a = map->findChild<QMenu*>("layersMenu")->findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(map->Picture(), Qt::LeftButton, {}, from);
    QTest::mouseMove(map->Picture(), to);
    QTest::mouseRelease(map->Picture(), Qt::LeftButton, {}, to);
  }
  // Dereferences the projection's result, so a map must be open and the point must have a world
  // position.
  WorldPoint world(int x, int y) { return *map->Scene().Project().ToWorld(x, y); }
  // A position record of the van at a picture point, as a server sends it.
  void vanAt(int x, int y, bool create = false) {
    const WorldPoint w = world(x, y);
    const std::string wx = std::to_string(w.x), wy = std::to_string(w.y);
    RecordBuffer buffer{};
    // The van's first sighting goes as a data record because that one carries the description
    // "van", which the messages center shows later. A position record has just the identity and
    // the place.
    const std::size_t n = create ? encodeRecord(dataRecord(8, 102, wx, wy, "van"), buffer)
                                 : encodeRecord(positionRecord(8, 102, wx, wy), buffer);
    // The payload is what follows the record code, n - kCodeSize bytes. It is a view into buffer,
    // which must stay alive until Process returns.
    const ReceivedRecord record{readRecordCode(buffer), std::span<const std::uint8_t>(buffer).subspan(kCodeSize, n - kCodeSize)};
    NoReplies none;
    // Goes straight to the engine as if from a server's UDP channel, without a socket, so tests
    // can look at events as soon as vanAt returns.
    map->Engine()->Process({RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "1", "h"}}, std::span(&record, 1), none);
  }
  // Counts the fences the engine checks, not those drawn or saved, so it shows that a change has
  // reached the crossing code.
  std::size_t fences() { return map->Engine()->CheckedGeofences(); }
};

// The steps build on each other: the circle stays while the polygon is drawn, and the van's last
// position carries over into the second crossing.
TEST(Geofences, TheOperatorDrawsAFenceAndObjectsCrossingItRaiseHostEvents) {
  FenceControl c;
  // Taken before there is a fence, 20 pixels from the coming circle's centre and so well inside
  // its radius of 40: the later difference comes from the fill, not the outline.
  const QColor before = c.pixel(300, 220);
  c.menu("actFenceCircle");
  c.drag({300, 200}, {340, 200});
  ASSERT_EQ(c.fences(), 1u);
  // Saved where hosts and tools find it, in the map's units.
  const GeofenceFile file = ReadGeofences(c.data.file(kGeofencesFileName));
  ASSERT_EQ(file.fences.size(), 1u);
  EXPECT_TRUE(file.mapUnits);
  EXPECT_EQ(file.fences[0].name, "depot");
  EXPECT_TRUE(file.fences[0].circle);
  // Drawn translucent over the map.
  c.map->ShowFrame();
  EXPECT_NE(c.pixel(300, 220), before);

  // The circle has its centre at (300, 200) and a radius of 40. The van is 200 pixels away, then
  // 10, then about 14, then 200 again. Moving about inside raises nothing, so four records give
  // one entry and one exit.
  c.vanAt(100, 200, true);
  c.vanAt(300, 210);
  c.vanAt(310, 190);
  c.vanAt(500, 200);
  EXPECT_EQ(c.events, (std::vector<std::string>{"+depot OBJZEL_102_e8", "-depot OBJZEL_102_e8"}));
  EXPECT_TRUE(c.map->MessagesCenter()->Text().contains("Entering: van - depot"));
  EXPECT_TRUE(c.map->MessagesCenter()->Text().contains("Leaving: van - depot"));

  // A polygon: a click per corner, the first again to close it.
  c.nameToGive = "yard";
  c.menu("actFencePolygon");
  // The three corners make a triangle whose slanted side runs from (400, 100) to (480, 160). At x
  // = 440 that side is at y = 130, so the van's point (440, 120) below lies inside.
  for (QPoint p : {QPoint(400, 100), QPoint(480, 100), QPoint(480, 160), QPoint(400, 100)}) c.click(p.x(), p.y());
  ASSERT_EQ(c.fences(), 2u);
  // Drops the circle's events. The van was left at (500, 200), outside both fences, so the next
  // record owes exactly one entry.
  c.events.clear();
  c.vanAt(440, 120);
  EXPECT_EQ(c.events, (std::vector<std::string>{"+yard OBJZEL_102_e8"}));

  // Escape drops a fence half drawn.
  c.menu("actFencePolygon");
  c.click(50, 50);
  QTest::keyClick(c.map.get(), Qt::Key_Escape);
  EXPECT_EQ(c.map->Geofences().Drawing(), GeofenceTool::Mode::Off);

  // Deleted from the list.
  c.menu("actFences");
  // Two fences less the deleted one. Had the polygon dropped with Escape been kept, two would
  // remain here.
  EXPECT_EQ(c.fences(), 1u);
  EXPECT_EQ(ReadGeofences(c.data.file(kGeofencesFileName)).fences.size(), 1u);
}

TEST(Geofences, TheFileIsReadAgainWhenAnotherProgramChangesItAndAFailedSaveIsSaid) {
  FenceControl c;
  const std::string file = c.data.file(kGeofencesFileName);
  // Opposite corners of the rectangle "north"; the second is also the centre of the circle
  // "south".
  const WorldPoint a = c.world(100, 100), b = c.world(200, 200);
  std::string error;
  // The ring has five points because the last repeats the first to close it. The circle's radius
  // is a quarter of the rectangle's width, and std::fabs keeps it positive whichever way the
  // world's x axis runs.
  ASSERT_TRUE(WriteGeofences(file,
                             {{"north", false, {}, 0, {{{{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}}}}},
                              {"south", true, {b.x, b.y}, std::fabs(b.x - a.x) / 4, {}}},
                             true, error))
      << error;
  // The test never asks for a load here: the control has to notice the file itself. The wait keeps
  // the event loop running meanwhile, and ends as soon as both fences are in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.fences() == 2; }, 5000));
  ASSERT_TRUE(writeFileAtomic(file, "not json at all"));
  // A file that can't be read as fences clears the ones in use instead of keeping the last good
  // set.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.fences() == 0; }, 5000));
  EXPECT_TRUE(c.map->MessagesCenter()->Text().contains("The geofences file is not GeoJSON"));
  // Other files of the folder change: the fences' file is not read again,
  // and what is wrong with it is not said again.
  ASSERT_TRUE(writeFileAtomic(c.data.file("other.txt"), "x"));
  c.map->Geofences().Load();
  c.map->Geofences().Load();
  // Counted rather than just searched for, so a repeated complaint from the folder's change or
  // from either direct Load would show.
  EXPECT_EQ(c.map->MessagesCenter()->Text().count("The geofences file is not GeoJSON"), 1);

  // Where the file can't be written, the operator hears why and nothing is lost.
  std::filesystem::create_directories(c.data.file("geofences.geojson.part/x"));
  // A directory that isn't empty holds the .part name, so the save can't put a file there. This
  // makes it fail without touching access rights.
  ASSERT_TRUE(writeFileAtomic(c.data.file("geofences.geojson.part/x/y"), "in the way"));
  c.menu("actFenceCircle");
  c.drag({300, 200}, {340, 200});
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_NE(c.boxes.back().find("The geofences can"), std::string::npos) << c.boxes.back();
  std::string text;
  ASSERT_TRUE(readWholeFile(file, text));
  // The earlier bytes are still in place: a save that fails must not truncate or replace the file.
  EXPECT_EQ(text, "not json at all");
}

// ----------------------------------------------------------------- overlays

class Overlays : public ::testing::Test {
 protected:
  // Must be declared before town, whose initializer calls it: members are built in the order of
  // their declaration.
  QTemporaryDir dir;
  QString town = dir.filePath("town.dxf");

  // The town is drawn by a separate program. A fatal failure here keeps the test's body from
  // running on a drawing that isn't there.
  void SetUp() override {
    QProcess tool;
    tool.start(ORVANTA_SAMPLE_TOWN_TOOL, {town});
    ASSERT_TRUE(tool.waitForFinished(60000));
  }
  // Renders the town with the overlays; the picture, and what was said.
  QImage render(const QStringList& overlays, QString* said = nullptr) {
    QStringList args{town, dir.filePath("out.png"), "--size", "800x566"};
    for (const QString& o : overlays) args << "--overlay" << o;
    QProcess tool;
    tool.start(ORVANTA_RENDER_TOOL, args);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(tool.waitForFinished(60000));
    // Holds for refused and broken overlays too: they are reported on standard error and the map
    // is still rendered.
    EXPECT_EQ(tool.exitCode(), 0);
    if (said) *said = tool.readAllStandardError();
    // The picture is loaded into memory here, so a later call may overwrite out.png without
    // harming one already returned.
    return QImage(dir.filePath("out.png"));
  }
  // Counts exact matches, so edge pixels blended with the map are left out; the tests therefore
  // ask for lower bounds.
  static int pixelsOf(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
  }
  // The file is closed when f goes out of scope, so its text is on disk before the renderer gets
  // the returned path.
  QString write(const char* name, const QByteArray& text) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  }
};

TEST_F(Overlays, LinesPolygonsAndPointsShowOverTheMapInItsSystem) {
  // Colours follow the overlays' order on the command line, teal first and orange second, so
  // swapping the arguments of render would break the counts.
  const QColor teal(0, 140, 140), orange(220, 110, 0);
  // A route across the town and a zone in WGS84; a GPX waypoint.
  const QString route = write("route.geojson", R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"name":"Route 1"},"geometry":{"type":"LineString","coordinates":[[-3.7060,40.4165],[-3.7010,40.4165]]}},
    {"type":"Feature","properties":{"name":"Zone"},"geometry":{"type":"Polygon","coordinates":[[[-3.705,40.417],[-3.703,40.417],[-3.703,40.418],[-3.705,40.417]]]}}]})");
  const QString points = write("stops.gpx", R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="40.4160" lon="-3.7040"><name>Stop A</name></wpt>
</gpx>)");
  const QImage plain = render({});
  const QImage drawn = render({route, points});
  EXPECT_EQ(pixelsOf(plain, teal), 0);
  // The route, three pixels wide across a good part of the picture.
  EXPECT_GT(pixelsOf(drawn, teal), 300);
  EXPECT_GT(pixelsOf(drawn, orange), 10) << "the second overlay in its own colour";
}

TEST_F(Overlays, KmlLinksAreNeverFetchedAndHugeFilesAreRefused) {
  QTcpServer web;
  // Port 0 lets the system pick a free one; the link in the KML is built with the port it chose.
  ASSERT_TRUE(web.listen(QHostAddress::LocalHost, 0));
  int fetched = 0;
  QObject::connect(&web, &QTcpServer::newConnection, [&] { ++fetched; });
  const QString kml = write("linked.kml", QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
  <Placemark><name>Here</name><Point><coordinates>-3.7037,40.4167</coordinates></Point></Placemark>
  <NetworkLink><name>more</name><Link><href>http://127.0.0.1:%1/more.kml</href></Link></NetworkLink>
</Document></kml>)").arg(web.serverPort()).toUtf8());
  QFile huge(dir.filePath("huge.geojson"));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  ASSERT_TRUE(huge.resize(qint64(1) << 30));  // a gigabyte, sparse
  huge.close();
  QString said;
  // All three go in one run: the refused file and the broken one must not keep the placemark from
  // showing.
  const QImage drawn = render({kml, huge.fileName(), write("garbage.gpx", "<gpx><wpt lat=")}, &said);
  // Connections are counted from this process's event loop, which doesn't run while render waits
  // for the tool. Without this wait, fetched would be 0 even if the link had been followed.
  QTest::qWait(100);
  EXPECT_EQ(fetched, 0);
  EXPECT_GT(pixelsOf(drawn, QColor(0, 140, 140)), 20) << "the placemark shows";
  EXPECT_TRUE(said.contains("huge.geojson is 1024 MB; overlays over 256 MB are not read")) << said.toStdString();
  EXPECT_TRUE(said.contains("garbage.gpx")) << said.toStdString();
}

}  // namespace

namespace {

TEST(OverlayLayers, TheLayersMenuListsThemAndSwitchesThemOnAndOff) {
  ControlOnMap c("");
  {
    QProcess tool;
    tool.start(ORVANTA_SAMPLE_TOWN_TOOL, {QString::fromStdString(c.data.file("town.dxf"))});
    ASSERT_TRUE(tool.waitForFinished(60000));
  }
  // Put in place before the map is opened, so the overlay must be found without help from the
  // menu.
  std::filesystem::create_directories(c.data.file("overlays"));
  ASSERT_TRUE(writeFileAtomic(c.data.file("overlays/route.geojson"),
                              R"({"type":"Feature","properties":{"name":"Route 1"},"geometry":{"type":"LineString","coordinates":[[-3.7060,40.4165],[-3.7010,40.4165]]}})"));
  c.open("town.dxf", 1);
  // Overlays are read while the control goes on, so the scene may be counted only once Reading()
  // is over.
  auto settled = [&] { return QTest::qWaitFor([&] { return !c.map->Overlays().Reading(); }, 10000); };
  ASSERT_TRUE(settled());
  EXPECT_EQ(c.map->Scene().Overlays().size(), 1u);

  auto* menu = c.map->findChild<QMenu*>("layersMenu");
  c.map->FillLayersMenu();
  QAction* route = menu->findChild<QAction*>("overlay:route.geojson");
  ASSERT_NE(route, nullptr);
  EXPECT_TRUE(route->isChecked());
  // setChecked raises toggled and not triggered, so the switch has to act on the former.
  route->setChecked(false);
  EXPECT_TRUE(c.map->Scene().Overlays().empty());
  std::string hidden;
  ASSERT_TRUE(readWholeFile(c.data.file("overlays/hidden.lst"), hidden));
  EXPECT_NE(hidden.find("route.geojson"), std::string::npos) << "remembered off";

  // Added from the menu: copied into the folder and shown.
  std::filesystem::create_directories(c.data.file("elsewhere"));
  const std::string outside = c.data.file("elsewhere/stops.gpx");
  ASSERT_TRUE(writeFileAtomic(outside, R"(<?xml version="1.0"?><gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1"><wpt lat="40.416" lon="-3.704"><name>Stop</name></wpt></gpx>)"));
  // The answer to the file chooser that actAddOverlay opens.
  c.file = QString::fromStdString(outside);
  c.map->FillLayersMenu();
  menu->findChild<QAction*>("actAddOverlay")->trigger();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(fileExists(c.data.file("overlays/stops.gpx")));
  // One and not two: the route is still switched off, so just the new stops are in the scene.
  EXPECT_EQ(c.map->Scene().Overlays().size(), 1u);

  // A file of another kind is refused with a line that says why.
  c.file = QString::fromStdString(c.data.file("town.dxf"));
  menu->findChild<QAction*>("actAddOverlay")->trigger();
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_NE(c.boxes.back().find("An overlay is a GeoJSON, GPX or KML file"), std::string::npos);
}

}  // namespace
