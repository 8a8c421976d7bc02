#include "windows/palette_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QToolButton>
#include <optional>

#include "windows/palette_chart.h"
#include "platform/form_widgets.h"
#include "platform/qt_colour.h"

namespace orvanta {

namespace {

QImage drawChart() {
  QImage chart(kChartWidth, kChartHeight, QImage::Format_RGB32);
  chart.fill(toQColor(kChartFaceColour));
  QPainter p(&chart);
  for (const ChartCell& c : PaletteChartCells()) p.fillRect(c.x, c.y, c.width, c.height, toQColor(c.colour));
  return chart;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, QRect geometry) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(geometry);
  e->setReadOnly(true);
  return e;
}

}  // namespace

TfrmPaleta::TfrmPaleta(QWidget* owner, int32_t initialColour) : QDialog(owner), PaletteColor(initialColour) {
  setObjectName("frmPaleta");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no border icons
  setFixedSize(352, 286);

  chart_ = drawChart();
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(8, 8, kChartWidth, kChartHeight);
  Image1->setPixmap(QPixmap::fromImage(chart_));
  Image1->setCursor(Qt::PointingHandCursor);
  Image1->installEventFilter(this);

  Shape1 = new QFrame(this);
  Shape1->setObjectName("Shape1");
  Shape1->setGeometry(118, 178, 47, 62);
  Shape1->setAutoFillBackground(true);

  Edit1 = readOnlyEdit(this, "Edit1", QRect(10, 178, 103, 20));
  Edit2 = readOnlyEdit(this, "Edit2", QRect(10, 199, 103, 20));
  Edit3 = readOnlyEdit(this, "Edit3", QRect(10, 220, 103, 20));
  // Under the read-only edits' neighbour, borderless: holds the focus so
  // that none of them shows a caret.
  edmagic = new QLineEdit(this);
  edmagic->setObjectName("edmagic");
  edmagic->setFrame(false);
  edmagic->setGeometry(72, 180, 33, 14);
  edmagic->lower();

  bottomPanel = new QFrame(this);
  bottomPanel->setObjectName("bottomPanel");
  bottomPanel->setGeometry(0, 246, 352, 40);
  aceptarBtn = MakeFlatButton(bottomPanel, "aceptarBtn", QRect(258, 3, 43, 35), "BTN_ACCEPT", 20);
  cancelBtn = MakeFlatButton(bottomPanel, "cancelBtn", QRect(304, 3, 43, 35), "BTN_CANCEL", 20);
  connect(aceptarBtn, &QToolButton::clicked, this, &TfrmPaleta::aceptarBtnClick);
  connect(cancelBtn, &QToolButton::clicked, this, &TfrmPaleta::cancelBtnClick);

  showSelectedColor(kPaletteWhite);  // white until shown
}

void TfrmPaleta::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmPaleta::FormShow() {
  edmagic->setFocus();
  setWindowTitle("Color table");
  if (PaletteColor != -1) showSelectedColor(PaletteColor);
}

void TfrmPaleta::showSelectedColor(int32_t colour) {
  std::optional<ColourNotations> texts = NotationsOf(colour);
  std::optional<uint32_t> rgb = ResolveColour(colour);
  if (!texts || !rgb) {
    texts = NotationsOf(kPaletteWhite);
    rgb = kPaletteWhite;
  }
  QPalette swatch = Shape1->palette();
  swatch.setColor(QPalette::Window, toQColor(*rgb));
  Shape1->setPalette(swatch);
  Edit1->setText(QString::fromStdString(texts->decimal));
  Edit2->setText(QString::fromStdString(texts->rgb));
  Edit3->setText(QString::fromStdString(texts->hex));
}

void TfrmPaleta::Image1MouseUp(int x, int y) {
  const QColor picked = chart_.rect().contains(x, y) ? chart_.pixelColor(x, y) : toQColor(kChartFaceColour);
  showSelectedColor(static_cast<int32_t>(fromQColor(picked)));
}

bool TfrmPaleta::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    Image1MouseUp(at.x(), at.y());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmPaleta::aceptarBtnClick() {
  PaletteColor = PaletteColorFromText(Edit1->text().toStdString());
  accept();
}

void TfrmPaleta::cancelBtnClick() { reject(); }

void TfrmPaleta::reject() {
  PaletteColor = -1;
  QDialog::reject();
}

}  // namespace orvanta
