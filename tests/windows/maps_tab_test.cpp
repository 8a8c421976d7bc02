/*
 * Works the maps tab of the configuration dialog against real files: library lists, maps copied
 * into the data folder and georeferences. Adding a map copies it at once and removing a raster
 * deletes its .GEO file at once, but the library files are written only when the dialog closes
 * with success. A mouse click on an entry selects the map that the buttons act on. Loading a map
 * or starting its path closes the dialog and leaves the choice in SelectedMap, SelectedMapType and
 * StartPath.
 */
#include "windows/maps_tab.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "windows/config_dialog.h"
#include "platform/message_box.h"
#include "windows/mouse_up_widgets.h"
#include "windows/georeference_dialog.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"

using namespace orvanta;

namespace {

// `data` must stay ahead of `paths`: members are initialised in the order they are declared, and
// `paths` is made from the folder's name. `elsewhere` is where maps are picked from when they have
// to be copied in.
struct Folders {
  test::ScopedDataDir data;
  test::TempDir elsewhere;
  FilePaths paths = MakeFilePaths(data.path());
  std::string read(const std::string& path) const {
    std::string bytes;
    readWholeFile(path, bytes);
    return bytes;
  }
};

void writeImage(const std::string& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// A click on a list's entry, as the operator makes it.
void clickEntry(MouseUpListBox* list, int row) {
  // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
  // list. Setting the current row would not do, because the tab takes its selection from the
  // mouse.
  const QRect at = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
}

std::string shown(QDialog& box) { return box.findChild<QLabel*>("lblMsg")->text().simplified().toStdString(); }

// Plays the operator on the dialog; message boxes get `answer` and are
// collected, the georeference dialog is accepted as proposed.
struct Operated {
  std::vector<std::string> messages;
  // The whole run happens in the constructor: once the object exists the dialog has closed, and
  // its results can be checked. `answer` names the button pressed in every message box of the run,
  // so a run cannot give different answers.
  Operated(TfrmConfig& dialog, const std::function<void(MapsTab&)>& operate, const char* answer = "okBtn") {
    // Called for the configuration dialog and again for each dialog opened from it. The two known
    // kinds are tested first, as whatever is left is cast unchecked.
    test::ScriptedDialogs script([&](QDialog& d) {
      if (qobject_cast<TfrmZELMSGS*>(&d)) {
        messages.push_back(shown(d));
        return test::pressButton(d, answer);
      }
      if (qobject_cast<Tfrmgeoreference*>(&d)) return test::pressButton(d, "aceptarBtn");
      operate(*static_cast<TfrmConfig&>(d).Maps);
      // `operate` has to close the dialog itself, by a button of the tab or of the dialog.
      return d.result();
    });
    modal::exec(dialog);
  }
};

}  // namespace

TEST(MapsTab, RemovingARasterDeletesItsGeoreferenceButKeepsTheMap) {
  Folders f;
  // The empty line in the middle becomes an entry of its own, so it counts in the row numbers.
  ASSERT_TRUE(writeTextLines(f.paths.RasterLibFile, {"plano.jpg", "", "a.b.jpg"}));
  // The georeference's name takes the part before the first dot and the last extension: a.b.jpg
  // goes with a_jpg.GEO, and the "b" is lost.
  for (const char* name : {"plano.jpg", "plano_jpg.GEO", "a.b.jpg", "a_jpg.GEO"})
    ASSERT_TRUE(writeFileAtomic(f.data.file(name), "x"));
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [&](MapsTab& m) {
    EXPECT_EQ(m.GroupBox1->title(), "  Map library  ");
    EXPECT_EQ(m.mapNowBtn->text(), "Load now");
    EXPECT_EQ(m.removeJPGBtn->toolTip(), "Delete map");
    EXPECT_EQ(m.addJPGBtn->toolTip(), "Add map");
    ASSERT_EQ(m.ListBoxJPG->count(), 3);
    EXPECT_EQ(m.edtmpTipo->text(), "0");
    // With nothing selected there is nothing to act on; only the add buttons are not in this list.
    for (QToolButton* b : {m.mapNowBtn, m.geoMapBtn, m.trazaBtn, m.removeDXFBtn, m.removeJPGBtn})
      EXPECT_FALSE(b->isEnabled());

    clickEntry(m.ListBoxJPG, 0);
    EXPECT_EQ(m.lblselectedMapa->text(), "plano.jpg");
    // 2 stands for a raster map, 1 for a vector map and 0 for no selection.
    EXPECT_EQ(m.edtmpTipo->text(), "2");
    EXPECT_TRUE(m.geoMapBtn->isEnabled());
    // Removing also clears the selection, so a second click cannot act on an entry that is gone.
    m.removeJPGBtn->click();
    EXPECT_EQ(m.lblselectedMapa->text(), "");
    EXPECT_FALSE(m.mapNowBtn->isEnabled());
    EXPECT_FALSE(fileExists(f.data.file("plano_jpg.GEO")));
    EXPECT_TRUE(fileExists(f.data.file("plano.jpg")));

    clickEntry(m.ListBoxJPG, 1);  // a.b.jpg, after the empty entry
    EXPECT_EQ(m.lblselectedMapa->text(), "a.b.jpg");
    m.removeJPGBtn->click();
    EXPECT_FALSE(fileExists(f.data.file("a_jpg.GEO")));
    EXPECT_TRUE(fileExists(f.data.file("a.b.jpg")));
    test::pressButton(dialog, "aceptarBtn");
  });
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(f.read(f.paths.RasterLibFile), "\r\n");  // the empty entry stays
}

TEST(MapsTab, CancellingKeepsTheLibrariesButNotTheCopies) {
  Folders f;
  ASSERT_TRUE(writeTextLines(f.paths.DxfLibFile, {"old.dxf"}));
  const std::string before = f.read(f.paths.DxfLibFile);
  ASSERT_TRUE(writeFileAtomic(f.elsewhere.file("new.dxf"), "0\r\nEOF\r\n"));
  // This one is in the data folder already, so adding it needs no copy and raises no question.
  ASSERT_TRUE(writeFileAtomic(f.data.file("local.dxf"), "0\r\nEOF\r\n"));
  // One path is handed out per click. There must be as many as there are clicks, since front() on
  // an empty vector is undefined.
  std::vector<std::string> chosen{f.elsewhere.file("new.dxf"), f.data.file("local.dxf")};
  modal::setFileResponder([&](const modal::FileRequest& r) {
    EXPECT_EQ(r.title, "Vector Maps");
    EXPECT_EQ(r.filter, "DXF Files (*.dxf)");
    const std::string next = chosen.front();
    chosen.erase(chosen.begin());
    return std::optional<QString>(QString::fromStdString(next));
  });
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [&](MapsTab& m) {
    m.addDXFBtn->click();
    m.addDXFBtn->click();
    ASSERT_EQ(m.ListBoxDXF->count(), 3);
    EXPECT_EQ(m.ListBoxDXF->item(1)->text(), "new.dxf");
    EXPECT_EQ(m.ListBoxDXF->item(2)->text(), "local.dxf");
    test::pressButton(dialog, "cancelBtn");
  });
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(f.read(f.paths.DxfLibFile), before);
  // The copy was made when the map was added, and cancelling does not take it back.
  EXPECT_EQ(f.read(f.data.file("new.dxf")), "0\r\nEOF\r\n");
}

TEST(MapsTab, LoadNowTakesTheMouseSelectionOnly) {
  Folders f;
  ASSERT_TRUE(writeTextLines(f.paths.DxfLibFile, {"a.dxf", "b.dxf"}));
  ASSERT_TRUE(writeTextLines(f.paths.RasterLibFile, {"c.jpg"}));
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [&](MapsTab& m) {
    clickEntry(m.ListBoxDXF, 0);
    EXPECT_EQ(m.lblselectedMapa->text(), "a.dxf");
    EXPECT_EQ(m.edtmpTipo->text(), "1");
    // Georeferencing is for rasters only.
    EXPECT_FALSE(m.geoMapBtn->isEnabled());
    EXPECT_TRUE(m.removeDXFBtn->isEnabled());
    // The key press is meant for the list, whose current row moves while the selected map does
    // not.
    m.ListBoxDXF->setFocus();
    QTest::keyClick(m.ListBoxDXF, Qt::Key_Down);
    EXPECT_EQ(m.ListBoxDXF->currentRow(), 1);
    EXPECT_EQ(m.lblselectedMapa->text(), "a.dxf");  // the keyboard does not choose
    m.mapNowBtn->click();
  });
  EXPECT_FALSE(dialog.isVisible());
  // The map last clicked, although the current row is that of b.dxf.
  EXPECT_EQ(dialog.SelectedMap, "a.dxf");
  EXPECT_EQ(dialog.SelectedMapType, 1);
  EXPECT_FALSE(dialog.StartPath);
  EXPECT_EQ(f.read(f.paths.DxfLibFile), "a.dxf\r\nb.dxf\r\n");
}

TEST(MapsTab, AFailedCopyIsReportedAndNothingIsAdded) {
  Folders f;
  writeImage(f.elsewhere.file("plano.bmp"), 40, 30);
  ASSERT_TRUE(writeFileAtomic(f.elsewhere.file("plan.dxf"), "0\r\nEOF\r\n"));
  // Folders of the maps' names stand where the copies should go.
  std::filesystem::create_directories(f.data.file("plano.bmp/x"));
  std::filesystem::create_directories(f.data.file("plan.dxf/x"));
  // The title tells which of the two add buttons is asking.
  modal::setFileResponder([&](const modal::FileRequest& r) {
    return std::optional<QString>(QString::fromStdString(f.elsewhere.file(r.title == "Raster Maps" ? "plano.bmp" : "plan.dxf")));
  });
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [&](MapsTab& m) {
    // The raster goes first, so the first message is the one about plano.bmp.
    m.addJPGBtn->click();
    m.addDXFBtn->click();
    EXPECT_EQ(m.ListBoxJPG->count(), 0);
    EXPECT_EQ(m.ListBoxDXF->count(), 0);
    test::pressButton(dialog, "aceptarBtn");
  });
  ASSERT_EQ(run.messages.size(), 2u);
  // Searching backwards from position 0 can match only at the start, which makes this a test of
  // the prefix.
  for (const std::string& m : run.messages)
    EXPECT_EQ(m.rfind("The map can\u00B4t be copied into the data folder, so it is not added:", 0), 0u) << m;
  EXPECT_NE(run.messages[0].find("plano.bmp: Is a directory"), std::string::npos) << run.messages[0];
  EXPECT_EQ(f.read(f.paths.RasterLibFile), "");
}

TEST(MapsTab, AMapOfTheSameNameWithOtherContentAsksFirst) {
  Folders f;
  ASSERT_TRUE(writeFileAtomic(f.elsewhere.file("plan.dxf"), "new"));
  ASSERT_TRUE(writeFileAtomic(f.elsewhere.file("same.dxf"), "same"));
  ASSERT_TRUE(writeFileAtomic(f.data.file("plan.dxf"), "old"));
  ASSERT_TRUE(writeFileAtomic(f.data.file("same.dxf"), "same"));
  // The responder reads this when a click asks for a file, so it has to be set before each click.
  std::string next;
  // Refusing has to come first. After a replacement both files would hold the same bytes, and the
  // second round would get no question.
  for (const char* answer : {"cancelarBtn", "okBtn"}) {
    modal::setFileResponder([&](const modal::FileRequest&) {
      return std::optional<QString>(QString::fromStdString(f.elsewhere.file(next)));
    });
    TfrmConfig dialog(nullptr, f.paths);
    Operated run(
        dialog,
        [&](MapsTab& m) {
          next = "same.dxf";
          m.addDXFBtn->click();  // same bytes: no question
          next = "plan.dxf";
          m.addDXFBtn->click();
          test::pressButton(dialog, "aceptarBtn");
        },
        answer);
    // One question a round, for plan.dxf; the file with equal content brings none.
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0],
              "A different map named plan.dxf is already in the data folder. Do you want to replace it?");
  }
  // Refused first: kept and not listed; accepted then: replaced and listed.
  EXPECT_EQ(f.read(f.data.file("plan.dxf")), "new");
  // Each round adds same.dxf and saves, so it is listed twice: a name already in the library is
  // not turned away. plan.dxf comes from the second round alone.
  EXPECT_EQ(f.read(f.paths.DxfLibFile), "same.dxf\r\nsame.dxf\r\nplan.dxf\r\n");
}

TEST(MapsTab, ARasterIsGeoreferencedWhenAdded) {
  Folders f;
  writeImage(f.elsewhere.file("zone.bmp"), 40, 30);
  modal::setFileResponder([&](const modal::FileRequest& r) {
    EXPECT_EQ(r.title, "Raster Maps");
    EXPECT_TRUE(r.filter.contains("*.bmp") && r.filter.contains("*.jpg")) << r.filter.toStdString();
    return std::optional<QString>(QString::fromStdString(f.elsewhere.file("zone.bmp")));
  });
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [&](MapsTab& m) {
    // Opens the georeference dialog as part of adding. It is accepted as proposed, so the .GEO
    // file gets the picture's size in pixels, 40 by 30.
    m.addJPGBtn->click();
    ASSERT_EQ(m.ListBoxJPG->count(), 1);
    clickEntry(m.ListBoxJPG, 0);
    // The map is in the data folder by now, so the path can start and the dialog closes; with a
    // missing file it would stay open.
    m.trazaBtn->click();
  });
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(f.read(f.data.file("zone_bmp.GEO")), "0\r\n0\r\n40\r\n30\r\n");
  EXPECT_TRUE(fileExists(f.data.file("zone.bmp")));
  EXPECT_EQ(dialog.SelectedMap, "zone.bmp");
  EXPECT_EQ(dialog.SelectedMapType, 2);
  EXPECT_TRUE(dialog.StartPath);
  // Starting the path saves the library as well, without the accept button.
  EXPECT_EQ(f.read(f.paths.RasterLibFile), "zone.bmp\r\n");
}

TEST(MapsTab, PathOnAMissingMapStaysInTheDialog) {
  Folders f;
  // Listed, but no file of that name is created.
  ASSERT_TRUE(writeTextLines(f.paths.DxfLibFile, {"gone.dxf"}));
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [&](MapsTab& m) {
    clickEntry(m.ListBoxDXF, 0);
    m.trazaBtn->click();
    EXPECT_TRUE(dialog.isVisible());
    // The refused path left the dialog open, so it takes a cancel to end the run.
    test::pressButton(dialog, "cancelBtn");
  });
  EXPECT_EQ(run.messages, std::vector<std::string>{"Requested map not found"});
  EXPECT_EQ(dialog.SelectedMap, "");
  EXPECT_FALSE(dialog.StartPath);
}

TEST(MapsTab, AHugeOrJunkLibraryOpensWithWhatItCanShow) {
  Folders f;
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "map" + std::to_string(i) + ".jpg\r\n";
  ASSERT_TRUE(writeFileAtomic(f.paths.RasterLibFile, many));
  // The explicit length keeps the leading zero byte, at which a plain literal would end. The lone
  // carriage return closes the first entry, then comes a line of 10,485,760 characters, and ok.dxf
  // has no line end.
  ASSERT_TRUE(writeFileAtomic(f.paths.DxfLibFile, std::string("\x00\x01\xFF\r", 4) + std::string(10 << 20, 'z') + "\nok.dxf"));
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [&](MapsTab& m) {
    EXPECT_EQ(m.ListBoxJPG->count(), 100000);
    // The junk entry and ok.dxf; the overlong line is dropped and does not stop the reading of
    // what follows.
    ASSERT_EQ(m.ListBoxDXF->count(), 2);
    EXPECT_EQ(m.ListBoxDXF->item(1)->text(), "ok.dxf");
    // Selecting the junk entry must not get in the way of accepting.
    clickEntry(m.ListBoxDXF, 0);
    test::pressButton(dialog, "aceptarBtn");
  });
  EXPECT_TRUE(run.messages.empty());
  // The junk entry goes back as it was; the overlong line is gone.
  EXPECT_EQ(f.read(f.paths.DxfLibFile), std::string("\x00\x01\xFF\r\nok.dxf\r\n", 13));
}

TEST(MapsTab, ALibraryThatCannotBeWrittenKeepsTheDialogOpen) {
  Folders f;
  // A file cannot be written over a folder, so saving this library fails.
  std::filesystem::create_directories(f.paths.DxfLibFile + "/x");  // a folder in the file's place
  TfrmConfig dialog(nullptr, f.paths);
  Operated run(dialog, [&](MapsTab&) {
    test::pressButton(dialog, "aceptarBtn");
    EXPECT_TRUE(dialog.isVisible());
    test::pressButton(dialog, "cancelBtn");
  });
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].rfind("The map library can\u00B4t be saved:", 0), 0u) << run.messages[0];
  // The libraries are saved ahead of the configuration file, and the first failure stops the rest.
  EXPECT_FALSE(fileExists(f.paths.CfgFile));  // nothing after it was saved
}
