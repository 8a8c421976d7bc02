/*
 * Runs the configuration dialog modally against a temporary data folder, with a script in place of
 * the operator, and checks both what it shows and what it leaves on disk. Most tests write the
 * files first, build the dialog from the folder's paths, and let Operated run it. The script acts
 * on the tabs and closes the dialog with a button. Afterwards the test compares the files,
 * SavedSettings and the collected messages. Tests in which further kinds of dialog open install a
 * ScriptedDialogs handler of their own.
 */
#include "windows/config_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/config_data.h"
#include "windows/general_tab.h"
#include "platform/message_box.h"
#include "windows/mouse_up_widgets.h"
#include "windows/objects_tab.h"
#include "windows/user_type_dialog.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "windows/channel_dialog.h"

using namespace orvanta;

namespace {

// A temporary data folder and the paths in it. The order of the members matters: paths is
// initialised from data, so data must come first.
struct DataFolder {
  test::ScopedDataDir data;
  FilePaths paths = MakeFilePaths(data.path());
  std::string file(const std::string& name) const { return data.file(name); }
  std::string read(const std::string& name) const {
    std::string bytes;
    // The result is not looked at: the tests compare the returned bytes, and an unreadable file
    // simply gives what was read, normally nothing.
    readWholeFile(file(name), bytes);
    return bytes;
  }
};

// The text of a message box, with line breaks and runs of spaces turned into single spaces, so
// tests need not know how it is wrapped. The box must have a label named lblMsg.
std::string shown(QDialog& box) { return box.findChild<QLabel*>("lblMsg")->text().simplified().toStdString(); }

// Runs the dialog with `operate` playing the operator on it; message boxes
// are answered with their first button and collected.
struct Operated {
  std::vector<std::string> messages;
  int result = -1;
  // All the work is done in the constructor: when it returns, the dialog has closed and messages
  // is complete. The script is a local, so it answers dialogs only for that time.
  explicit Operated(TfrmConfig& dialog, const std::function<void(TfrmConfig&)>& operate) {
    // The handler is entered again when a message box opens while operate is still acting on the
    // dialog. That is why it first asks which kind of dialog it was given.
    test::ScriptedDialogs script([&](QDialog& d) {
      if (qobject_cast<TfrmZELMSGS*>(&d)) {
        messages.push_back(shown(d));
        return test::pressButton(d, "okBtn");
      }
      // The cast is unchecked, so the only dialogs that may get here are the configuration dialog
      // itself. A test that opens another kind needs its own handler.
      operate(static_cast<TfrmConfig&>(d));
      return d.result();
    });
    result = modal::exec(dialog);
  }
};

}  // namespace

TEST(ConfigDialog, ShowsWhatTheFileHoldsWithItsTexts) {
  DataFolder f;
  // Mixes good values with an unusable height, an empty map, and a last line that is neither a
  // setting nor valid text. The dialog must open without complaint and leave the file as it is.
  ASSERT_TRUE(writeTextLines(f.file("orvanta.cfg"),
                             {"[ORVANTA]", "WIDTH=1024", "HEIGHT=junk", "DEFMAP=", "TYPEMAP=2", "LEGEND=/l/leg.png",
                              "NUMDEC=2", "FILLCLOSED=0", "SILENT=1", "UDP=0", "RS232=1", "\xFF\xFE junk"}));
  const std::string before = f.read("orvanta.cfg");
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [](TfrmConfig& d) {
    EXPECT_EQ(d.windowTitle(), "Orvanta - Configuration");
    EXPECT_EQ(d.size(), QSize(614, 446));
    EXPECT_EQ(d.PageControl1->tabText(0), "  General  ");
    EXPECT_EQ(d.PageControl1->tabText(1), "  Maps  ");
    EXPECT_EQ(d.PageControl1->tabText(2), "  Objetcs  ");
    GeneralTab& g = *d.General;
    EXPECT_EQ(g.Label7->text(), "Size (pixels): width - height ");
    EXPECT_EQ(g.Label6->text(), "Begining Map ");
    EXPECT_EQ(g.chksesionlog->text(), " Active session: record incomming data");
    EXPECT_EQ(g.chksilentmode->text(), " Comunications: use silent mode");
    EXPECT_EQ(g.GroupBox3->title(), "  Data origin and processing  ");
    EXPECT_EQ(g.btntcp->text(), "Configure...");
    EXPECT_EQ(g.edancho->text(), "1024");
    // "junk" is not a number, so the default height is shown instead.
    EXPECT_EQ(g.edalto->text(), "600");
    EXPECT_EQ(g.edmapainicio->text(), "");
    EXPECT_EQ(g.edtipomapa->text(), "2");  // as the file has it
    EXPECT_EQ(g.edleyenda->text(), "/l/leg.png");
    EXPECT_EQ(g.UpDownDecimales->value(), 2);
    EXPECT_EQ(g.UpDownDecimales->maximum(), 3);
    EXPECT_FALSE(g.chkFillDXF->isChecked());
    EXPECT_TRUE(g.chksilentmode->isChecked());
    // The file says nothing about TCP, which is then on, and its Configure button with it. UDP=0
    // turns the other one off.
    EXPECT_TRUE(g.btntcp->isEnabled());
    EXPECT_FALSE(g.btnudp->isEnabled());
    EXPECT_TRUE(g.chkRS232->isChecked());
    // isHidden() asks whether the widget itself was hidden, so the answer does not depend on which
    // tab is in front. The RS232 box is hidden and still holds the value of the file, as checked
    // above.
    for (QWidget* hidden : std::initializer_list<QWidget*>{g.chkRS232, g.btrs232, g.chkFuncion,
                                                           g.edtipomapa})
      EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_TRUE(g.edmapainicio->isReadOnly());
    EXPECT_EQ(d.focusWidget(), g.focusHolder);
    test::pressButton(d, "cancelBtn");
  });
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(f.read("orvanta.cfg"), before);  // cancelling saves nothing
}

TEST(ConfigDialog, AnEmptyWidthSavesNothing) {
  DataFolder f;
  ASSERT_TRUE(writeTextLines(f.file("orvanta.cfg"), {"[ORVANTA]", "WIDTH=640"}));
  const std::string before = f.read("orvanta.cfg");
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [](TfrmConfig& d) {
    d.General->edancho->clear();
    // A second, valid change: if accepting saved anything at all despite the missing width, the
    // file would differ from before.
    d.General->chksilentmode->setChecked(true);
    test::pressButton(d, "aceptarBtn");
  });
  EXPECT_EQ(run.messages, std::vector<std::string>{"Missing data: width"});
  EXPECT_FALSE(dialog.isVisible());  // the dialog closes all the same
  EXPECT_EQ(f.read("orvanta.cfg"), before);
  EXPECT_FALSE(dialog.SavedSettings.has_value());
}

TEST(ConfigDialog, StartUpMapTypeFollowsTheExtensionAndClearingWritesNone) {
  DataFolder f;
  // The type is 1 for the extension dxf in any mix of upper and lower case, and 2 for the others
  // tried here.
  struct Case {
    const char* chosen;
    const char* type;
  } cases[] = {{"/maps/plan.dxf", "1"}, {"/maps/PLAN.DXF", "1"}, {"/maps/Plan.DxF", "1"}, {"/maps/plan.jpg", "2"},
               {"/maps/aerial.tif", "2"}, {"/maps/town.mbtiles", "2"}};
  for (const Case& c : cases) {
    TfrmConfig dialog(nullptr, f.paths);
    // Answers the file dialog that btndefmap opens, so the click below returns with the map
    // already chosen.
    modal::setFileResponder([&](const modal::FileRequest& r) {
      EXPECT_EQ(r.title, "Maps");
      EXPECT_EQ(r.filter, "All (*.*)");
      return std::optional<QString>(c.chosen);
    });
    Operated run(dialog, [&](TfrmConfig& d) {
      d.General->btndefmap->click();
      EXPECT_EQ(d.General->edtipomapa->text(), c.type) << c.chosen;
      EXPECT_EQ(d.General->edmapainicio->text(), c.chosen);
      test::pressButton(d, "aceptarBtn");
    });
    ASSERT_TRUE(dialog.SavedSettings.has_value());
    // What the dialog hands to its caller must equal what a fresh read of the file gives.
    EXPECT_EQ(*dialog.SavedSettings, ReadSettings(f.file("orvanta.cfg")));
    EXPECT_EQ(dialog.SavedSettings->DefMap, c.chosen);
    // The expected type is a single digit as text: '2' - '0' gives 2.
    EXPECT_EQ(dialog.SavedSettings->TypeMap, c.type[0] - '0');
  }
  // This dialog opens on the settings saved by the last case, so there is a map to clear.
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [](TfrmConfig& d) {
    d.General->deldefmap->click();
    test::pressButton(d, "aceptarBtn");
  });
  const std::string cfg = f.read("orvanta.cfg");
  // Looks for both lines together, so an empty map with the old type left behind would fail.
  EXPECT_NE(cfg.find("DEFMAP=\r\nTYPEMAP=0\r\n"), std::string::npos) << cfg;
  EXPECT_EQ(dialog.SavedSettings->DefMap, "");
  EXPECT_EQ(dialog.SavedSettings->TypeMap, 0);
}

TEST(ConfigDialog, ThePositionsCoordinateSystemIsShownAndSaved) {
  DataFolder f;
  ASSERT_TRUE(writeTextLines(f.file("orvanta.cfg"), {"[ORVANTA]", "POSITIONCRS=EPSG:25830"}));
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [](TfrmConfig& d) {
    EXPECT_EQ(d.General->edpositioncrs->text(), "EPSG:25830");
    // The spaces around the value must be gone once it is saved.
    d.General->edpositioncrs->setText("  EPSG:4326 ");
    test::pressButton(d, "aceptarBtn");
  });
  ASSERT_TRUE(dialog.SavedSettings.has_value());
  EXPECT_EQ(ReadSettings(f.file("orvanta.cfg")).PositionCrs, "EPSG:4326");
}

TEST(ConfigDialog, OnlyTheMouseTogglesConfigure) {
  DataFolder f;
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [](TfrmConfig& d) {
    GeneralTab& g = *d.General;
    // There is no settings file in the folder, so these are the defaults.
    ASSERT_TRUE(g.chkTCP->isChecked());
    ASSERT_TRUE(g.btntcp->isEnabled());
    g.chkTCP->setFocus();
    // The key changes the check mark but leaves the button alone, so for a moment the two
    // disagree.
    QTest::keyClick(g.chkTCP, Qt::Key_Space);
    EXPECT_FALSE(g.chkTCP->isChecked());
    EXPECT_TRUE(g.btntcp->isEnabled());
    // Clicks 8 pixels from the left edge, on the box itself. This click checks it again, so the
    // button is enabled before and after; only the second click, which unchecks it, shows the
    // button following the mouse.
    QTest::mouseClick(g.chkTCP, Qt::LeftButton, {}, QPoint(8, g.chkTCP->height() / 2));
    EXPECT_TRUE(g.chkTCP->isChecked());
    EXPECT_TRUE(g.btntcp->isEnabled());
    QTest::mouseClick(g.chkTCP, Qt::LeftButton, {}, QPoint(8, g.chkTCP->height() / 2));
    EXPECT_FALSE(g.chkTCP->isChecked());
    EXPECT_FALSE(g.btntcp->isEnabled());
    test::pressButton(d, "cancelBtn");
  });
}

TEST(ConfigDialog, AChannelTableOpenedEvenIfCancelledChangesTheChannels) {
  DataFolder f;
  TfrmConfig dialog(nullptr, f.paths);
  std::vector<int> modes;
  // Two kinds of dialog open here, so Operated would not do. The click on btntcp enters this
  // handler again for the table before it returns.
  test::ScriptedDialogs script([&](QDialog& d) {
    if (auto* table = qobject_cast<TfrmTCPUDP*>(&d)) {
      modes.push_back(table->Mode);
      EXPECT_EQ(table->parentWidget(), &dialog);
      table->reject();
      return table->result();
    }
    auto& config = static_cast<TfrmConfig&>(d);
    EXPECT_FALSE(config.ChannelsChanged);
    config.General->btntcp->click();
    EXPECT_TRUE(config.ChannelsChanged);
    config.General->btnudp->click();
    return test::pressButton(d, "cancelBtn");
  });
  modal::exec(dialog);
  // The table is told which channels it is for: 1 from the TCP button, 2 from the UDP button, in
  // the order clicked.
  EXPECT_EQ(modes, (std::vector<int>{1, 2}));
  EXPECT_TRUE(dialog.ChannelsChanged);
}

TEST(ConfigDialog, UserTypesAreListedAddedOnceAndSavedOnAccept) {
  DataFolder f;
  // The file holds pairs of lines, a number and its description. 202 has no description.
  ASSERT_TRUE(writeTextLines(f.file("userobjects.lib"), {"201", "Patrol", "202"}));
  TfrmConfig dialog(nullptr, f.paths);
  std::vector<std::string> messages;
  int added = 0;
  test::ScriptedDialogs script([&](QDialog& d) {
    if (qobject_cast<TfrmZELMSGS*>(&d)) {
      messages.push_back(shown(d));
      return test::pressButton(d, "okBtn");
    }
    if (auto* user = qobject_cast<Tfrmuserobj*>(&d)) {
      // Both times the number 200 is entered, with different descriptions. The first is added and
      // the second is answered with a message, so the list grows from 1 to 2 and "Drone" stays.
      ++added;
      user->edid->setText("200");
      user->eddescripcion->setText(added == 1 ? "Drone" : "Again");
      return test::pressButton(d, "aceptarBtn");
    }
    auto& config = static_cast<TfrmConfig&>(d);
    ObjectsTab& o = *config.Objects;
    EXPECT_EQ(o.ListBoxObjZel->count(), 13);
    EXPECT_EQ(o.ListBoxObjZel->item(12)->text(), "EMERGENCY VEHICLE");
    EXPECT_EQ(o.ListBoxObjUser->count(), 1);  // the odd last line is dropped
    EXPECT_FALSE(o.deluserobject->isEnabled());
    o.addusertype->click();
    o.addusertype->click();
    EXPECT_EQ(o.ListBoxObjUser->count(), 2);
    EXPECT_EQ(o.lbltypeuser->text(), "TYPE 200");
    EXPECT_TRUE(o.deluserobject->isEnabled());
    // Selecting a predefined type shows its number.
    o.ListBoxObjZel->setCurrentRow(9);
    // Selecting a row from code is not a mouse release, so the handler is called directly.
    o.ListBoxObjZelMouseUp();
    EXPECT_EQ(o.lbltypezel->text(), "TYPE 109");
    EXPECT_FALSE(o.ImageObjZel->pixmap().isNull());
    return test::pressButton(d, "aceptarBtn");
  });
  modal::exec(dialog);
  EXPECT_EQ(messages, std::vector<std::string>{"Object already exists with TYPE: 200"});
  // The new type follows the old one in the order added, not sorted by number, and the incomplete
  // 202 is no longer in the file.
  EXPECT_EQ(f.read("userobjects.lib"), "201\r\nPatrol\r\n200\r\nDrone\r\n");
}

TEST(ConfigDialog, SettingsThatCannotBeSavedSaySo) {
  DataFolder f;
  // A folder where the settings file should be: no write can replace it.
  std::filesystem::create_directories(f.file("orvanta.cfg/x"));
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [](TfrmConfig& d) {
    d.General->edancho->setText("1000");
    test::pressButton(d, "aceptarBtn");
  });
  ASSERT_EQ(run.messages.size(), 1u);
  // rfind() with position 0 tests only the start of the message. The rest is the reason, which is
  // not compared.
  EXPECT_EQ(run.messages[0].rfind("The settings can\u00B4t be saved:", 0), 0u) << run.messages[0];
  EXPECT_FALSE(dialog.SavedSettings.has_value());
}

TEST(ConfigDialog, ADeletedUserTypeLosesItsPictureAtOnceButStaysListedWhenCancelled) {
  DataFolder f;
  ASSERT_TRUE(writeTextLines(f.file("userobjects.lib"), {"201", "Patrol"}));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(f.file("TYPE_201.BMP")), "BMP"));
  // Taken after the file is written and before the dialog opens, to show that cancelling leaves
  // the list untouched.
  const std::string before = f.read("userobjects.lib");
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [](TfrmConfig& d) {
    ObjectsTab& o = *d.Objects;
    o.ListBoxObjUser->setCurrentRow(0);
    o.ListBoxObjUserMouseUp();
    EXPECT_EQ(o.lbltypeuser->text(), "TYPE 201");
    // The size is that of the picture saved above, which shows that TYPE_201.BMP was loaded.
    EXPECT_EQ(o.ImageObjUser->pixmap().size(), QSize(8, 8));
    o.deluserobject->click();
    EXPECT_EQ(o.ListBoxObjUser->count(), 0);
    EXPECT_FALSE(o.deluserobject->isEnabled());
    test::pressButton(d, "cancelBtn");
  });
  // Deleting removes the picture on the spot and cancelling does not bring it back. The list of
  // types is written only on accept, so 201 is still in it.
  EXPECT_FALSE(fileExists(f.file("TYPE_201.BMP")));
  EXPECT_EQ(f.read("userobjects.lib"), before);
}
