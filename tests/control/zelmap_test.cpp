/*
 * Builds real Tzelmap controls against a temporary data folder and checks how they come up: size,
 * labels, button layout, hints and the messages window. A test that needs settings writes
 * orvanta.cfg before it constructs the control, because the checks right after construction
 * already expect those values. Child widgets are looked up by object name, so renaming one in the
 * control breaks the lookup here. One test constructs the control with the designing flag, where
 * the size may change above a minimum and the data folder is left alone.
 */
#include "control/zelmap.h"
#include "support/control_on_map.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

#include "settings/config_data.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "windows/messages_center.h"

using namespace orvanta;

TEST(Zelmap, StartsWithDefaultsAndCreatesTheDataFolder) {
  test::ScopedDataDir data;
  // A folder that does not exist yet, so finding it later shows the constructor made it. The
  // trailing slash matters: the expected settings path is this string with the file name joined
  // straight on.
  std::string dir = data.path() + "sub/";
  ::setenv("ORVANTA_DATA_DIR", dir.c_str(), 1);
  Tzelmap map(nullptr);
  EXPECT_TRUE(directoryExists(dir));
  EXPECT_EQ(map.Paths().CfgFile, dir + "orvanta.cfg");
  EXPECT_EQ(map.size(), QSize(800, 600));
  EXPECT_EQ(map.findChild<QLabel*>("coordLabel")->text(), "X: 0  Y: 0");
  EXPECT_EQ(map.findChild<QLabel*>("scaleLabel")->text(), "1 : 1");
  EXPECT_EQ(static_cast<int32_t>(map.Scene().Kind()), 0);
  EXPECT_FALSE(map.Button("lastViewBtn")->isEnabled());
  EXPECT_TRUE(map.Button("cutSessionBtn")->isEnabled());
  EXPECT_EQ(map.findChild<QLabel*>("coordLabel")->pos(), QPoint(5, 2));
  EXPECT_EQ(map.findChild<QLabel*>("scaleLabel")->pos(), QPoint(5, 17));
  // The panel is 34 high and sits on the bottom edge: 600 - 34 = 566.
  EXPECT_EQ(map.findChild<QWidget*>("toolPanel")->geometry(), QRect(0, 566, 800, 34));
  EXPECT_EQ(map.Picture()->canvas().pixelColor(10, 10), QColor(Qt::white));
}

TEST(Zelmap, ButtonsRightToLeftForAnyWidth) {
  test::ScopedDataDir data;
  for (int width : {800, 400}) {
    // Rewritten on each pass before the control is made, so each width gets a control of its own.
    // SESIONLOG=0 is what leaves cutSessionBtn disabled here, while the defaults leave it enabled.
    ASSERT_TRUE(writeTextLines(data.file("orvanta.cfg"),
                               {"[ORVANTA]", "WIDTH=" + std::to_string(width), "SESIONLOG=0"}));
    Tzelmap map(nullptr);
    EXPECT_FALSE(map.Button("cutSessionBtn")->isEnabled());
    QToolButton* rightToLeft[] = {map.Button("zoomOutBtn"), map.Button("zoomInBtn"), map.Button("lastViewBtn"), map.Button("fitAllBtn"),
                                  map.Button("configBtn"), map.Button("pathBtn"), map.Button("bkColorBtn"), map.Button("legendBtn"),
                                  map.Button("landmarkBtn"), map.Button("findBtn"), map.Button("cutSessionBtn"), map.Button("playBtn"),
                                  map.Button("printBtn"), map.Button("msgCenterBtn"), map.Button("communicateBtn")};
    for (int k = 1; k <= 15; ++k) {
      // Button k counts from the right edge in steps of 32. At width 800 the first is at 768 and
      // the fifteenth at 320; at width 400 the fifteenth is at -80.
      EXPECT_EQ(rightToLeft[k - 1]->pos(), QPoint(width - 32 * k, 1)) << width << " " << k;
      EXPECT_EQ(rightToLeft[k - 1]->size(), QSize(32, 32));
    }
    // The hidden replay slider covers cutSessionBtn .. configBtn.
    EXPECT_EQ(map.findChild<QWidget*>("sliderPanel")->x(), map.Button("playBtn")->x() + 32);
    // Seven buttons of 32 make 224, from the eleventh button from the right to the fifth.
    EXPECT_EQ(map.findChild<QWidget*>("sliderPanel")->width(), 224);
    EXPECT_EQ(map.findChild<QWidget*>("sliderPanel")->x() + 224, map.Button("configBtn")->x() + 32);
    // Fifteen buttons need 15 * 32 = 480 pixels; below that the leftmost ones run off the panel
    // instead of wrapping or shrinking.
    if (width < 480) {
      EXPECT_LT(map.Button("communicateBtn")->x(), 0);
    }
  }
}

TEST(Zelmap, HintsInCreationOrder) {
  test::ScopedDataDir data;
  Tzelmap map(nullptr);
  const char* hints[] = {"Fit all", "Last view", "Zoom in", "Zoom out", "Configuration", "Path",
                         "Background color", "Show/hide legend", "Place landmark", "Find objetc",
                         "Cut active session", "Play session", "Print view", "Show message center",
                         "Communicate"};
  // This order is not the order on screen: "Zoom out" has index 3 here but stands rightmost.
  auto buttons = map.toolbarButtons();
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(buttons[i]->toolTip(), hints[i]);
    EXPECT_FALSE(buttons[i]->icon().isNull()) << hints[i];
    EXPECT_EQ(buttons[i]->cursor().shape(), Qt::PointingHandCursor);
  }
}

TEST(Zelmap, RunTimeSizeIsTheConfiguredSize) {
  test::ScopedDataDir data;
  // HEIGHT is given in hexadecimal, 0x1E0 = 480. BKCOLOR=255 sets only the low byte, which the
  // pixel check below expects as pure red.
  ASSERT_TRUE(writeTextLines(data.file("orvanta.cfg"), {"[ORVANTA]", "WIDTH=640", "HEIGHT=0x1E0", "BKCOLOR=255"}));
  QWidget host;
  Tzelmap map(&host);
  EXPECT_EQ(map.size(), QSize(640, 480));
  map.resize(300, 200);
  EXPECT_EQ(map.size(), QSize(640, 480));
  map.resize(1000, 900);
  EXPECT_EQ(map.size(), QSize(640, 480));
  EXPECT_EQ(map.Picture()->canvas().pixelColor(10, 10), QColor(255, 0, 0));
}

TEST(Zelmap, DesigningKeepsAMinimumAndTouchesNoFile) {
  test::ScopedDataDir data;
  std::string dir = data.path() + "never/";
  ::setenv("ORVANTA_DATA_DIR", dir.c_str(), 1);
  Tzelmap map(nullptr, /*designing=*/true);
  map.show();
  EXPECT_FALSE(directoryExists(dir));
  EXPECT_EQ(map.Settings().Width, 800);
  map.resize(300, 200);
  // Each side is raised to its own minimum, 300 to 600 and 200 to 480; the larger size further
  // down is taken as given.
  EXPECT_EQ(map.size(), QSize(600, 480));
  map.resize(1000, 700);
  EXPECT_EQ(map.size(), QSize(1000, 700));
  EXPECT_EQ(map.findChild<QWidget*>("toolPanel")->geometry(), QRect(0, 666, 1000, 34));
}

TEST(Zelmap, TheMessagesCenterButtonShowsTheWindow) {
  test::ScopedDataDir data;
  ASSERT_TRUE(writeTextLines(data.file("orvanta.cfg"), {"[ORVANTA]", "TCP=0", "UDP=0", "SESIONLOG=0"}));
  Tzelmap map(nullptr);
  ASSERT_NE(map.MessagesCenter(), nullptr);
  // Hidden first, so that only the click can account for the window being visible afterwards.
  map.MessagesCenter()->hide();
  map.Button("msgCenterBtn")->click();
  EXPECT_TRUE(map.MessagesCenter()->isVisible());
}
