/*
 * Drives a real, parentless Tzelmap through map loads, zooms, drags, path clicks and replays, and
 * reads the outcome back from its labels, buttons, messages, view and object engine. A Control
 * fixture gives a test its own data folder and a widget whose start-up load has ended. Tests then
 * either load and wait in one step, or call OpenMap themselves to look at the state while a load
 * is still running. One test stands apart and runs the rendering tool as a separate process,
 * checking the PNG it writes.
 */
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "settings/config_data.h"
#include "platform/progress_form.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "support/records.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "windows/messages_center.h"
#include "tracking/object_file.h"

using namespace orvanta;

namespace {

const std::string kPlan = std::string(ORVANTA_FIXTURES_DIR) + "/dxf/plan.dxf";

// Member order matters: the map is declared last, so it is destroyed first, while both folders
// still exist.
struct Control {
  test::ScopedDataDir data;
  test::TempDir elsewhere;
  std::unique_ptr<Tzelmap> map;
  // The configuration file is written before the widget is built, so the constructor already finds
  // it. The wait afterwards keeps a load begun at start-up from overlapping the first one a test
  // asks for.
  explicit Control(std::vector<std::string> cfg = {"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"}) {
    writeTextLines(data.file("orvanta.cfg"), cfg);
    map = std::make_unique<Tzelmap>(nullptr);
    map->WaitForMapLoad();
  }
  // Asks for a map and waits until the load has ended.
  void open(const std::string& name, int32_t type, bool noSave) {
    map->OpenMap(name, type, -1, noSave);
    map->WaitForMapLoad();
  }
  std::string scale() const { return map->findChild<QLabel*>("scaleLabel")->text().toStdString(); }
  // Blank lines are dropped, so a trailing line break does not count as a message and size() and
  // back() speak of real ones.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const QString& l : map->MessagesCenter()->Text().split('\n'))
      if (!l.isEmpty()) out.push_back(l.toStdString());
    return out;
  }
};

// A failed ASSERT_TRUE returns from this helper only, which is why it must be void; the calling
// test carries on. The dark green fill lets tests tell the image from a white background.
void writeImage(const std::string& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

}  // namespace

// A drawing with entities the control does not draw, and a reference to a
// block that is nowhere, loads; the messages center says what is missing,
// one line each.
TEST(MapLoading, WhatIsNotDrawnIsSaidInTheMessagesCenter) {
  Control c;
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  // DXF text alternates a group code and its value: 0 starts an entity, 8 names its layer, 10 and
  // 20 give X and Y.
  for (int i = 0; i < 12; ++i) text += "0\nIMAGE\n8\n0\n10\n0\n20\n0\n";
  for (int i = 0; i < 3; ++i) text += "0\n3DSOLID\n8\n0\n";
  // The INSERT names block GONE, and the text has no BLOCKS section to define it. The LINE from
  // (0, 0) to (5, 5) is an ordinary entity among the undrawn ones.
  text += "0\nINSERT\n8\n0\n2\nGONE\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
  writeTextLines(c.data.file("site.dxf"), {text});
  c.open("site.dxf", 1, true);
  ASSERT_TRUE((c.map->Scene().Kind() == MapKind::Vector));
  const std::vector<std::string> messages = c.messages();
  // A count of exactly 1 shows that the twelve images and three solids are summed up in one line
  // rather than reported entity by entity.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Not drawn: 12 IMAGE, 3 3DSOLID"), 1);
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       "Blocks missing from the drawing: GONE (1 reference not drawn)"), 1);
}

TEST(MapLoading, DrawingFromAnotherFolderIsCopiedWithItsSideFiles) {
  Control c;
  std::string source = c.elsewhere.file("plan.dxf");
  ASSERT_TRUE(copyFile(kPlan, source));
  DataRecord cone;
  cone.id = 1001;
  cone.type = 100;
  cone.x = "50";
  cone.y = "40";
  cone.z = "0";
  // The side file takes the map's name with the dot turned into an underscore: plan.dxf gives
  // plan_dxf.UOB. The object name joins type 100 and id 1001.
  ASSERT_TRUE(WriteObjectEntries(c.elsewhere.file("plan_dxf.UOB"), {{"OBJZEL_100_e1001", cone, false}}));

  c.open(source, 1, false);
  std::string local = c.data.file("plan.dxf");
  // The drawing holds a hatch without a boundary: nothing to draw, and said so.
  EXPECT_EQ(c.messages(), (std::vector<std::string>{"...loading map: " + source, "Data map transferred",
                                                     "Not drawn: 1 HATCH"}));
  EXPECT_TRUE(fileExists(local));
  EXPECT_TRUE(fileExists(c.data.file("plan_dxf.UOB")));
  EXPECT_EQ(c.map->MapOnShow(), local);
  EXPECT_EQ(static_cast<int32_t>(c.map->Scene().Kind()), 1);
  EXPECT_TRUE((c.map->Scene().Kind() == MapKind::Vector));
  EXPECT_EQ(c.scale(), "1 : 1");
  ASSERT_NE(c.map->Engine()->FindObject("OBJZEL_100_e1001"), nullptr);
  EXPECT_TRUE(test::inSight(*c.map, "OBJZEL_100_e1001"));
  // A drawing has "Last view" enabled as soon as it is loaded, unlike a raster.
  EXPECT_TRUE(c.map->Button("lastViewBtn")->isEnabled());

  // The same map again, by bare name in any case: nothing happens.
  c.map->Scene().View().ZoomBy(0.8);
  c.open("PLAN.DXF", 1, false);
  // ZoomBy(0.8) gives a scale of 1 / 0.8 = 1.25. A reload would have put it back to the 1 : 1 seen
  // after the first load, so 1.25 proves that none took place.
  EXPECT_EQ(c.map->Scene().View().ScaleLeft, 1.25f);

  // Missing maps leave the map on show.
  c.open("nothere.dxf", 1, false);
  // A bare name is looked up in the data folder, hence the full path in the message.
  EXPECT_EQ(c.messages().back(), "Requested map not found: " + c.data.file("nothere.dxf"));
  EXPECT_EQ(c.map->MapOnShow(), local);
}

TEST(MapLoading, RasterWithoutGeoFileShowsPixelCoordinates) {
  Control c;
  writeImage(c.data.file("big.bmp"), 1600, 1200);
  c.open("big.bmp", 2, true);
  EXPECT_EQ(static_cast<int32_t>(c.map->Scene().Kind()), 2);
  EXPECT_EQ(c.scale(), "1 : 0.472");
  EXPECT_FALSE(c.map->Button("lastViewBtn")->isEnabled());
  // Starting from -1 makes the check fail if the conversion leaves its outputs untouched, since 0
  // is the expected answer.
  double wx = -1, wy = -1;
  c.map->Scene().View().ScreenToRaster(c.map->Scene().View().RasterLeft, c.map->Scene().View().RasterBottom, wx, wy);
  EXPECT_NEAR(wx, 0, 1e-9);
  EXPECT_NEAR(wy, 0, 1e-9);
  c.map->ImageMouseMove({}, c.map->Scene().View().RasterLeft, c.map->Scene().View().RasterBottom);
  EXPECT_EQ(c.map->findChild<QLabel*>("coordLabel")->text(), "X: 0   Y: 0");
  EXPECT_NE(c.map->Picture()->canvas().pixelColor(400, 300), QColor(Qt::white));  // the image is drawn

  // Zoom buttons on a raster never enable "Last view".
  c.map->Button("zoomInBtn")->click();
  EXPECT_FALSE(c.map->Button("lastViewBtn")->isEnabled());

  // An unreadable image: the message box, and no map.
  ASSERT_TRUE(writeFileAtomic(c.data.file("junk.bmp"), "not an image"));
  std::string shown;
  // The script has to be in place before the load, because open() returns only after the message
  // box has been answered.
  test::ScriptedDialogs script([&](QDialog& d) {
    shown = d.findChild<QLabel*>("lblMsg")->text().toStdString();
    return test::pressButton(d, "okBtn");
  });
  c.open("junk.bmp", 2, true);
  // The character is an acute accent, not an apostrophe, so the text must match it exactly.
  EXPECT_EQ(shown, "Map can\u00b4t be loaded");
  EXPECT_EQ(static_cast<int32_t>(c.map->Scene().Kind()), 0);
}

TEST(MapLoading, ZoomButtonsLimitsAndLastView) {
  Control c;
  c.open(kPlan, 1, true);
  c.map->Button("zoomInBtn")->click();
  EXPECT_EQ(c.scale(), "1.25 : 1");
  EXPECT_TRUE(c.map->Button("lastViewBtn")->isEnabled());
  // Together with the click above this asks for 41 steps of 1.25, a factor of over 9000, so the
  // scale must stop at its upper limit of 100.
  for (int i = 0; i < 40; ++i) c.map->ZoomStepAction(c.map->Button("zoomInBtn"));
  EXPECT_EQ(c.scale(), "100 : 1");
  // From 100 : 1 down to 1 : 5 is a factor of 500, about 28 steps of 1.25, so 60 steps run well
  // into the lower limit.
  for (int i = 0; i < 60; ++i) c.map->ZoomStepAction(c.map->Button("zoomOutBtn"));
  EXPECT_EQ(c.scale(), "1 : 5");
  c.map->ZoomStepAction(c.map->Button("zoomInBtn"));
  TViewState before = c.map->Scene().View().ViewPrevious;
  // The first click restores the previous view. The second must stay there: the button does not
  // toggle between two views.
  c.map->Button("lastViewBtn")->click();
  TViewState once = c.map->Scene().View().ViewCurrent;
  c.map->Button("lastViewBtn")->click();
  EXPECT_EQ(c.map->Scene().View().ViewCurrent, once);
  EXPECT_EQ(once, before);
  c.map->Button("fitAllBtn")->click();
  EXPECT_EQ(c.scale(), "1 : 1");
}

TEST(MapLoading, ClickRecentresAndSmallDragsZoomNothing) {
  Control c;
  c.open(kPlan, 1, true);
  c.map->ZoomStepAction(c.map->Button("zoomInBtn"));
  c.map->ImageMouseDown(Qt::LeftButton, {}, 300, 200);
  // Press and release lie one pixel apart on each axis, which still counts as a click and not as a
  // drag.
  c.map->ImageMouseUp(Qt::LeftButton, {}, 301, 201);
  EXPECT_EQ(c.scale(), "1.25 : 1");  // the click keeps the zoom
  double cx = 0, cy = 0;
  c.map->Scene().View().ScreenToVector(400, 300, cx, cy);
  double px = 0, py = 0;
  c.map->Scene().View().ScreenToVector(300, 200, px, py);
  TViewState v = c.map->Scene().View().ViewCurrent;
  EXPECT_NEAR((v.XMin + v.XMax) / 2, v.CenterX, 1e-9);

  TViewState before = c.map->Scene().View().ViewCurrent;
  c.map->ImageMouseDown(Qt::LeftButton, {}, 100, 100);
  // The drag is 80 pixels high but only 2 wide. One narrow side is enough to reject it, and the
  // view does not even recentre.
  c.map->ImageMouseMove({}, 102, 180);
  c.map->ImageMouseUp(Qt::LeftButton, {}, 102, 180);
  EXPECT_EQ(c.map->Scene().View().ViewCurrent, before);

  // The rubber band spans the anchor and the mouse, whichever way it goes.
  for (const QPoint mouse : {QPoint(200, 180), QPoint(20, 180), QPoint(200, 30), QPoint(20, 30)}) {
    c.map->ImageMouseDown(Qt::LeftButton, {}, 100, 100);
    c.map->ImageMouseMove({}, mouse.x(), mouse.y());
    const QRect band = c.map->Zoom().Band();
    // With the mouse at (20, 180) the band runs from (20, 100) to (100, 180): the corners are
    // sorted per axis, so the rectangle is never inverted.
    EXPECT_EQ(band.topLeft(), QPoint(std::min(100, mouse.x()), std::min(100, mouse.y()))) << mouse.x() << "," << mouse.y();
    EXPECT_EQ(band.bottomRight(), QPoint(std::max(100, mouse.x()), std::max(100, mouse.y())));
    // Ends the drag without a release, so no zoom happens and the next pass starts from the same
    // view.
    c.map->Zoom().CancelDrag();
  }
  c.map->ImageMouseDown(Qt::LeftButton, {}, 100, 100);
  c.map->ImageMouseMove({}, 200, 180);
  c.map->ImageMouseUp(Qt::LeftButton, {}, 200, 180);
  EXPECT_TRUE(c.map->Zoom().Band().isNull());
  EXPECT_GT(c.map->Scene().View().ScaleLeft, 1.25f);
}

TEST(MapLoading, ObjectsOfOtherMapsAndReplaysStayHidden) {
  Control c;
  c.open(kPlan, 1, true);
  // Each object gets the same type and position, so only its map name and the replay state at its
  // creation can decide whether it is seen.
  auto make = [&](int id, const char* map, bool user) -> TObjetoEscena& {
    DataRecord r;
    r.id = id;
    r.type = 101;
    r.map = map;
    r.x = "50";
    r.y = "40";
    r.z = "0";
    return c.map->Engine()->CreateSceneObject(user, r);
  };
  make(1, "", false);
  make(2, "other.dxf", false);
  c.map->Engine()->SetReplayActive(true);
  // Created while a replay is active, the object gets the OBJREPRO prefix instead of OBJZEL, which
  // keeps it apart from live ones.
  make(3, "", false);
  c.map->Engine()->SetReplayActive(false);
  EXPECT_TRUE(test::inSight(*c.map, "OBJZEL_101_e1"));
  EXPECT_FALSE(test::inSight(*c.map, "OBJZEL_101_e2"));
  EXPECT_FALSE(test::inSight(*c.map, "OBJREPRO_101_e3"));
  c.map->Engine()->SetReplayActive(true);
  EXPECT_FALSE(test::inSight(*c.map, "OBJZEL_101_e1")) << "live objects stay hidden during a replay";
  EXPECT_FALSE(test::inSight(*c.map, "OBJREPRO_101_e3")) << "until the replay reaches it";
  const test::Bytes data = test::encoded(test::dataRecord(3, 101, "50", "40"));
  const ReceivedRecord back{MessageCode::DataRecord, test::payloadOf(data)};
  NoReplies none;
  // The record carries id 3 and type 101 and is marked as coming from a replay, so it reaches the
  // replay object and brings it into sight.
  c.map->Engine()->Process({RecordOrigin::Source::Replay, {}}, std::span(&back, 1), none);
  EXPECT_TRUE(test::inSight(*c.map, "OBJREPRO_101_e3"));
}

TEST(Renderer, DrawsADrawingAndARasterToPng) {
  test::TempDir dir;
  writeImage(dir.file("photo.bmp"), 300, 200);
  for (const std::string& map : {kPlan, dir.file("photo.bmp")}) {
    std::string out = dir.file("out.png");
    // Without this, the second pass could succeed on the PNG left by the first.
    removeFile(out);
    QProcess tool;
    tool.start(ORVANTA_RENDER_TOOL, {QString::fromStdString(map), QString::fromStdString(out), "--size", "320x240"});
    // Also false when the tool cannot be started, so the exit code below is read only after a real
    // run.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QImage png(QString::fromStdString(out));
    ASSERT_FALSE(png.isNull()) << map;
    EXPECT_EQ(png.size(), QSize(320, 240));
    bool drawn = false;
    // Samples every third pixel both ways, at most 107 x 80 points, and stops at the first one
    // that is not white.
    for (int y = 0; y < png.height() && !drawn; y += 3)
      for (int x = 0; x < png.width() && !drawn; x += 3) drawn = png.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(drawn) << map;
  }
}

TEST(MapLoading, RightClicksAddPathVerticesThatFollowTheView) {
  Control c;
  c.open(kPlan, 1, true);
  c.map->Button("pathBtn")->click();
  c.map->ImageMouseUp(Qt::RightButton, {}, 100, 100);
  // Count() counts coordinates, not vertices: each right click adds an X and a Y, giving 2 and
  // then 4.
  EXPECT_EQ(c.map->Path().Count(), 2);
  c.map->ImageMouseUp(Qt::RightButton, {}, 300, 100);
  EXPECT_EQ(c.map->Path().Count(), 4);
  QColor blue(0, 0, 255);
  // (200, 100) lies halfway between the two clicks, so a blue pixel there shows the segment itself
  // is drawn.
  EXPECT_EQ(c.map->Picture()->grab(QRect(200, 100, 1, 1)).toImage().pixelColor(0, 0), blue);
  double wx = 0, wy = 0;
  c.map->Scene().View().ScreenToVector(300, 100, wx, wy);
  // Coordinates are stored as X, Y pairs in map units, so index 2 is the X of the second vertex.
  EXPECT_DOUBLE_EQ(c.map->Path().Coordinates()[2], wx);
  // After a zoom the path is drawn again at the new scale, and the rubber
  // band restarts from its last vertex.
  c.map->ZoomStepAction(c.map->Button("zoomInBtn"));
  int32_t sx = 0, sy = 0;
  c.map->Scene().View().VectorToScreen(wx, wy, sx, sy);
  EXPECT_EQ(QPoint(c.map->Path().Anchor().x(), c.map->Path().Anchor().y()), QPoint(sx, sy));
}

TEST(MapLoading, RasterFromAnotherFolderBringsItsGeoreference) {
  Control c;
  writeImage(c.elsewhere.file("plano.bmp"), 400, 200);
  // The four lines are X0, Y0, X1 and Y1. They span 400 by 200 units, the image's size in pixels,
  // so one pixel is one unit.
  ASSERT_TRUE(writeTextLines(c.elsewhere.file("plano_bmp.GEO"), {"1000", "2000", "1400", "2200"}));
  c.open(c.elsewhere.file("plano.bmp"), 2, false);
  EXPECT_TRUE(fileExists(c.data.file("plano.bmp")));
  EXPECT_TRUE(fileExists(c.data.file("plano_bmp.GEO")));
  EXPECT_EQ(c.messages().back(), "Data map transferred");
  EXPECT_EQ(c.map->MapOnShow(), c.data.file("plano.bmp"));
  EXPECT_EQ(c.map->Scene().View().RasterXMin, 1000);
  EXPECT_EQ(c.map->Scene().View().RasterYMax, 2200);
  // The image's bottom-left corner is the georeference's (X0, Y0).
  double wx = 0, wy = 0;
  c.map->Scene().View().ScreenToRaster(c.map->Scene().View().RasterLeft, c.map->Scene().View().RasterBottom, wx, wy);
  EXPECT_NEAR(wx, 1000, 1e-6);
  EXPECT_NEAR(wy, 2000, 1e-6);
  // A map record names it by bare name: already on show, nothing happens.
  c.open("plano.bmp", 2, false);
  // Still two messages: the repeated request added none.
  EXPECT_EQ(c.messages().size(), 2u);
}

namespace {
// A drawing large enough that its read is still under way when the test
// speaks next.
}  // namespace

// The map loads beside the user-interface thread; a request made while
// another load runs wins, and the abandoned one leaves no trace.
TEST(MapLoading, TheLastRequestWinsAndTheFirstIsAbandonedCleanly) {
  Control c;
  c.open(kPlan, 1, true);
  const std::string plan = c.map->MapOnShow();
  test::WriteLargeDrawing(c.data.file("large.dxf"), 200000);
  ASSERT_TRUE(copyFile(kPlan, c.data.file("second.dxf")));

  // OpenMap is called directly because open() would wait for the load to end and leave nothing to
  // interrupt.
  c.map->OpenMap("large.dxf", 1, -1, false);
  EXPECT_TRUE(c.map->MapLoading());
  EXPECT_EQ(static_cast<int32_t>(c.map->Scene().Kind()), 0) << "no map while the next one loads";
  c.map->OpenMap("second.dxf", 1, -1, false);
  // One wait is enough for both requests, as the second replaced the first.
  c.map->WaitForMapLoad();
  EXPECT_FALSE(c.map->MapLoading());
  EXPECT_EQ(c.map->MapOnShow(), c.data.file("second.dxf"));
  EXPECT_EQ(c.map->PreviousMap(), plan) << "the abandoned map never showed, so it is nobody's predecessor";
  EXPECT_TRUE((c.map->Scene().Kind() == MapKind::Vector));
}

// The reader's messages stay readable on the progress form for their
// pause, while the map is already on show and nothing waits for them.
TEST(MapLoading, ReaderMessagesDoNotHoldTheMapBack) {
  Control c;
  // No HEADER, TABLES or BLOCKS: three messages, each with its pause.
  ASSERT_TRUE(writeFileAtomic(c.data.file("bare.dxf"),
                              "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\nA\r\n10\r\n0\r\n20\r\n0\r\n11\r\n"
                              "5\r\n21\r\n5\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n"));
  c.map->OpenMap("bare.dxf", 1, -1, true);
  // qWaitFor keeps the event loop running while it polls. Three pauses of 1.5 s make 4.5 s, so a
  // load that waited for them would miss the 1000 ms limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.map->MapLoading(); }, 1000)) << "4.5 s of pauses block nothing";
  EXPECT_TRUE((c.map->Scene().Kind() == MapKind::Vector));
  auto* form = c.map->findChild<TfrmProBar*>("frmProBar");
  ASSERT_NE(form, nullptr) << "the form stays while its message is read";
  EXPECT_TRUE(form->lblText->text().startsWith("Error reading")) << form->lblText->text().toStdString();
  // And it goes once they have been read.
  EXPECT_TRUE(QTest::qWaitFor([&] { return c.map->findChild<TfrmProBar*>("frmProBar") == nullptr; }, 8000));
}
