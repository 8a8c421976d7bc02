/*
 * Presses the configuration, legend and background colour buttons of a control and checks what
 * changes in its settings, its picture and the files on disk. A test starts a control from a few
 * configuration lines, then sets up a scripted operator that answers the dialogs. The operator has
 * to exist before the button is clicked, since the dialogs open and close inside that click; the
 * results are checked once it returns. Where a click starts a map load, the test also waits for
 * the load before looking at the scene.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "settings/config_data.h"
#include "windows/config_dialog.h"
#include "windows/general_tab.h"
#include "windows/maps_tab.h"
#include "platform/message_box.h"
#include "windows/mouse_up_widgets.h"
#include "windows/palette_dialog.h"
#include "settings/view_options.h"
#include "windows/view_tab.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "windows/channel_dialog.h"

using namespace orvanta;

namespace {

const std::string kPlan = std::string(ORVANTA_FIXTURES_DIR) + "/dxf/plan.dxf";

struct Control {
  test::ScopedDataDir data;
  std::unique_ptr<Tzelmap> map;
  // The plan and the configuration file are written before the control is constructed, so it finds
  // both when it starts. The wait lets a default map named in the configuration finish loading
  // before the test goes on.
  explicit Control(std::vector<std::string> cfg) {
    copyFile(kPlan, data.file("plan.dxf"));
    writeTextLines(data.file("orvanta.cfg"), cfg);
    map = std::make_unique<Tzelmap>(nullptr);
    map->WaitForMapLoad();
  }
  // Reads the file anew on each call, so a test sees what the control has written so far. Line
  // ends are kept, and the tests search for them as "\r\n".
  std::string cfg() const {
    std::string bytes;
    readWholeFile(data.file("orvanta.cfg"), bytes);
    return bytes;
  }
};

// simplified() turns line breaks and runs of spaces into single spaces, so the comparison does not
// depend on how the text is laid out. The box must have a label named lblMsg.
std::string shown(QDialog& box) { return box.findChild<QLabel*>("lblMsg")->text().simplified().toStdString(); }

// Plays the operator: `configure` on the configuration dialog, `palette` on
// the colour palette; message boxes are collected and answered `answer`.
struct Operator {
  std::vector<std::string> messages;
  int configShown = 0;
  // Unless a test replaces it, the configuration is accepted unchanged, while the palette below is
  // cancelled.
  std::function<void(TfrmConfig&)> configure = [](TfrmConfig& d) { test::pressButton(d, "aceptarBtn"); };
  std::function<void(TfrmPaleta&)> palette = [](TfrmPaleta& d) { test::pressButton(d, "cancelBtn"); };
  // The object name of the button to press, not its caption. It is read when a box appears, so it
  // can be set after construction.
  const char* answer = "okBtn";
  // Declared last, so the members it uses are initialised before it and destroyed after it. The
  // lambda holds this, so an Operator must stay where it was constructed.
  test::ScriptedDialogs script{[this](QDialog& d) {
    if (qobject_cast<TfrmZELMSGS*>(&d)) {
      messages.push_back(shown(d));
      return test::pressButton(d, answer);
    }
    if (auto* table = qobject_cast<TfrmTCPUDP*>(&d)) {
      // The channel table is closed at once; the tests only need it to have been opened.
      table->reject();
      return table->result();
    }
    if (auto* p = qobject_cast<TfrmPaleta*>(&d)) {
      palette(*p);
      return d.result();
    }
    // Whatever was not recognised above is taken for the configuration dialog with an unchecked
    // cast, so another kind of dialog needs its own branch before this point.
    ++configShown;
    configure(static_cast<TfrmConfig&>(d));
    return d.result();
  }};
};

const std::vector<std::string> kQuiet{"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0", "DEFMAP=plan.dxf", "TYPEMAP=1"};

}  // namespace

TEST(ConfigAction, DecliningToDropALongPathCancelsIt) {
  Control c(kQuiet);
  // The order matters: declining first leaves the path standing, so the second pass finds it still
  // there and then agrees to drop it.
  for (const char* answer : {"cancelarBtn", "okBtn"}) {
    // A path of two vertices being traced.
    if (!c.map->Path().Tracing()) c.map->Button("pathBtn")->click();
    while (c.map->Path().Count() < 4) c.map->ImageMouseUp(Qt::RightButton, {}, 100 + c.map->Path().Count() * 20, 100);
    Operator op;
    op.answer = answer;
    // The configuration itself is cancelled, so a path that ends has ended through the answer to
    // the question alone.
    op.configure = [](TfrmConfig& d) { test::pressButton(d, "cancelBtn"); };
    c.map->Button("configBtn")->click();
    EXPECT_EQ(op.messages, std::vector<std::string>{"Do you want to cancel the actual path?"});
    // The first letter tells the answers apart: 'c' for cancelarBtn keeps the path and shows no
    // dialog, 'o' for okBtn drops the path and shows it once.
    EXPECT_EQ(op.configShown, answer[0] == 'o' ? 1 : 0) << answer;
    EXPECT_EQ(c.map->Path().Active(), answer[0] == 'c');
  }
}

TEST(ConfigAction, ANewSizeResizesAtOnceAndFitsTheMapAgain) {
  Control c(kQuiet);
  ASSERT_TRUE((c.map->Scene().Kind() == MapKind::Vector));
  // Kept only to compare addresses; it must not be read through after the reload.
  const dxf::DXF_Object* before = c.map->Scene().Drawing();
  Operator op;
  op.configure = [](TfrmConfig& d) {
    d.General->edancho->setText("640");
    d.General->edalto->setText("480");
    test::pressButton(d, "aceptarBtn");
  };
  c.map->Button("configBtn")->click();
  c.map->WaitForMapLoad();
  EXPECT_TRUE(op.messages.empty());
  EXPECT_EQ(c.map->size(), QSize(640, 480));
  // The tool panel is 34 high and sits at the bottom edge: 480 - 34 = 446. The canvas below still
  // has the full 640 x 480, including the strip under the panel.
  EXPECT_EQ(c.map->findChild<QWidget*>("toolPanel")->geometry(), QRect(0, 446, 640, 34));
  EXPECT_EQ(c.map->Button("zoomOutBtn")->pos(), QPoint(608, 1));
  EXPECT_EQ(c.map->Picture()->canvas().size(), QSize(640, 480));
  // Read again, not kept: a new drawing fitted to the new map area.
  EXPECT_TRUE((c.map->Scene().Kind() == MapKind::Vector));
  EXPECT_NE(c.map->Scene().Drawing(), before);
  EXPECT_EQ(c.map->MapOnShow(), c.data.file("plan.dxf"));
  EXPECT_NE(c.cfg().find("WIDTH=640\r\nHEIGHT=480\r\n"), std::string::npos);
}

TEST(ConfigAction, TheSessionLogFollowsTheSetting) {
  Control c({"[ORVANTA]", "SESIONLOG=1", "TCP=0", "UDP=0"});
  ASSERT_TRUE(c.map->SessionLogActive());
  const std::string running = c.map->SessionFileName();
  {
    // Each operator lives in its own block, so its script is gone before the next one is set up.
    Operator op;  // accepted unchanged: the same log goes on
    c.map->Button("configBtn")->click();
  }
  EXPECT_TRUE(c.map->SessionLogActive());
  EXPECT_EQ(c.map->SessionFileName(), running);
  EXPECT_TRUE(c.map->Button("cutSessionBtn")->isEnabled());
  {
    Operator op;
    op.configure = [](TfrmConfig& d) {
      d.General->chksesionlog->setChecked(false);
      test::pressButton(d, "aceptarBtn");
    };
    c.map->Button("configBtn")->click();
  }
  EXPECT_FALSE(c.map->SessionLogActive());
  EXPECT_FALSE(c.map->Button("cutSessionBtn")->isEnabled());
}

TEST(ConfigAction, OpeningAChannelTableRecreatesTheChannelsEvenWhenCancelled) {
  Control c({"[ORVANTA]", "SESIONLOG=0", "TCP=1", "UDP=0"});
  ASSERT_FALSE(c.map->WithChannels([&](Tdatasockets& ch) { return ch.hasChannel("TCP_ZEL_127002"); }));
  ASSERT_TRUE(writeTextLines(c.map->Paths().TcpChannelsFile, {"127.0.0.2#9@9"}));
  {
    Operator op;  // no table opened: the channels stay as they are
    op.configure = [](TfrmConfig& d) { test::pressButton(d, "cancelBtn"); };
    c.map->Button("configBtn")->click();
  }
  EXPECT_FALSE(c.map->WithChannels([&](Tdatasockets& ch) { return ch.hasChannel("TCP_ZEL_127002"); }));
  Operator op;
  op.configure = [](TfrmConfig& d) {
    // Opens the table, which the operator rejects, and then the dialog is cancelled as well.
    // Opening it is enough for the channels to be read again.
    d.General->btntcp->click();
    test::pressButton(d, "cancelBtn");
  };
  c.map->Button("configBtn")->click();
  EXPECT_TRUE(c.map->WithChannels([&](Tdatasockets& ch) { return ch.hasChannel("TCP_ZEL_127002"); }));
}

TEST(ConfigAction, DecimalsApplyToTheNextCoordinatesWithoutAReload) {
  Control c(kQuiet);
  const dxf::DXF_Object* drawing = c.map->Scene().Drawing();
  Operator op;
  op.configure = [](TfrmConfig& d) {
    d.General->UpDownDecimales->stepUp();
    d.General->UpDownDecimales->stepUp();
    test::pressButton(d, "aceptarBtn");
  };
  c.map->Button("configBtn")->click();
  EXPECT_EQ(c.map->Settings().NumDec, 2);
  // Called directly to refresh the label, since the new setting shows only in coordinates written
  // after it. The pattern below wants exactly two digits after each point.
  c.map->ShowCoordinates(100, 100);
  const QString text = c.map->findChild<QLabel*>("coordLabel")->text();
  EXPECT_TRUE(QRegularExpression(R"(^X: -?\d+\.\d\d   Y: -?\d+\.\d\d$)").match(text).hasMatch()) << text.toStdString();
  EXPECT_EQ(c.map->Scene().Drawing(), drawing);
}

TEST(ConfigAction, LoadNowAndPathLoadTheChosenMap) {
  Control c({"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"});
  ASSERT_TRUE(writeTextLines(c.map->Paths().DxfLibFile, {"plan.dxf"}));
  // The map is reset in each pass, so the second button has to load it again by itself. trazaBtn
  // must come last, as the checks after the loop look at the path it starts.
  for (const char* button : {"mapNowBtn", "trazaBtn"}) {
    c.map->ResetMap();
    Operator op;
    op.configure = [button](TfrmConfig& d) {
      MouseUpListBox* list = d.Maps->ListBoxDXF;
      // A mouse click on the item rather than a selection set from code, so that the list's own
      // mouse handling runs. The button pressed next also closes the dialog, so no accept follows.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
      d.findChild<QToolButton*>(button)->click();
    };
    c.map->Button("configBtn")->click();
    c.map->WaitForMapLoad();
    // front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(op.messages.empty()) << op.messages.front();
    EXPECT_EQ(c.map->MapOnShow(), c.data.file("plan.dxf")) << button;
    EXPECT_TRUE((c.map->Scene().Kind() == MapKind::Vector));
  }
  EXPECT_TRUE(c.map->Path().Active());  // "Path" starts tracing on it
  EXPECT_EQ(c.map->Button("pathBtn")->toolTip(), "End path");
}

TEST(ConfigAction, ALegendThatCannotBeShownIsReportedAndTheRestApplies) {
  Control c({"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"});
  ASSERT_TRUE(writeFileAtomic(c.data.file("notapicture.png"), "just text"));
  // A bitmap header that claims 30000 x 30000 pixels.
  std::string huge = "BM";
  // Appends the value with its lowest byte first, as the bitmap format wants: 30000 is 0x7530 and
  // is written as 30 75 00 00.
  auto put32 = [&huge](uint32_t v) { for (int i = 0; i < 4; ++i) huge += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto put16 = [&huge](uint16_t v) { huge += static_cast<char>(v & 0xFF); huge += static_cast<char>(v >> 8); };
  // The file header gives the total size, 54 bytes of headers plus 64 of pixels, and the offset of
  // the pixels, 54. The next line begins the 40-byte info header with width, height, one plane and
  // 24 bits per pixel.
  put32(54 + 64); put32(0); put32(54);
  put32(40); put32(30000); put32(30000); put16(1); put16(24); put32(0); put32(0); put32(2835); put32(2835);
  put32(0); put32(0);
  // At 3 bytes a pixel the claimed picture would need 2.7 billion bytes; only 64 follow.
  huge += std::string(64, '\0');
  ASSERT_TRUE(writeFileAtomic(c.data.file("huge.bmp"), huge));
  QImage good(20, 10, QImage::Format_RGB32);
  good.fill(Qt::blue);
  ASSERT_TRUE(good.save(QString::fromStdString(c.data.file("legend.png"))));

  for (const char* legend : {"notapicture.png", "huge.bmp", "legend.png"}) {
    const std::string path = c.data.file(legend);
    // Answers the file request that btnleyenda raises with the picture of this pass, so no file
    // dialog has to be operated.
    modal::setFileResponder([&](const modal::FileRequest&) { return std::optional<QString>(QString::fromStdString(path)); });
    Operator op;
    op.configure = [](TfrmConfig& d) {
      d.General->btnleyenda->click();
      // Flipped in every pass as a witness: it must change even when the legend picture is
      // refused.
      d.General->chksilentmode->setChecked(!d.General->chksilentmode->isChecked());
      test::pressButton(d, "aceptarBtn");
    };
    const bool silentBefore = c.map->Settings().Silent;
    c.map->Button("configBtn")->click();
    EXPECT_EQ(c.map->Settings().Silent, !silentBefore) << legend;
    // The chosen path is stored even if the picture could not be loaded.
    EXPECT_EQ(c.map->Settings().Legend, path);
    if (std::string(legend) == "legend.png") {
      EXPECT_TRUE(op.messages.empty());
      EXPECT_EQ(c.map->findChild<QLabel*>("legendImage")->pixmap().size(), QSize(20, 10));
    } else {
      EXPECT_EQ(op.messages, std::vector<std::string>{"Legend image can\u00B4t be loaded"}) << legend;
    }
  }
}

TEST(LegendAction, TogglesTheLegendAndTellsTheHost) {
  Control c({"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"});
  std::vector<std::tuple<QObject*, Qt::MouseButton, int, int>> ups;
  c.map->Events().OnMouseUp = [&](QObject* sender, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    EXPECT_EQ(m, Qt::NoModifier);
    ups.emplace_back(sender, b, x, y);
  };
  ASSERT_TRUE(c.map->findChild<QLabel*>("legendImage")->isHidden());
  c.map->Button("legendBtn")->click();
  EXPECT_FALSE(c.map->findChild<QLabel*>("legendImage")->isHidden());
  c.map->Button("legendBtn")->click();
  EXPECT_TRUE(c.map->findChild<QLabel*>("legendImage")->isHidden());
  // Both clicks are reported, the one that shows the legend and the one that hides it, each as a
  // left button release at (0, 0).
  ASSERT_EQ(ups.size(), 2u);
  EXPECT_EQ(ups[0], std::make_tuple(static_cast<QObject*>(c.map->Button("legendBtn")), Qt::LeftButton, 0, 0));
}

TEST(BackColorAction, ANewColourIsWrittenAtOnceAndACancelChangesNothing) {
  Control c({"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0"});
  int zoomouts = 0;
  c.map->Events().OnZoomout = [&](Tzelmap*) { ++zoomouts; };
  const std::string before = c.cfg();
  {
    Operator op;  // cancelled
    c.map->Button("bkColorBtn")->click();
  }
  // Compares the whole file, so a cancelled palette may not rewrite even an unrelated line.
  EXPECT_EQ(c.cfg(), before);
  EXPECT_EQ(c.map->Scene().Background(), 0xFFFFFFu);
  EXPECT_EQ(zoomouts, 0);

  Operator op;
  op.palette = [](TfrmPaleta& p) {
    EXPECT_EQ(p.Edit1->text(), "16777215");  // opened on the background colour
    QTest::mouseClick(p.Image1, Qt::LeftButton, {}, QPoint(6, 53));
    test::pressButton(p, "aceptarBtn");
  };
  c.map->Button("bkColorBtn")->click();
  EXPECT_EQ(op.configShown, 0);  // without the configuration dialog
  // The lowest byte of the number holds the red part, so 255 is pure red, as the pixel check at
  // the end confirms; white is 0xFFFFFF, the 16777215 shown by the palette.
  EXPECT_EQ(c.map->Scene().Background(), 255u);
  EXPECT_EQ(c.map->Settings().BkColor, 255);
  EXPECT_NE(c.cfg().find("BKCOLOR=255\r\n"), std::string::npos) << c.cfg();
  EXPECT_EQ(zoomouts, 1);
  EXPECT_EQ(c.map->Picture()->canvas().pixelColor(10, 10), QColor(255, 0, 0));
}

// The View tab shows the options file, writes what it shows, and the
// control takes the options at once; cancelling changes nothing.
TEST(ConfigAction, ViewOptionsRoundTripThroughTheViewTab) {
  Control c(kQuiet);
  ViewOptions stored;
  stored.trailPoints = 7;
  stored.centerX = 123;  // no control for it on the tab: kept
  // Stored after the control has started, so the tab can only show these values by reading the
  // file when the dialog opens.
  ASSERT_TRUE(WriteViewOptions(c.map->Paths().ViewOptionsFile, stored));
  ViewOptions asked;
  {
    Operator op;
    op.configure = [&](TfrmConfig& d) {
      ViewTab& v = *d.View;
      EXPECT_EQ(d.PageControl1->tabText(3), "  View  ");
      EXPECT_EQ(v.Values(), stored);
      v.chklabels->setChecked(true);
      v.chkheading->setChecked(true);
      v.edtrail->setValue(20);
      v.edstale->setValue(30);
      v.chkstamps->setChecked(true);
      v.edquiet->setValue(45);
      v.chkchannels->setChecked(true);
      v.cbcenterplace->setCurrentIndex(1);
      // Taken while the dialog is still open, before the button is pressed, because the tab
      // belongs to it.
      asked = v.Values();
      test::pressButton(d, "aceptarBtn");
    };
    c.map->Button("configBtn")->click();
  }
  // Starts from the stored options, so centerX = 123 and every value left alone on the tab are
  // compared too.
  ViewOptions expected = stored;
  expected.labels = expected.heading = expected.timeStamps = expected.channelStrip = true;
  expected.trailPoints = 20;
  expected.staleSeconds = 30;
  expected.alertQuietSeconds = 45;
  expected.centerPlace = ViewOptions::CenterPlace::BelowMap;
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(ReadViewOptions(c.map->Paths().ViewOptionsFile), expected);
  EXPECT_EQ(c.map->ViewSettings(), expected) << "taken at once";
  // The engine holds its own options, so they are checked apart from those of the control.
  EXPECT_EQ(c.map->Engine()->GetOptions().trailPoints, 20);
  {
    Operator op;
    op.configure = [](TfrmConfig& d) {
      d.View->chklabels->setChecked(false);
      test::pressButton(d, "cancelBtn");
    };
    c.map->Button("configBtn")->click();
  }
  EXPECT_EQ(c.map->ViewSettings(), expected);
}
