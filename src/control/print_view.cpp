// "Print view": a one-page document with the map's name, the session state
// and the picture of the map area. The operator picks the printer; with no
// printer installed the page goes to a PDF file.
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "settings/config_data.h"
#include "platform/message_box.h"
#include "view/print_page.h"
#include "control/zelmap.h"
#include "base/data_folder.h"
#include "platform/modal.h"
#include "base/cp1252.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {

// Sets up `printer` as the operator wants it; false when cancelled.
bool choosePrinter(QWidget* owner, const std::string& dataDir, QPrinter& printer) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
    QPrintDialog dialog(&printer, owner);
    return modal::exec(dialog) == QDialog::Accepted;
  }
  ShowMessageBox("No printer is installed.\rThe view can be saved as a PDF file instead.", mkInformation);
  modal::FileRequest request{modal::FileMode::Save, "Print view to PDF", pathToQString(dataDir), "PDF Files (*.pdf)"};
  request.askBeforeReplacing = false;  // asked below, of the name with its suffix
  const std::optional<QString> file = modal::chooseFile(owner, request);
  if (!file) return false;
  QString name = *file;
  if (QFileInfo(name).suffix().isEmpty()) name += ".pdf";
  if (!ConfirmReplace(pathFromQString(name))) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(name);
  return true;
}

std::string printerFailure(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty())
    return "The view can\xB4t be printed: the file " + cp1252::shownName(pathFromQString(printer.outputFileName())) + " can\xB4t be written.";
  return "The view can\xB4t be printed: the printer " + fromQString(printer.printerName()) + " reported an error.";
}

// Draws the page; false when the printer refused it.
bool printPage(QPrinter& printer, const PrintHeader& header, const QImage& capture) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QFont font(kPrintFont);
  font.setPointSize(kPrintFontPoints);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const PrintLayout layout = LayoutPrintPage(printer.width(), capture.width(), capture.height());
  // Text is placed by its top-left corner, as the page layout gives it.
  const auto line = [&painter](int x, int y, const std::string& text) {
    painter.drawText(QRect(x, y, 1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, toQString(text));
  };
  line(layout.mapLineX, layout.mapLineY, header.mapLine);
  line(layout.sessionLineX, layout.sessionLineY, header.sessionLine);
  const PrintRect& r = layout.picture;
  if (r.width > 0 && r.height > 0) painter.drawImage(QRect(r.x, r.y, r.width, r.height), capture);
  return painter.end() && printer.printerState() != QPrinter::Error;
}

}  // namespace

QImage Tzelmap::CaptureView() {
  const int h = height() - kPrintBottomStrip;
  if (width() <= 0 || h <= 0) return {};
  QImage capture(width(), h, QImage::Format_RGB32);
  capture.fill(Qt::white);
  render(&capture, QPoint(), QRegion(0, 0, width(), h), QWidget::DrawChildren);
  return capture;
}

// Every host prints, the embedding form of the ActiveX layer included: the
// picture is rendered from the control itself, not copied off its form.
void Tzelmap::PrintView() {
  const QImage capture = CaptureView();
  const PrintHeader header =
      PrintHeaderLines(MapOnShow(), ReplayActive(), ReplayFileName(), SessionLogActive(), SessionFileName());
  QPrinter printer(QPrinter::HighResolution);
  if (!choosePrinter(this, paths_.DataDir, printer)) return;
  // The page layout counts in units of a 600 dpi printer (a page about 4800
  // wide): at finer resolutions the two header lines would run into each
  // other. Qt scales the units to the printer's own resolution.
  printer.setResolution(kPrintDotsPerInch);
  if (!printPage(printer, header, capture)) ShowMessageBox(printerFailure(printer), mkError);
}

}  // namespace orvanta
