// What an operator sees and does beyond the plain control: labels kept
// apart, heading arrows, trails, faded quiet objects, follow, the wheel and
// the middle button, and a control that fills its host.
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "windows/object_data_dialog.h"
#include "settings/view_options.h"
#include "support/control_on_map.h"
#include "support/records.h"
#include "support/reference_pictures.h"
#include "support/session_logs.h"

using namespace orvanta;
using test::ControlOnMap;

namespace {

// A record from a server, through the engine as a channel hands it over.
template <class Record>
void report(ControlOnMap& c, const Record& r) {
  const test::Bytes bytes = test::encoded(r);
  NoReplies replies;
  // The engine is told the record came from a UDP server channel. The tests then look objects up
  // by names made from the record's numbers: id 1 of type 101 becomes OBJZEL_101_e1.
  const RecordOrigin channel{RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};
  c.map->Engine()->Process(channel, std::vector<ReceivedRecord>{{Record::code, test::payloadOf(bytes)}}, replies);
}

// Each call starts from default options, so whatever an earlier call switched on is dropped unless
// it is set again. An empty setter therefore turns the tested option off. The setter is a plain
// function pointer, so a lambda given here cannot capture.
void withOptions(ControlOnMap& c, void (*set)(ViewOptions&)) {
  ViewOptions o;
  set(o);
  c.map->ApplyViewOptions(o);
}

// The scene objects alone, painted on white.
QImage objectsPainted(ControlOnMap& c) {
  // The frame is shown first so that object rectangles read afterwards match what is painted. The
  // image takes the canvas size, which lets those rectangles index it directly, and painting with
  // the map's own clock makes a test clock set by SetClock count here too.
  c.map->ShowFrame();
  QImage image(c.map->Picture()->canvas().size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  c.map->Scene().PaintObjects(p, image.rect(), c.map->Clock());
  return image;
}

// Counts the pixels of an area that pass a test. The area is clipped to the image first, so strips
// reaching past an edge are allowed, and an empty one counts zero. The loops include right() and
// bottom() because QRect gives the last column and row inside.
int count(const QImage& image, QRect area, bool (*is)(QColor)) {
  int n = 0;
  area = area.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += is(image.pixelColor(x, y)) ? 1 : 0;
  return n;
}
// Pure red passes as well, since its qGray is 255 * 11 / 32 = 87. Tests that count dark ink
// therefore do not switch the heading arrows on.
bool dark(QColor c) { return qGray(c.rgb()) < 90; }
// The limits leave room for softened edges: red mixed with white still counts while its green and
// blue stay under 90.
bool red(QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }

// An object that is not on the map gives an empty rectangle, in which count() finds nothing, so a
// check for ink fails instead of crashing.
QRect pictureOf(ControlOnMap& c, const std::string& name) { return test::rectOf(*c.map, name).value_or(QRect()); }
// The strip where a label is expected: 18 pixels high, starting right under the picture and 60
// pixels wider on either side. A 20 by 20 picture at (100, 50) gives the area (40, 70), 140 by 18.
QRect below(ControlOnMap& c, const std::string& name) {
  const QRect o = pictureOf(c, name);
  return QRect(o.left() - 60, o.top() + o.height(), o.width() + 120, 18);
}

// The world point under a pixel of the map picture.
QPointF worldAt(const Tzelmap& map, QPointF at) {
  // Kind 2 is a raster map, the same number the tests pass to open() for a .bmp. The two kinds
  // convert through different functions, so a wrong branch here would give meaningless world
  // points.
  double wx = 0, wy = 0;
  if (static_cast<int32_t>(map.Scene().Kind()) == 2)
    map.Scene().View().ScreenToRaster(at.x(), at.y(), wx, wy);
  else
    map.Scene().View().ScreenToVector(at.x(), at.y(), wx, wy);
  return {wx, wy};
}
// The middle is taken from the view's own width() and mapHeight(), not from the size of the
// widget.
QPointF centre(const Tzelmap& map) { return worldAt(map, QPointF(map.Scene().View().width() / 2.0, map.Scene().View().mapHeight() / 2.0)); }

// Sends a wheel turn straight to the picture and returns once it is handled. A delta of 120 is one
// notch and a positive one turns away from the user; the pixel delta is left null, so the angle
// alone tells how far it went.
void wheel(Tzelmap& map, QPoint at, int delta) {
  QWheelEvent e(at, map.Picture()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(map.Picture(), &e);
}

// The pointer stops halfway before it reaches the end, so the drag arrives as two moves and a pan
// must add them up correctly.
void middleDrag(Tzelmap& map, QPoint from, QPoint to) {
  QTest::mousePress(map.Picture(), Qt::MiddleButton, {}, from);
  QTest::mouseMove(map.Picture(), (from + to) / 2);
  QTest::mouseMove(map.Picture(), to);
  QTest::mouseRelease(map.Picture(), Qt::MiddleButton, {}, to);
}

}  // namespace

// Both objects carry the same text, so one label's ink count serves as the measure for either of
// them.
TEST(OperatorView, OverlappingLabelsShowOnce) {
  ControlOnMap c;
  withOptions(c, [](ViewOptions& o) { o.labels = true; });
  report(c, test::dataRecord(1, 101, "50", "40", "unit one"));
  const std::string first = "OBJZEL_101_e1";
  // The ink of a single label, taken while only one object exists. Later counts must equal it
  // exactly.
  const int one = count(objectsPainted(c), below(c, first), dark);
  ASSERT_GT(one, 20) << "the label is drawn under the picture";

  report(c, test::dataRecord(2, 101, "50", "40", "unit one"));  // on top of the first
  EXPECT_EQ(count(objectsPainted(c), below(c, first), dark), one);

  // A second data record for the same id moves the object instead of adding another, which takes
  // e2 away from e1 and makes room for its label.
  report(c, test::dataRecord(2, 101, "90", "10", "unit one"));  // apart: both labels
  const std::string second = "OBJZEL_101_e2";
  const QImage apart = objectsPainted(c);
  EXPECT_EQ(count(apart, below(c, first), dark), one);
  EXPECT_EQ(count(apart, below(c, second), dark), one);

  withOptions(c, [](ViewOptions&) {});
  EXPECT_EQ(count(objectsPainted(c), below(c, first), dark), 0) << "off: no labels";
}

TEST(OperatorView, TheHeadingArrowPointsAlongTheLastMove) {
  ControlOnMap c;
  withOptions(c, [](ViewOptions& o) { o.heading = true; });
  report(c, test::dataRecord(1, 101, "50", "40"));
  auto sides = [&] {
    const QImage image = objectsPainted(c);
    const QRect p = pictureOf(c, "OBJZEL_101_e1");
    // The four strips are 14 pixels deep and touch the picture without overlapping it, so red
    // inside the picture itself is not counted. Screen rows grow downwards, which puts north above
    // the top edge.
    return std::array<int, 4>{count(image, QRect(p.right() + 1, p.top(), 14, p.height()), red),     // east
                              count(image, QRect(p.left() - 14, p.top(), 14, p.height()), red),     // west
                              count(image, QRect(p.left(), p.top() - 14, p.width(), 14), red),      // north
                              count(image, QRect(p.left(), p.bottom() + 1, p.width(), 14), red)};  // south
  };
  EXPECT_EQ(sides(), (std::array<int, 4>{0, 0, 0, 0})) << "no move, no arrow";
  // From (50, 40) to (60, 40) only x grows, so all the red must lie in the east strip.
  report(c, test::positionRecord(1, 101, "60", "40"));
  auto east = sides();
  EXPECT_GT(east[0], 5);
  EXPECT_EQ(east[1] + east[2] + east[3], 0);
  // World y grows upwards while screen y grows downwards: going from 40 to 50 must put the arrow
  // above the picture.
  report(c, test::positionRecord(1, 101, "60", "50"));
  auto north = sides();
  EXPECT_GT(north[2], 5);
  EXPECT_EQ(north[0] + north[1] + north[3], 0);
}

TEST(OperatorView, TrailsKeepTheLastPointsAndClearOnAMapSwitch) {
  ControlOnMap c;
  withOptions(c, [](ViewOptions& o) { o.trailPoints = 3; });
  report(c, test::dataRecord(1, 101, "10", "40"));
  for (const char* x : {"20", "30", "40", "50"}) report(c, test::positionRecord(1, 101, x, "40"));
  // The reference is kept across the map switch below, which relies on the engine keeping the
  // object when another map is opened.
  const TObjetoEscena& o = *c.map->Engine()->FindObject("OBJZEL_101_e1");
  // The object was reported at x = 10, 20, 30, 40 and 50. With room for three points, 30, 40 and
  // 50 remain, and index 0 is the oldest.
  ASSERT_EQ(o.Track.Size(), 3);
  EXPECT_EQ(o.Track.At(0).x, 30);
  // Drawn: ink along the street the object came by, left of its picture.
  const QImage image = objectsPainted(c);
  const QRect p = pictureOf(c, "OBJZEL_101_e1");
  // The strip runs from 60 to 11 pixels left of the picture, clear of the picture's own ink.
  // White, grey and black have equal red and blue, so only bluish trail ink passes.
  EXPECT_GT(count(image, QRect(p.left() - 60, p.top(), 50, p.height()), [](QColor q) { return q.blue() > q.red() + 40; }), 10);

  // The same drawing under another name is enough for a switch, and it keeps the coordinates
  // comparable.
  copyFile(test::kPlanDrawing, c.data.file("other.dxf"));
  c.open("other.dxf", 1);
  // Only the trail goes; the object is still there to be read.
  EXPECT_EQ(o.Track.Size(), 0);
}

TEST(OperatorView, AQuietObjectFadesAndItsHintSaysSinceWhen) {
  ControlOnMap c;
  // The clock counts milliseconds and is captured by reference, so time passes only where the test
  // adds to it. It is set before the first report, which is thus stamped 5000.
  std::int64_t now = 5000;
  c.map->SetClock([&] { return now; });
  withOptions(c, [](ViewOptions& o) { o.staleSeconds = 30; });
  report(c, test::dataRecord(1, 101, "50", "40"));
  const QRect p = pictureOf(c, "OBJZEL_101_e1");
  const int fresh = count(objectsPainted(c), p, dark);
  ASSERT_GT(fresh, 0);
  // 29 seconds of silence is under the limit of 30, so the picture must not have changed by a
  // single dark pixel.
  now += 29000;
  EXPECT_EQ(count(objectsPainted(c), p, dark), fresh);
  // Now 31 seconds have passed. A faded picture has lighter pixels, and fewer of them stay below
  // the grey limit of dark().
  now += 2000;
  EXPECT_LT(count(objectsPainted(c), p, dark), fresh / 2) << "faded";

  c.map->show();
  QHelpEvent help(QEvent::ToolTip, p.center(), c.map->Picture()->mapToGlobal(p.center()));
  QApplication::sendEvent(c.map->Picture(), &help);
  // The age is counted from the last report: 36000 - 5000 milliseconds are 31 seconds.
  EXPECT_TRUE(QToolTip::text().contains("Last report 31 s ago")) << QToolTip::text().toStdString();
  // The tooltip belongs to the whole application, so it would otherwise stay up for later tests.
  QToolTip::hideText();

  // The report also moves the object a little, so its rectangle is read again before counting.
  report(c, test::positionRecord(1, 101, "51", "40"));
  EXPECT_EQ(count(objectsPainted(c), pictureOf(c, "OBJZEL_101_e1"), dark), fresh) << "a report brings it back";
}

TEST(OperatorView, FollowKeepsTheObjectCentredUntilAPan) {
  ControlOnMap c;
  report(c, test::dataRecord(1, 101, "20", "20", "bus 7"));
  // "Follow" in the object's data dialog.
  c.dialogs = [](QDialog& d) {
    // The cast holds because the data dialog is the one dialog this test opens.
    EXPECT_TRUE(static_cast<Tfrmdialogobj&>(d).followBtn->isVisibleTo(&d));
    return test::pressButton(d, "followBtn");
  };
  c.map->ShowDataDialog("OBJZEL_101_e1");
  EXPECT_EQ(c.map->FollowedObject(), "OBJZEL_101_e1");
  EXPECT_TRUE(c.map->findChild<QLabel*>("followLabel")->isVisibleTo(c.map.get()));
  EXPECT_EQ(c.map->findChild<QLabel*>("followLabel")->text(), "Following: bus 7");
  // On a drawing ScaleX is pixels per world unit, so its inverse is the width of one pixel in the
  // world, used as the tolerance below.
  const double pixel = 1 / c.map->Scene().View().ViewCurrent.ScaleX;
  for (const auto& [x, y] : {std::pair{"20", "20"}, {"35", "25"}, {"60", "55"}, {"80", "30"}}) {
    report(c, test::positionRecord(1, 101, x, y));
    // The view is measured after a frame, when it has caught up with the new position.
    c.map->ShowFrame();
    const QPointF at = centre(*c.map);
    EXPECT_NEAR(at.x(), std::stod(x), pixel) << x;
    EXPECT_NEAR(at.y(), std::stod(y), pixel) << y;
  }
  // A pan of only 20 pixels is enough to end following.
  middleDrag(*c.map, QPoint(300, 300), QPoint(320, 300));
  EXPECT_EQ(c.map->FollowedObject(), "");
  EXPECT_FALSE(c.map->findChild<QLabel*>("followLabel")->isVisibleTo(c.map.get()));
  // The view was last centred near x = 80 and the object now jumps to x = 10, so a map still
  // following would be plainly told apart from one that stays.
  report(c, test::positionRecord(1, 101, "10", "10"));
  c.map->ShowFrame();
  EXPECT_GT(std::abs(centre(*c.map).x() - 10), 5 * pixel) << "no longer followed";
}

TEST(OperatorView, FollowEndsOnEscapeADeletionOrAMapSwitchAndStartsOnADoubleClick) {
  ControlOnMap c;
  report(c, test::dataRecord(1, 101, "20", "20"));
  // Kept for the deletion at the end; the object has to outlive the map switch in between.
  TObjetoEscena& o = *c.map->Engine()->FindObject("OBJZEL_101_e1");
  // The double click starts following directly and must also call off the dialog that a single
  // click would lead to.
  QTest::mouseDClick(c.map->Picture(), Qt::LeftButton, {}, pictureOf(c, "OBJZEL_101_e1").center());
  EXPECT_EQ(c.map->FollowedObject(), "OBJZEL_101_e1");
  EXPECT_FALSE(c.map->Picture()->ClickPending()) << "no data dialog follows the double click";
  QTest::keyClick(c.map.get(), Qt::Key_Escape);
  EXPECT_EQ(c.map->FollowedObject(), "");

  c.map->FollowObject("OBJZEL_101_e1");
  copyFile(test::kPlanDrawing, c.data.file("other.dxf"));
  c.open("other.dxf", 1);
  EXPECT_EQ(c.map->FollowedObject(), "");

  // Following is started again by name, as the map switch ended it but left the object in place.
  c.map->FollowObject("OBJZEL_101_e1");
  c.map->Engine()->DeleteObject(o);
  // Following is checked after a frame, once the view has had the chance to notice that its object
  // is gone.
  c.map->ShowFrame();
  EXPECT_EQ(c.map->FollowedObject(), "");
}

// The wheel and the middle button on a drawing and on a raster image.
TEST(OperatorView, AWheelNotchZoomsAroundThePointerAndAMiddleDragPans) {
  for (const bool raster : {false, true}) {
    SCOPED_TRACE(raster ? "raster" : "vector");
    // The control starts without a map, so each round opens its own kind and begins with an
    // untouched view.
    ControlOnMap c("");
    if (raster) {
      test::WriteRasterMap(c.data.file("aerial.bmp"), 1600, 1200);
      c.open("aerial.bmp", 2);
    } else {
      c.open("plan.dxf", 1);
    }
    Tzelmap& map = *c.map;
    int zoomIns = 0, zoomOuts = 0;
    map.Events().OnZoomin = [&](Tzelmap*) { ++zoomIns; };
    map.Events().OnZoomout = [&](Tzelmap*) { ++zoomOuts; };
    const QPoint pointer(250, 180);
    // The world point under the pointer before any zoom. Each zoom below must leave it under the
    // same pixel, give or take one.
    const QPointF under = worldAt(map, pointer);
    const double scale = map.Scene().View().ViewCurrent.ScaleX;
    // One screen pixel in world units, after the zoom.
    auto pixel = [&] { return std::abs(raster ? map.Scene().View().ViewCurrent.ScaleX : 1 / map.Scene().View().ViewCurrent.ScaleX); };

    wheel(map, pointer, 120);
    EXPECT_EQ(zoomIns, 1);
    if (raster) {
      EXPECT_LT(map.Scene().View().ViewCurrent.ScaleX, scale);  // world units per pixel
    } else {
      // One notch enlarges a drawing by a quarter. The tolerance grows with the scale, so it
      // allows for rounding only.
      EXPECT_NEAR(map.Scene().View().ViewCurrent.ScaleX, scale * 1.25, 1e-9 * scale);
    }
    EXPECT_NEAR(worldAt(map, pointer).x(), under.x(), pixel());
    EXPECT_NEAR(worldAt(map, pointer).y(), under.y(), pixel());

    // A touchpad's small turns add up to one notch.
    const double once = map.Scene().View().ViewCurrent.ScaleX;
    // Half a notch is remembered but must not touch the scale, hence the exact comparison. The
    // second half makes 120 and zooms out once.
    wheel(map, pointer, -60);
    EXPECT_EQ(map.Scene().View().ViewCurrent.ScaleX, once);
    wheel(map, pointer, -60);
    EXPECT_EQ(zoomOuts, 1);
    EXPECT_NE(map.Scene().View().ViewCurrent.ScaleX, once);
    EXPECT_NEAR(worldAt(map, pointer).x(), under.x(), pixel());

    // The world point under the press ends under the release.
    wheel(map, pointer, 240);
    const QPoint from(300, 200), to(380, 150);
    const QPointF grabbed = worldAt(map, from);
    const double before = map.Scene().View().ViewCurrent.ScaleX;
    middleDrag(map, from, to);
    EXPECT_EQ(map.Scene().View().ViewCurrent.ScaleX, before) << "a pan keeps the scale";
    EXPECT_NEAR(worldAt(map, to).x(), grabbed.x(), pixel());
    EXPECT_NEAR(worldAt(map, to).y(), grabbed.y(), pixel());
    if (!raster) {
      ASSERT_TRUE(map.Button("lastViewBtn")->isEnabled());
      // A single step back undoes the whole drag, although it came as two moves.
      map.LastViewAction();
      EXPECT_NEAR(worldAt(map, from).x(), grabbed.x(), pixel()) << "\"Last view\" undoes the pan";
    }
  }
}

TEST(OperatorView, PanningARasterCutOutShowsTheImageAroundIt) {
  ControlOnMap c("");
  QImage image(1600, 1200, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  // The painter is a temporary that ends with this statement, so it has let go of the image before
  // the image is saved.
  QPainter(&image).fillRect(0, 0, 800, 1200, Qt::darkBlue);  // the left half blue
  ASSERT_TRUE(image.save(QString::fromStdString(c.data.file("aerial.bmp")), "BMP"));
  c.open("aerial.bmp", 2);
  // A cut-out of the green right half, then dragged to the right: the blue
  // half comes in from the left edge.
  c.map->Scene().View().RasterZoomWindow(500, 100, 700, 250, ZoomButton::None);
  // The view was changed directly, so the picture has to be redrawn before its pixels are read.
  c.map->RedrawScene();
  ASSERT_EQ(c.pixel(10, 280), QColor(Qt::darkGreen));
  // The drag shifts the image 600 pixels to the right, so pixel 10 now shows what lay at -590,
  // outside the cut-out. That works only if the pan draws from the whole image.
  middleDrag(*c.map, QPoint(100, 280), QPoint(700, 280));
  EXPECT_EQ(c.pixel(10, 280), QColor(Qt::darkBlue));
}

TEST(OperatorView, AControlThatFillsItsHostKeepsCentreAndScale) {
  // Declared before the control, so the host is destroyed after it.
  QWidget host;
  host.resize(800, 600);
  host.show();  // a hidden host gets its resizes only when shown
  ControlOnMap c;
  Tzelmap& map = *c.map;
  map.setParent(&host);
  // Giving a widget a new parent hides it, so it must be shown again.
  map.show();
  EXPECT_EQ(map.size(), QSize(800, 600)) << "off: the configured size";
  withOptions(c, [](ViewOptions& o) { o.fillWindow = true; });
  // Zoomed in once, so the current scale differs from the fitted one and a refit on resizing would
  // be noticed.
  map.ZoomStepAction(map.Button("zoomInBtn"));
  const QPointF middle = worldAt(map, QPointF(400, 300));
  const double scale = map.Scene().View().ViewCurrent.ScaleX;

  host.resize(1280, 900);
  EXPECT_EQ(map.size(), QSize(1280, 900));
  // The panel is 34 pixels high, which puts its top at 900 - 34 = 866.
  EXPECT_EQ(map.findChild<QWidget*>("toolPanel")->geometry(), QRect(0, 866, 1280, 34)) << "the toolbar stays at the bottom";
  EXPECT_EQ(map.Picture()->canvas().size(), QSize(1280, 900));
  EXPECT_EQ(map.Scene().View().ViewCurrent.ScaleX, scale);
  EXPECT_NEAR(map.Scene().View().ScaleLeft / map.Scene().View().ScaleRight, scale / map.Scene().View().ViewHome.ScaleX, 1e-5)
      << "the scale is told against the view fitted to the new size";
  EXPECT_EQ(map.findChild<QLabel*>("scaleLabel")->text().toStdString(), map.Scene().View().scaleCaption());
  // The new middle, half of 1280 by 900, must show the same world point as (400, 300) did at 800
  // by 600. The tolerance is far below a pixel, so the centre may not be rounded to one.
  const QPointF after = worldAt(map, QPointF(640, 450));
  EXPECT_NEAR(after.x(), middle.x(), 1e-9);
  EXPECT_NEAR(after.y(), middle.y(), 1e-9);

  host.resize(100, 100);
  EXPECT_EQ(map.size(), QSize(Tzelmap::kFillMinWidth, Tzelmap::kFillMinHeight)) << "never smaller than its toolbar";

  // With filling off the control returns to its configured size, although the host is still 100 by
  // 100.
  withOptions(c, [](ViewOptions&) {});
  EXPECT_EQ(map.size(), QSize(800, 600));
  // The fixture owns the map, so it is taken out of the host before both are destroyed.
  map.setParent(nullptr);
}

// orvanta-render draws the objects of a session log with labels, heading
// arrows and trails, as the control shows them. ORVANTA_UPDATE_REFERENCES=1
// writes the reference anew; look at it before keeping it.
TEST(OperatorView, RenderedFromASessionLogAsTheReference) {
  QTemporaryDir dir;
  test::LogBuilder log;
  log.data(0, test::dataRecord(1, 101, "10", "10", "bus 7"))
      .data(0, test::dataRecord(2, 102, "90", "60", "tram 2"))
      .data(0, test::dataRecord(3, 101, "50", "70", "van 12"));
  for (int step = 1; step <= 8; ++step) {
    // Log times are in milliseconds, one round of positions per second. After eight steps the bus
    // is at (74, 34), the tram at (42, 60) and the van at (50, 30), so the arrows point three
    // different ways. Each object has nine reported places, fewer than the ten trail points asked
    // for below.
    const int ms = step * 1000;
    log.position(ms, test::positionRecord(1, 101, std::to_string(10 + 8 * step), std::to_string(10 + 3 * step)))
        .position(ms, test::positionRecord(2, 102, std::to_string(90 - 6 * step), "60"))
        .position(ms, test::positionRecord(3, 101, "50", std::to_string(70 - 5 * step)));
  }
  const std::string session = dir.filePath("drive.REC").toStdString();
  ASSERT_TRUE(writeFileAtomic(session, log.finish()));

  const QString out = dir.filePath("out.png");
  QProcess tool;
  tool.start(ORVANTA_RENDER_TOOL, {QString::fromStdString(test::kPlanDrawing), out, "--size", "320x240", "--session",
                                   QString::fromStdString(session), "--labels", "--heading", "--trails", "10"});
  // This fails if the tool does not start or takes longer than a minute, so the exit code is read
  // only from a finished run.
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const QImage ours = QImage(out).convertToFormat(QImage::Format_RGB32);
  const QString referencePath = QString(ORVANTA_FIXTURES_DIR) + "/dxf/render/operator-view.png";
  if (std::getenv("ORVANTA_UPDATE_REFERENCES")) {
    ASSERT_TRUE(ours.save(referencePath, "PNG"));
    // Skipping leaves the test here, so a freshly written picture is not compared with itself.
    GTEST_SKIP() << "reference written";
  }
  const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
  // A reference that cannot be loaded is an empty image and is caught here by its size.
  ASSERT_EQ(ours.size(), reference.size());
  const QRgb white = 0xFFFFFFFF;
  // The comparison runs both ways because one direction alone would miss ink that only the other
  // picture has. Two percent may differ.
  EXPECT_GE(test::matchedShare(ours, reference, white), 0.98) << "ink where the reference has none";
  EXPECT_GE(test::matchedShare(reference, ours, white), 0.98) << "the reference's ink is missing";
}

namespace {

// Crowds merged into one mark: a click on it zooms in on them, and the
// followed object is never merged.
TEST(OperatorView, AClickOnACrowdZoomsInOnIt) {
  ControlOnMap c;
  withOptions(c, [](ViewOptions& o) { o.clusters = true; });
  // The world point under a known pixel, so the crowd can be placed where the click will land.
  const QPointF spot = worldAt(*c.map, QPointF(300, 200));
  for (int i = 1; i <= 8; ++i)
    report(c, test::dataRecord(i, 101, std::to_string(spot.x() + i * 0.01), std::to_string(spot.y()), "car"));
  // Painted for its effect on the scene, with the image thrown away: the merged marks are looked
  // up afterwards.
  objectsPainted(c);
  const double before = c.map->Scene().Project().PixelsPerUnit();
  ASSERT_NE(c.map->Scene().ClusterAt(QPoint(300, 200)), nullptr);
  EXPECT_EQ(c.map->Scene().ClusterAt(QPoint(300, 200))->count, 8);
  QTest::mouseClick(c.map->Picture(), Qt::LeftButton, {}, QPoint(300, 200));
  EXPECT_GT(c.map->Scene().Project().PixelsPerUnit(), before * 2) << "zoomed in";
  EXPECT_TRUE(c.button("lastViewBtn")->isEnabled());
  EXPECT_TRUE(c.boxes.empty());

  // A followed object stands apart from the crowd it is in.
  c.map->Button("fitAllBtn")->click();
  c.map->FollowObject("OBJZEL_101_e3");
  objectsPainted(c);
  // Looked up at the followed object's own place, since following moves the map and the crowd may
  // no longer be at (300, 200).
  const auto* crowd = c.map->Scene().ClusterAt(test::rectOf(*c.map, "OBJZEL_101_e3").value_or(QRect()).center());
  ASSERT_NE(crowd, nullptr);
  EXPECT_EQ(crowd->count, 7) << "the other seven";
}

}  // namespace
