/*
 * Plays an operator on the georeference dialog and checks the field texts, the messages and the
 * .GEO file left in the data folder. A test names the map, usually hands over a picture, and then
 * shows the dialog; accepting checks the four fields and writes them as text, and cancelling
 * leaves the disk alone. GeoResult is already set while the dialog is open if there is a picture
 * or an existing file to start from, and cancelling clears it.
 */
#include "windows/georeference_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"

using namespace orvanta;

namespace {

// A data folder of the test's own.
class DataFolder {
 public:
  std::string file(const std::string& name) const { return dir_.file(name); }
  const std::string& path() const { return dir_.path(); }

 private:
  test::TempDir dir_;
};

// The outcome of the read is not looked at, so tests that expect no file ask fileExists instead.
std::string contentOf(const std::string& path) {
  std::string bytes;
  readWholeFile(path, bytes);
  return bytes;
}

// X0, Y0, X1, Y1: the same order as the lines of the .GEO file.
QStringList fieldTexts(const Tfrmgeoreference& d) {
  return {d.edxmin->text(), d.edymin->text(), d.edxmax->text(), d.edymax->text()};
}

// Runs the dialog the way the opener does: `act` plays the operator; message
// boxes are answered and their texts collected.
struct DialogRun {
  QStringList messages;
  // Neither Rejected (0) nor Accepted (1), so a run that never finished cannot pass for one that
  // did.
  int result = -1;
};
DialogRun runDialog(Tfrmgeoreference& dlg, const std::function<int(Tfrmgeoreference&)>& act) {
  DialogRun run;
  test::ScriptedDialogs script([&](QDialog& d) {
    // A message box opens while `act` is still inside its click, so this function is entered again
    // for the box. The test for the box has to come first, because the cast further down is
    // unchecked.
    if (auto* box = qobject_cast<TfrmZELMSGS*>(&d)) {
      run.messages << box->lblMsg->text();
      return test::pressButton(d, "okBtn");
    }
    return act(static_cast<Tfrmgeoreference&>(d));
  });
  run.result = modal::exec(dlg);
  return run;
}

QImage picture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::darkGreen);
  return image;
}

}  // namespace

TEST(GeoreferenceDialog, FirstGeoreferenceProposesThePixelSizeAndWritesItAsTyped) {
  DataFolder data;
  Tfrmgeoreference dlg(nullptr, data.path());
  // The folder part is ignored: the file goes into the data folder, and the dot before the
  // extension becomes an underscore, giving plano_bmp.GEO.
  dlg.MapFileName = "/somewhere/else/plano.bmp";
  dlg.SetPicture(picture(640, 480));
  DialogRun run = runDialog(dlg, [](Tfrmgeoreference& d) {
    EXPECT_EQ(d.lbltitle->text(), "Raster Georeference ");
    EXPECT_EQ(d.lblnota->text(), "Give the extreme coords to georeference\nthe image. By default the size in pixels is used.");
    EXPECT_EQ(fieldTexts(d), QStringList({"0", "0", "640", "480"}));
    EXPECT_TRUE(d.GeoResult);
    EXPECT_EQ(d.focusWidget(), d.edmagic);
    return test::pressButton(d, "aceptarBtn");
  });
  EXPECT_TRUE(run.messages.isEmpty());
  EXPECT_EQ(run.result, QDialog::Accepted);
  EXPECT_TRUE(dlg.GeoResult);
  EXPECT_EQ(contentOf(data.file("plano_bmp.GEO")), "0\r\n0\r\n640\r\n480\r\n");
}

TEST(GeoreferenceDialog, ExistingFileFillsTheFieldsAndIsReplacedAsTyped) {
  DataFolder data;
  ASSERT_TRUE(writeFileAtomic(data.file("zone_jpg.GEO"), "1000.50\r\n2000\r\n3000\r\n"));
  // Same base name, other extension. It must stay as it is, which shows that the extension is part
  // of the georeference's name.
  ASSERT_TRUE(writeFileAtomic(data.file("zone_bmp.GEO"), "untouched"));
  Tfrmgeoreference dlg(nullptr, data.path());
  dlg.MapFileName = "zone.jpg";
  dlg.SetPicture(picture(10, 10));
  DialogRun run = runDialog(dlg, [](Tfrmgeoreference& d) {
    // The three lines as text; the missing fourth leaves Y1 empty.
    EXPECT_EQ(fieldTexts(d), QStringList({"1000.50", "2000", "3000", ""}));
    EXPECT_TRUE(d.GeoResult);
    d.aceptarBtn->click();  // refused: Y1 is empty
    EXPECT_EQ(d.result(), 0);
    // The comma turns into a point as it is typed, and "4000." counts as a number. The file keeps
    // the trailing point because the text is written, not a reformatted value.
    QTest::keyClicks(d.edymax, "4000,");
    return test::pressButton(d, "aceptarBtn");
  });
  EXPECT_EQ(run.messages, QStringList({"Extreme coords are not valid."}));
  EXPECT_EQ(run.result, QDialog::Accepted);
  EXPECT_EQ(contentOf(data.file("zone_jpg.GEO")), "1000.50\r\n2000\r\n3000\r\n4000.\r\n");
  EXPECT_EQ(contentOf(data.file("zone_bmp.GEO")), "untouched");
}

TEST(GeoreferenceDialog, KeyFilterOfTheCoordinateFields) {
  DataFolder data;
  Tfrmgeoreference dlg(nullptr, data.path());
  dlg.MapFileName = "plano.bmp";
  dlg.SetPicture(picture(4, 4));
  // Shown without the modal loop: the keys sent below bring up no message box that would need an
  // answer.
  dlg.show();
  struct Case {
    const char* typed;
    const char* text;
  } cases[] = {
      {",", "."},           {",5", ".5"},         {"1,2,3", "1.23"},   {"1.2.3", "1.23"},
      {"1.2,3", "1.23"},    {"-1-2", "-12"},      {"12-", "12"},       {"--5", "-5"},
      {"a1b2 e+3", "123"},  {"-,25", "-.25"},     {"0123456789", "0123456789"},
  };
  // A comma counts as a point, a second point is dropped, and a minus is taken only at the start.
  // So "1.2.3" gives "1.23" and "12-" gives "12". Clearing first matters, since what a key may add
  // depends on the text already there.
  for (const auto& c : cases) {
    dlg.edxmin->clear();
    QTest::keyClicks(dlg.edxmin, c.typed);
    EXPECT_EQ(dlg.edxmin->text(), c.text) << c.typed;
  }

  // Editing keys must get through the filter as well, not just characters.
  dlg.edymin->setText("125");
  QTest::keyClick(dlg.edymin, Qt::Key_Backspace);
  EXPECT_EQ(dlg.edymin->text(), "12");
  dlg.edymin->selectAll();  // typing over a selection starts afresh
  QTest::keyClicks(dlg.edymin, "-7");
  EXPECT_EQ(dlg.edymin->text(), "-7");

  // Enter moves on in tab order and is not typed.
  dlg.edxmin->setFocus();
  QTest::keyClick(dlg.edxmin, Qt::Key_Return);
  EXPECT_EQ(dlg.focusWidget(), dlg.edymin);
  QTest::keyClick(dlg.edymin, Qt::Key_Enter);
  EXPECT_EQ(dlg.focusWidget(), dlg.edxmax);
  EXPECT_EQ(dlg.edymin->text(), "-7");
}

// Both X0 < X1 and Y0 < Y1 must hold strictly, and a lone sign, a lone point or an empty field is
// not a number.
TEST(GeoreferenceDialog, RefusesCoordinatesThatDoNotSpanARectangle) {
  DataFolder data;
  struct Case {
    QStringList fields;  // X0, Y0, X1, Y1
  } cases[] = {
      {{"10", "0", "10", "5"}},   // X0 = X1
      {{"0", "5", "10", "5"}},    // Y0 = Y1
      {{"20", "0", "10", "5"}},   // X0 > X1
      {{"0", "9", "10", "-5"}},   // Y0 > Y1
      {{"-", "0", "10", "5"}},
      {{".", "0", "10", "5"}},
      {{"", "0", "10", "5"}},
  };
  for (const auto& c : cases) {
    Tfrmgeoreference dlg(nullptr, data.path());
    dlg.MapFileName = "plano.bmp";
    dlg.SetPicture(picture(64, 64));
    DialogRun run = runDialog(dlg, [&](Tfrmgeoreference& d) {
      QLineEdit* fields[4] = {d.edxmin, d.edymin, d.edxmax, d.edymax};
      for (int i = 0; i < 4; ++i) fields[i]->setText(c.fields[i]);
      d.aceptarBtn->click();
      EXPECT_EQ(d.result(), 0) << "stays open";
      return test::pressButton(d, "cancelBtn");
    });
    EXPECT_EQ(run.messages, QStringList({"Extreme coords are not valid."})) << c.fields.join(",").toStdString();
    // The picture had set the flag on opening, so it is the cancelling that clears it.
    EXPECT_FALSE(dlg.GeoResult);
    EXPECT_FALSE(fileExists(data.file("plano_bmp.GEO")));
  }
}

TEST(GeoreferenceDialog, WithoutAPictureNothingIsProposedOrWritten) {
  DataFolder data;
  Tfrmgeoreference dlg(nullptr, data.path());
  dlg.MapFileName = "broken.jpg";
  DialogRun run = runDialog(dlg, [](Tfrmgeoreference& d) {
    EXPECT_EQ(fieldTexts(d), QStringList({"", "", "", ""}));
    EXPECT_FALSE(d.GeoResult);
    // Valid coordinates, so that the missing picture is the one reason left for writing nothing.
    d.edxmin->setText("0");
    d.edymin->setText("0");
    d.edxmax->setText("5");
    d.edymax->setText("5");
    return test::pressButton(d, "aceptarBtn");  // closes, writes nothing
  });
  EXPECT_EQ(run.messages, QStringList({QString::fromUtf8("Map can\u00B4t be loaded")}));
  // Rejected although the accept button was pressed: callers see the same outcome as after a
  // cancel.
  EXPECT_EQ(run.result, QDialog::Rejected);
  EXPECT_FALSE(dlg.GeoResult);
  EXPECT_FALSE(fileExists(data.file("broken_jpg.GEO")));
}

TEST(GeoreferenceDialog, CancelKeepsTheFileAndClearsTheFlag) {
  DataFolder data;
  ASSERT_TRUE(writeFileAtomic(data.file("plano_bmp.GEO"), "1\r\n2\r\n3\r\n4\r\n"));
  Tfrmgeoreference dlg(nullptr, data.path());
  dlg.MapFileName = "plano.bmp";
  DialogRun run = runDialog(dlg, [](Tfrmgeoreference& d) {
    // No picture was given here; the existing file alone sets the flag.
    EXPECT_TRUE(d.GeoResult);
    d.edxmin->setText("-100");
    return test::pressButton(d, "cancelBtn");
  });
  EXPECT_EQ(run.result, QDialog::Rejected);
  EXPECT_FALSE(dlg.GeoResult);
  EXPECT_EQ(contentOf(data.file("plano_bmp.GEO")), "1\r\n2\r\n3\r\n4\r\n");
}

TEST(GeoreferenceDialog, AFileThatCannotBeWrittenKeepsTheDialogOpen) {
  DataFolder data;
  // The folder does not exist, so the coordinates pass the check and the write itself fails.
  Tfrmgeoreference dlg(nullptr, data.file("no-such-folder/"));
  dlg.MapFileName = "plano.bmp";
  dlg.SetPicture(picture(8, 8));
  DialogRun run = runDialog(dlg, [](Tfrmgeoreference& d) {
    d.aceptarBtn->click();
    EXPECT_EQ(d.result(), 0);
    return test::pressButton(d, "cancelBtn");
  });
  // The box says which file and why, not that the coordinates are wrong.
  ASSERT_EQ(run.messages.size(), 1);
  // Line breaks are taken out so that a phrase is found even where the box wraps it.
  const QString said = QString(run.messages[0]).replace('\n', "");
  EXPECT_TRUE(said.startsWith("The georeference can\u00b4t be saved:")) << said.toStdString();
  EXPECT_TRUE(said.contains("plano_bmp.GEO")) << said.toStdString();
  EXPECT_TRUE(said.contains("No such file or directory")) << said.toStdString();
}
