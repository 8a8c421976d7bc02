/*
 * Shows a text and a bar that the caller advances by hand. MaxSteps has to be set before the form
 * is shown, because showEvent reads it there; each showing also clears the text and restarts the
 * bar.
 */
#include "platform/progress_form.h"

#include <QLabel>
#include <QProgressBar>

#include "platform/qt_text.h"

namespace orvanta {

TfrmProBar::TfrmProBar(QWidget* owner) : QDialog(owner) {
  setObjectName("frmProBar");
  setWindowTitle(QString::fromUtf8("Procesando datos..."));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setFixedSize(404, 51);
  lblText = new QLabel(this);
  lblText->setObjectName("lblText");
  lblText->setGeometry(9, 4, 390, 18);
  copyPBar = new QProgressBar(this);
  copyPBar->setObjectName("copyPBar");
  copyPBar->setGeometry(5, 28, 394, 19);
  copyPBar->setRange(0, 100);
  copyPBar->setTextVisible(false);
}

void TfrmProBar::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  lblText->clear();
  copyPBar->setRange(0, MaxSteps > 0 ? MaxSteps : 100);
  copyPBar->setValue(0);
  copyPBar->repaint();
}

void TfrmProBar::SetProgressText(const std::string& text) {
  lblText->setText(toQString(text));
  // repaint() draws at once; update() would wait for an event loop that a busy caller is not
  // running.
  lblText->repaint();
}

void TfrmProBar::StepProgress(int n) {
  // With a maximum of 100, a value of 95 and n = 10, the bar restarts at 0, not 5.
  int position = copyPBar->value() + n;
  // The bar cycles instead of stopping at its end.
  if (position >= copyPBar->maximum()) position = 0;
  copyPBar->setValue(position);
  repaint();
}

void TfrmProBar::CloseProgress() { close(); }

}  // namespace orvanta
