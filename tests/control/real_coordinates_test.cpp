// Real coordinates end to end: GPS latitude and longitude over UDP landing
// where GDAL says on the projected sample town, and GeoTIFF, world-file and
// MBTiles maps drawn as GDAL draws the same window.
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "base/files.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "support/loopback.h"
#include "support/rasters.h"
#include "support/records.h"
#include "tracking/wire_records.h"
#include "windows/messages_center.h"

using namespace orvanta;

namespace {

using namespace test;

// A GDAL command's standard output; fails the test when it can't run.
std::string gdal(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForStarted(10000)) {
    ADD_FAILURE() << program.toStdString() << " does not run: install gdal-bin";
    return {};
  }
  if (!input.isEmpty()) tool.write(input);
  tool.closeWriteChannel();
  EXPECT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  return tool.readAllStandardOutput().toStdString();
}

TEST(RealCoordinates, AGpsPositionOverUdpLandsWhereGdalPlacesIt) {
  ControlOnMap c("", {"UDP=1", "POSITIONCRS=EPSG:4326"});
  const std::string town = c.data.file("town.dxf");
  {
    QProcess tool;
    tool.start(ORVANTA_SAMPLE_TOWN_TOOL, {QString::fromStdString(town)});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
  }
  c.open("town.dxf", 1);
  ASSERT_TRUE(c.map->Scene().Crs());
  QUdpSocket server;
  ASSERT_TRUE(server.bind(QHostAddress::LocalHost, 0));
  c.map->WithChannels([&](Tdatasockets& ch) { ch.ConfigureUdpChannel("127001", "127.0.0.1", 0, server.localPort()); });
  const quint16 control = c.map->WithChannels([&](Tdatasockets& ch) { return ch.udpLocalPort("UDP_ZEL_127001"); });

  // Near the town's middle, in degrees as a receiver reports them.
  const char* lon = "-3.7029100";
  const char* lat = "40.4161200";
  server.writeDatagram(toQ(encoded(dataRecord(7, 101, lon, lat, "gps car"))), QHostAddress::LocalHost, control);
  QByteArray reply = readDatagram(server);
  while (codeOf(reply) == MessageCode::IdentifyReply) reply = readDatagram(server);
  ASSERT_EQ(codeOf(reply), MessageCode::ObjectAck);

  const std::string placed = gdal("gdaltransform", {"-s_srs", "EPSG:4326", "-t_srs",
                                                    QString::fromStdString(c.data.file("town.prj")), "-output_xy"},
                                  QByteArray(lon) + " " + lat + "\n");
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(placed.c_str(), "%lf %lf", &x, &y), 2) << placed;
  const auto expected = c.map->Scene().Project().ToScreenExact(x, y);
  const ObjectView* car = viewOf(*c.map, "OBJZEL_101_e7");
  ASSERT_TRUE(car && expected);
  ASSERT_TRUE(car->shown);
  const auto at = c.map->Scene().Project().ToScreenExact(car->x, car->y);
  ASSERT_TRUE(at);
  EXPECT_LE(std::hypot(at->x - expected->x, at->y - expected->y), 1.0)
      << "ours " << at->x << ", " << at->y << "; GDAL's " << expected->x << ", " << expected->y;

  // The caption adds latitude and longitude under the mouse, as room
  // allows left of the toolbar's buttons; its tooltip names them.
  c.map->ImageMouseMove({}, roundToInt(at->x), roundToInt(at->y));
  const QLabel* caption = c.map->findChild<QLabel*>("coordLabel");
  EXPECT_TRUE(caption->text().startsWith("X: ") && caption->text().contains("40.4161") &&
              caption->text().contains("-3.702"))
      << caption->text().toStdString();
  EXPECT_LE(caption->geometry().right(), c.map->Button("communicateBtn")->x()) << "clear of the buttons";
  EXPECT_TRUE(caption->toolTip().contains("Lat: 40.4161")) << caption->toolTip().toStdString();
}

// Share of pixels of `ours` within `tolerance` of GDAL's, over the pixels
// GDAL has image in.
double agreement(const QImage& ours, const QImage& theirs, int tolerance) {
  if (ours.size() != theirs.size()) return 0;
  std::size_t counted = 0, close = 0;
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x) {
      const QColor a = ours.pixelColor(x, y), b = theirs.pixelColor(x, y);
      if (b.alpha() == 0) continue;
      ++counted;
      close += std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
  return counted ? static_cast<double>(close) / counted : 0;
}

// Ours, then GDAL's picture of the window ours shows.
void compareWithGdal(const std::string& map, const QTemporaryDir& dir, double atLeast) {
  const QString ours = dir.filePath("ours.png"), theirs = dir.filePath("gdal.png");
  QProcess tool;
  tool.start(ORVANTA_RENDER_TOOL, {QString::fromStdString(map), ours, "--size", "300x200", "--print-window"});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(std::sscanf(tool.readAllStandardOutput().constData(), "window %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  gdal("gdal_translate", {"-q", "-of", "PNG", "-b", "1", "-b", "2", "-b", "3", "-projwin", QString::number(x0, 'g', 17),
                          QString::number(y1, 'g', 17), QString::number(x1, 'g', 17), QString::number(y0, 'g', 17),
                          "-outsize", "300", "200", QString::fromStdString(map), theirs});
  const QImage a(ours), b(theirs);
  ASSERT_FALSE(b.isNull());
  const double agreed = agreement(a, b, 6);
  EXPECT_GE(agreed, atLeast) << map;
  ::testing::Test::RecordProperty(extractFileName(map), QString::number(agreed, 'f', 4).toStdString());
}

TEST(RealCoordinates, GeoTiffWorldFileAndTileSetsAreDrawnAsGdalDrawsThem) {
  QTemporaryDir dir;
  const std::string tif = dir.filePath("aerial.tif").toStdString();
  ASSERT_TRUE(WriteCopy(PatternRaster(900, 600, {440000, 2, 0, 4474400, 0, -2}, "EPSG:25830"), "GTiff", tif,
                        {"TILED=YES"}));
  ASSERT_TRUE(AddOverviews(tif, {2, 4}));
  compareWithGdal(tif, dir, 0.97);

  const std::string png = dir.filePath("scan.png").toStdString();
  ASSERT_TRUE(WriteCopy(PatternRaster(600, 400, {1000, 0.5, 0, 2200, 0, -0.5}, nullptr), "PNG", png,
                        {"WORLDFILE=YES"}));
  removeFile(png + ".aux.xml");
  ASSERT_TRUE(fileExists(dir.filePath("scan.wld").toStdString()));
  compareWithGdal(png, dir, 0.97);

  const std::string tiles = dir.filePath("town.mbtiles").toStdString();
  const double res = 2.388657133911758;
  ASSERT_TRUE(WriteCopy(PatternRaster(768, 512, {-412302.0 - 384 * res, res, 0, 4926000.0, 0, -res}, "EPSG:3857"),
                        "MBTiles", tiles, {"TILE_FORMAT=PNG"}));
  ASSERT_TRUE(AddOverviews(tiles, {2, 4}));
  compareWithGdal(tiles, dir, 0.95);
}

}  // namespace

namespace {

TEST(RealCoordinates, AMapWithACoordinateSystemCarriesAScaleBarInMetres) {
  QTemporaryDir dir;
  const QString town = dir.filePath("town.dxf");
  {
    QProcess tool;
    tool.start(ORVANTA_SAMPLE_TOWN_TOOL, {town});
    ASSERT_TRUE(tool.waitForFinished(60000));
  }
  // The bar's line two pixels thick, 14 pixels above the bottom, from x 12;
  // the town leaves that corner white.
  auto barInk = [&](const QStringList& extra) {
    QProcess tool;
    tool.start(ORVANTA_RENDER_TOOL, QStringList{town, dir.filePath("out.png"), "--size", "800x566"} + extra);
    EXPECT_TRUE(tool.waitForFinished(60000));
    const QImage picture(dir.filePath("out.png"));
    int dark = 0;
    for (int x = 13; x < 60; ++x) dark += qGray(picture.pixel(x, 566 - 14)) < 64;
    return dark;
  };
  EXPECT_EQ(barInk({"--scale-bar"}), 47);
  EXPECT_EQ(barInk({}), 0);
  // Without its .prj the town is in map units: no bar.
  ASSERT_TRUE(QFile::remove(dir.filePath("town.prj")));
  EXPECT_EQ(barInk({"--scale-bar"}), 0);
}

}  // namespace

namespace {

// A tile set zooms from one of its levels to the next: the buttons halve
// and double the tile pixels a screen pixel shows, the wheel keeps the
// point under the pointer, and zooming out ends at the whole set.
TEST(RealCoordinates, ATileSetZoomsByItsLevels) {
  ControlOnMap c("");
  const double res = 2.388657133911758;
  ASSERT_TRUE(WriteCopy(PatternRaster(2048, 2048, {-412302.0 - 1024 * res, res, 0, 4926000.0, 0, -res}, "EPSG:3857"),
                        "MBTiles", c.data.file("madrid.mbtiles"), {"TILE_FORMAT=PNG"}));
  ASSERT_TRUE(AddOverviews(c.data.file("madrid.mbtiles"), {2, 4, 8}));
  c.open("madrid.mbtiles", 2);
  ASSERT_TRUE(c.map->Scene().Raster() && c.map->Scene().Raster()->TileSet());
  ViewTransform& view = c.map->Scene().View();
  const double fitted = view.RasterSourcePerScreen();  // 2048 pixels on the 566 of the map area: 3.6
  auto zoom = [&](const char* button) { c.map->ZoomStepAction(c.map->Button(button)); };
  zoom("zoomInBtn");
  EXPECT_DOUBLE_EQ(view.RasterSourcePerScreen(), 2);
  zoom("zoomInBtn");
  EXPECT_DOUBLE_EQ(view.RasterSourcePerScreen(), 1);
  zoom("zoomInBtn");
  zoom("zoomInBtn");
  zoom("zoomInBtn");  // at a quarter it stops
  EXPECT_DOUBLE_EQ(view.RasterSourcePerScreen(), 0.25);
  zoom("zoomOutBtn");
  EXPECT_DOUBLE_EQ(view.RasterSourcePerScreen(), 0.5);

  // The wheel keeps the point under the pointer.
  double before[2] = {}, after[2] = {};
  ASSERT_TRUE(view.ScreenToSource(200, 150, before[0], before[1]));
  c.map->Zoom().Wheel(-120, 200, 150);
  EXPECT_DOUBLE_EQ(view.RasterSourcePerScreen(), 1);
  ASSERT_TRUE(view.ScreenToSource(200, 150, after[0], after[1]));
  EXPECT_NEAR(after[0], before[0], 1.0);
  EXPECT_NEAR(after[1], before[1], 1.0);
  // The picture and the world agree on where that point is.
  const std::optional<WorldPoint> world = c.map->Scene().Project().ToWorld(200, 150);
  ASSERT_TRUE(world);
  EXPECT_NEAR(world->x, -412302.0 - 1024 * res + after[0] * res, res);
  EXPECT_NEAR(world->y, 4926000.0 - after[1] * res, res);
  for (int i = 0; i < 4; ++i) zoom("zoomOutBtn");
  EXPECT_DOUBLE_EQ(view.RasterSourcePerScreen(), fitted);
}

}  // namespace

namespace {

// "Export track..." in an object's data dialog writes its track of the
// running session, in WGS84, as the file's extension asks.
TEST(RealCoordinates, AnObjectsTrackIsExportedFromItsDataDialog) {
  ControlOnMap c("plan.dxf", {"POSITIONCRS=EPSG:4326"});
  ASSERT_TRUE(c.map->BeginSessionLog());
  {
    const RecordOrigin origin{RecordOrigin::Source::Server, ChannelRef{ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};
    std::vector<Bytes> bytes{encoded(dataRecord(7, 101, "-3.7000000", "40.4100000", "bus 7")),
                             encoded(dataRecord(8, 101, "-3.7100000", "40.4200000", "bus 8"))};
    for (int s = 1; s <= 3; ++s) bytes.push_back(encoded(positionRecord(7, 101, "-3.70" + std::to_string(s) + "0000", "40.41")));
    std::vector<ReceivedRecord> records;
    for (const Bytes& b : bytes) records.push_back({readRecordCode(b), std::span<const std::uint8_t>(b).subspan(kCodeSize)});
    NoReplies none;
    c.map->Engine()->Process(origin, records, none);
  }
  c.file = QString::fromStdString(c.data.file("bus 7"));  // no extension: GPX
  c.dialogs = [](QDialog& d) { return pressButton(d, "exportBtn"); };
  c.map->ShowDataDialog("OBJZEL_101_e7");
  std::string gpx;
  ASSERT_TRUE(readWholeFile(c.data.file("bus 7.gpx"), gpx)) << (c.boxes.empty() ? "" : c.boxes.back());
  std::size_t points = 0;
  for (std::size_t at = gpx.find("<trkpt"); at != std::string::npos; at = gpx.find("<trkpt", at + 1)) ++points;
  EXPECT_EQ(points, 4u) << gpx;
  EXPECT_NE(gpx.find("lon=\"-3.703\""), std::string::npos) << gpx;
  EXPECT_NE(gpx.find("<time>"), std::string::npos) << gpx;
  EXPECT_NE(gpx.find("<name>bus 7</name>"), std::string::npos) << gpx;
  EXPECT_NE(c.map->MessagesCenter()->lastLine().find("Track exported: 4 positions"), std::string::npos);

  // Without a session log there is no track to take.
  c.map->EndSessionLog();
  c.map->ShowDataDialog("OBJZEL_101_e7");
  ASSERT_FALSE(c.boxes.empty());
  EXPECT_EQ(c.boxes.back(), "The track can\u00b4t be exported: no session log is being recorded to take it from.");
}

}  // namespace
