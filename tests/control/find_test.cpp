// Finding an object on a real control: the find button, the find dialog
// answered through the modal seam, the zoom around the object and the ring.
#include <QToolButton>
#include <gtest/gtest.h>

#include "settings/config_data.h"
#include "windows/find_dialog.h"
#include "windows/find_objects_model.h"
#include "control/zelmap.h"
#include "base/number_format.h"
#include "support/control_on_map.h"
#include "support/records.h"

using namespace orvanta;
using test::ControlOnMap;

namespace {

// Builds an object from a data record, first creating it in the engine and then storing the
// record's data in it. Coordinates are passed as text so that tests can supply values that are no
// numbers. An empty map name puts the object on all maps.
TObjetoEscena& addObject(Tzelmap& map, int type, int id, const std::string& x, const std::string& y,
                         const std::string& mapName = "") {
  DataRecord r = test::dataRecord(id, type, x, y, "unit " + std::to_string(id));
  r.map = mapName;
  TObjetoEscena& o = map.Engine()->CreateSceneObject(false, r);
  o.StoreData(r, map.Paths().DataDir);
  return o;
}

// Answers the find dialog: picks the object of that name, or cancels.
void pick(ControlOnMap& c, const std::string& name, std::vector<std::string>* listed = nullptr) {
  // This only installs the answer; it runs later, when a click on the find button opens the
  // dialog. The name is captured by value because the caller's string may be a temporary, while
  // the vector behind listed has to outlive that click.
  c.dialogs = [name, listed](QDialog& d) {
    auto& find = dynamic_cast<TfrmdialogFind&>(d);
    int row = -1;
    for (int r = 0; r < find.model()->rowCount(); ++r) {
      const FindRow* shown = find.model()->RowAt(r);
      if (!shown) continue;
      if (listed) listed->push_back(FindList::ObjectNameOf(*shown));
      if (FindList::ObjectNameOf(*shown) == name) row = r;
    }
    // A name that matches no row cancels the dialog, so picking "" is the way to collect the list
    // without choosing anything.
    if (row < 0) return test::pressButton(d, "cancelBtn");
    find.gridObjetosSelectCell(row);
    return test::pressButton(d, "aceptarBtn");
  };
}

// isVisibleTo asks whether the shape would show if the map did, so the answer does not depend on
// the map itself being on screen.
bool ringed(const Tzelmap& map) { return map.findChild<QWidget*>("highlightShape")->isVisibleTo(&map); }

}  // namespace

TEST(Find, ListsObjectsOfAllMapsAndOfTheMapOnShowButNoReplayed) {
  ControlOnMap c;
  addObject(*c.map, 101, 7, "30", "20");                               // map "ALL"
  addObject(*c.map, 100, 1001, "40", "20", c.map->MapOnShow());     // the map on show
  addObject(*c.map, 102, 3, "50", "20", c.data.file("elsewhere.dxf"));
  c.map->Engine()->SetReplayActive(true);
  addObject(*c.map, 101, 8, "60", "20");
  c.map->Engine()->SetReplayActive(false);
  // The replayed object must exist under its own prefix; otherwise its absence from the list below
  // would prove nothing.
  ASSERT_NE(c.map->Engine()->FindObject("OBJREPRO_101_e8"), nullptr);

  std::vector<std::string> listed;
  pick(c, "", &listed);
  const TViewState before = c.map->Scene().View().ViewCurrent;
  c.map->Button("findBtn")->click();
  // Of the four objects, the one on elsewhere.dxf and the replayed one are left out.
  EXPECT_EQ(listed, (std::vector<std::string>{"OBJZEL_101_e7", "OBJZEL_100_e1001"}));
  EXPECT_EQ(c.map->Scene().View().ViewCurrent, before);  // cancelled: nothing happens
  EXPECT_FALSE(ringed(*c.map));
  EXPECT_EQ(c.map->ActiveTool(), MapTool::Zoom);
}

TEST(Find, ZoomsToAbout200PixelsAroundTheObjectAndRingsIt) {
  ControlOnMap c;
  addObject(*c.map, 101, 7, "30", "20");
  c.map->ZoomStepAction(c.map->Button("zoomOutBtn"));  // the find starts from the fitted view whatever is on show
  pick(c, "OBJZEL_101_e7");
  c.map->Button("findBtn")->click();

  // The expected ratio is 600 / 198, about 3.03, measured against the home view. Because the test
  // zoomed out first, a find that started from the current view would miss it.
  const ViewTransform& view = c.map->Scene().View();
  // 198 pixels of the fitted view now fill the control's smaller side.
  EXPECT_NEAR(view.ViewCurrent.ScaleX / view.ViewHome.ScaleX, 600.0 / 198, 0.001);
  int32_t sx = 0, sy = 0;
  ASSERT_TRUE(view.VectorToScreen(30, 20, sx, sy));
  // The object should land in the middle of the control, at (400, 300), give or take a few pixels.
  EXPECT_NEAR(sx, 400, 4);
  EXPECT_NEAR(sy, 300, 4);
  const std::optional<QRect> bus = test::rectOf(*c.map, "OBJZEL_101_e7");
  ASSERT_TRUE(bus.has_value());

  ASSERT_TRUE(ringed(*c.map));
  const QRect ring = c.map->findChild<QWidget*>("highlightShape")->geometry();
  // The ring leaves 10 pixels on each side of the object's rectangle, hence 20 more in both
  // directions.
  EXPECT_EQ(ring.size(), QSize(bus->width() + 20, bus->height() + 20));
  EXPECT_EQ(ring.topLeft(), QPoint(sx - roundToInt(ring.width() / 2.0), sy - roundToInt(ring.height() / 2.0)));
  // The object stays in sight inside its ring.
  const QImage shot = c.map->findChild<QWidget*>("highlightShape")->grab().toImage();
  // The sample point is at mid-width, 3 pixels down, within the 10-pixel margin, so it gives the
  // ring's fill colour. The scan then starts at 10, where the object's rectangle begins, and
  // counts pixels of any other colour.
  const QColor brush = shot.pixelColor(ring.width() / 2, 3);
  int objectPixels = 0;
  for (int y = 10; y < 10 + bus->height(); ++y)
    for (int x = 10; x < 10 + bus->width(); ++x)
      if (shot.pixelColor(x, y) != brush) ++objectPixels;
  EXPECT_GT(objectPixels, 0);
  // Mouse events have to pass through the ring to the map beneath it.
  EXPECT_TRUE(c.map->findChild<QWidget*>("highlightShape")->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(c.map->ActiveTool(), MapTool::Zoom);

  c.map->RedrawScene();  // the next repaint takes the ring away
  EXPECT_FALSE(ringed(*c.map));
}

TEST(Find, OnARasterMapZoomsInAroundTheObject) {
  ControlOnMap c("");
  test::WriteRasterMap(c.data.file("photo.bmp"), 1600, 1200);
  c.open("photo.bmp", 2);
  ASSERT_EQ(static_cast<int32_t>(c.map->Scene().Kind()), 2);
  double wx = 0, wy = 0;
  // The position is taken from a screen point, (250, 200), and turned into raster coordinates, so
  // the object is sure to lie in what the fitted view shows.
  c.map->Scene().View().ScreenToRaster(250, 200, wx, wy);
  addObject(*c.map, 101, 7, std::to_string(wx), std::to_string(wy));
  const TViewState fitted = c.map->Scene().View().ViewCurrent;
  pick(c, "OBJZEL_101_e7");
  c.map->Button("findBtn")->click();

  EXPECT_NE(c.map->Scene().View().ViewCurrent, fitted);
  EXPECT_NEAR(c.map->Scene().View().RasterZoom, 1.0, 0.01);  // about one image pixel per screen pixel
  int32_t sx = 0, sy = 0;
  ASSERT_TRUE(c.map->Scene().View().RasterToScreen(wx, wy, sx, sy));
  ASSERT_TRUE(ringed(*c.map));
  const QRect ring = c.map->findChild<QWidget*>("highlightShape")->geometry();
  // Halving the ring's size and rounding to whole pixels can shift its centre, so one pixel of
  // difference is allowed.
  EXPECT_NEAR(ring.x() + ring.width() / 2.0, sx, 1);
  EXPECT_NEAR(ring.y() + ring.height() / 2.0, sy, 1);
}

TEST(Find, PositionsThatAreNoNumbersChangeNothing) {
  ControlOnMap c;
  // "1e400" is too large for a double, and "nan" and "inf" are spellings the C conversion
  // functions accept, so checking that the text parses is not enough: the value has to be finite
  // too.
  const char* texts[] = {"abc", "1e400", "nan", "", "inf"};
  int id = 0;
  for (const char* text : texts) {
    for (bool inX : {true, false}) {
      // Each text is tried in x and then in y beside a valid partner, giving ten objects. The id
      // goes up every time, so each pick finds its own object and not an earlier one.
      addObject(*c.map, 101, ++id, inX ? text : "30", inX ? "20" : text);
      const TViewState before = c.map->Scene().View().ViewCurrent;
      pick(c, "OBJZEL_101_e" + std::to_string(id));
      c.map->Button("findBtn")->click();
      EXPECT_EQ(c.map->Scene().View().ViewCurrent, before) << text << inX;
      EXPECT_FALSE(ringed(*c.map)) << text;
      EXPECT_EQ(c.map->ActiveTool(), MapTool::Zoom) << text;
    }
  }
}

TEST(Find, FarOffOrVanishedObjectsBreakNothing) {
  ControlOnMap c;
  // 1e300 is a finite double, so it passes as a number, but it is far beyond what a 32-bit screen
  // coordinate can hold.
  addObject(*c.map, 101, 1, "1e300", "-1e300");
  pick(c, "OBJZEL_101_e1");
  c.map->Button("findBtn")->click();
  EXPECT_FALSE(ringed(*c.map));
  EXPECT_EQ(c.map->ActiveTool(), MapTool::Zoom);

  // The object goes while the dialog is open: nothing happens.
  TObjetoEscena& bus = addObject(*c.map, 101, 2, "30", "20");
  const TViewState before = c.map->Scene().View().ViewCurrent;
  // The object is deleted after its row is selected and before the dialog is accepted, so the find
  // gets a choice whose object no longer exists. The bus reference must not be used after that.
  c.dialogs = [&](QDialog& d) {
    auto& find = dynamic_cast<TfrmdialogFind&>(d);
    find.gridObjetosSelectCell(find.model()->RowOf(101, 2));
    c.map->Engine()->DeleteObject(bus);
    return test::pressButton(d, "aceptarBtn");
  };
  c.map->Button("findBtn")->click();
  EXPECT_EQ(c.map->Scene().View().ViewCurrent, before);
  EXPECT_EQ(c.map->ActiveTool(), MapTool::Zoom);
}
