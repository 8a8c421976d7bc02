/*
 * Checks the printed view from two sides: the image captured for it, and the PDF that the print
 * button leads to when no printer is installed. Control sets up a data folder whose settings make
 * the map area plain red, so other colours in the output stand out. printTo answers the dialogs
 * and the file request, clicks the button and returns the messages; run then calls command-line
 * tools that turn the PDF back into text and pixels. The two tests that print skip themselves
 * where a printer exists, since they expect the no-printer message.
 */
#include <QLabel>
#include <QPrinterInfo>
#include <QProcess>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>

#include "settings/config_data.h"
#include "platform/message_box.h"
#include "view/print_page.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/qt_test_support.h"

using namespace orvanta;

namespace {

struct Control {
  // Declared before the map, so it is destroyed after it: the folder outlives the control that
  // uses it.
  test::ScopedDataDir data;
  std::unique_ptr<Tzelmap> map;
  Control() {
    // A red background with no map: the map area is all red.
    writeTextLines(data.file("orvanta.cfg"), {"[ORVANTA]", "SESIONLOG=0", "TCP=0", "UDP=0", "BKCOLOR=255"});
    map = std::make_unique<Tzelmap>(nullptr);
  }
};

// The box wraps long texts; simplified() folds the breaks into single spaces so whole sentences
// compare equal.
std::string shown(QDialog& box) { return box.findChild<QLabel*>("lblMsg")->text().simplified().toStdString(); }

// Prints the view to `pdf` through the no-printer path and gives the
// messages shown on the way.
std::vector<std::string> printTo(Tzelmap& map, const std::string& pdf) {
  std::vector<std::string> messages;
  test::ScriptedDialogs script([&](QDialog& d) {
    messages.push_back(shown(d));
    return test::pressButton(d, "okBtn");
  });
  modal::setFileResponder([&](const modal::FileRequest& r) {
    EXPECT_EQ(r.mode, modal::FileMode::Save);
    EXPECT_EQ(r.filter, "PDF Files (*.pdf)");
    return std::optional<QString>(QString::fromStdString(pdf));
  });
  map.Button("printBtn")->click();
  return messages;
}

// What the program writes, or nothing when it cannot run or fails.
std::optional<QString> run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  // The wait also fails when the program never started, so a missing tool and a failing one both
  // give nullopt.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

const char* const kNoPrinter = "No printer is installed. The view can be saved as a PDF file instead.";

}  // namespace

TEST(PrintView, TheCaptureIsTheMapAreaRenderedOffScreen) {
  Control c;
  QImage legend(20, 10, QImage::Format_RGB32);
  legend.fill(Qt::blue);
  c.map->findChild<QLabel*>("legendImage")->setPixmap(QPixmap::fromImage(legend));
  c.map->findChild<QLabel*>("legendImage")->adjustSize();
  c.map->Button("legendBtn")->click();
  ASSERT_FALSE(c.map->isVisible());  // never shown, as a minimised host's control
  const QImage capture = c.map->CaptureView();
  ASSERT_EQ(capture.size(), QSize(800, 600 - kPrintBottomStrip));
  EXPECT_EQ(capture.pixelColor(5, 5), QColor(Qt::blue));  // the legend as shown
  EXPECT_EQ(capture.pixelColor(400, 300), QColor(255, 0, 0));
  // The capture is 800 by 560, so this is its last pixel.
  EXPECT_EQ(capture.pixelColor(799, 559), QColor(255, 0, 0));  // no toolbar
}

TEST(PrintView, WithoutAPrinterThePageGoesToAPdfThatHoldsBothLinesAndThePicture) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed here";
  Control c;
  // A window lying over the control is no part of the print.
  QWidget cover;
  cover.setGeometry(c.map->geometry());
  cover.setStyleSheet("background: green;");
  cover.show();
  const std::string pdf = c.data.file("view.pdf");
  EXPECT_EQ(printTo(*c.map, pdf), std::vector<std::string>{kNoPrinter});
  ASSERT_TRUE(fileExists(pdf));

  const std::optional<QString> read =
      run("pdftotext", {"-f", "1", "-l", "1", "-layout", QString::fromStdString(pdf), "-"});
  ASSERT_TRUE(read) << "pdftotext and pdftoppm (poppler-utils) are needed";
  const QString& text = *read;
  // indexOf gives -1 for absent text, so the checks below prove that both lines are there and in
  // this order.
  const int mapLine = text.indexOf("Mapa:");
  const int sessionLine = text.indexOf(QString::fromUtf8("No se está grabando la sesión actual."));
  EXPECT_GE(mapLine, 0) << text.toStdString();
  EXPECT_GT(sessionLine, mapLine) << text.toStdString();

  const QString png = QString::fromStdString(c.data.file("page"));
  // With -singlefile the tool adds only ".png" to the name, without a page number; the low
  // resolution keeps the pixel loop short.
  ASSERT_TRUE(run("pdftoppm", {"-f", "1", "-l", "1", "-r", "40", "-png", "-singlefile", QString::fromStdString(pdf), png}));
  const QImage page(png + ".png");
  ASSERT_FALSE(page.isNull());
  QRect red, green;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor p = page.pixelColor(x, y);
      // Uniting 1x1 rectangles grows the bounding box of the matching pixels; it stays null if
      // none match.
      if (p.red() > 200 && p.green() < 60 && p.blue() < 60) red |= QRect(x, y, 1, 1);
      // The style sheet's green is (0, 128, 0), so the cover would pass this threshold.
      if (p.green() > 100 && p.red() < 60 && p.blue() < 60) green |= QRect(x, y, 1, 1);
    }
  EXPECT_TRUE(green.isNull());
  ASSERT_FALSE(red.isNull());
  // The picture spans the printable width, keeps the capture's proportions
  // and lies below the header lines.
  EXPECT_GT(red.width(), page.width() * 8 / 10);
  EXPECT_NEAR(double(red.width()) / red.height(), 800.0 / 560.0, 0.05);
  // On a page 440 pixels high, the red must start below row 11.
  EXPECT_GT(red.top(), page.height() / 40);
}

TEST(PrintView, APrinterErrorIsToldClearly) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed here";
  Control c;
  const std::string pdf = c.data.file("no/such/folder/view.pdf");
  const std::vector<std::string> messages = printTo(*c.map, pdf);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], kNoPrinter);
  // rfind from position 0 matches only at the start, leaving the rest of the message free.
  EXPECT_EQ(messages[1].rfind("The view can\u00B4t be printed: the file", 0), 0u) << messages[1];
  EXPECT_FALSE(fileExists(pdf));
}
