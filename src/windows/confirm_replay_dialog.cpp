/*
 * Builds a small window with a read-only text box and two buttons, and leaves the operator's
 * answer in Confirmed. The session text is not filled in here: MemoData is public, for the code
 * that opens the dialog.
 */
#include "windows/confirm_replay_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace orvanta {

Tfrmconfirmrepro::Tfrmconfirmrepro(QWidget* owner) : SmallDialog(owner, 465, 302, "frmconfirmrepro") {
  lblTitle = addTitleStrip("lblTitle");
  addFocusHolder();
  MemoData = new QPlainTextEdit(this);
  MemoData->setObjectName("MemoData");
  MemoData->setReadOnly(true);
  MemoData->setFrameShape(QFrame::NoFrame);
  MemoData->setGeometry(7, 36, 451, 220);
  MemoData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  aceptarBtn = addGlyphButton("aceptarBtn", "BTN_ACCEPT", QRect(358, 260, 48, 38));
  cancelBtn = addGlyphButton("cancelBtn", "BTN_CANCEL", QRect(410, 260, 48, 38));
  connect(aceptarBtn, &QToolButton::clicked, this, &Tfrmconfirmrepro::aceptarBtnClick);
  connect(cancelBtn, &QToolButton::clicked, this, &Tfrmconfirmrepro::cancelBtnClick);
}

void Tfrmconfirmrepro::showEvent(QShowEvent* event) {
  lblTitle->setText("Session data ");
  SmallDialog::showEvent(event);
}

void Tfrmconfirmrepro::aceptarBtnClick() {
  // Set before accept(), so the answer is in place when the dialog closes.
  Confirmed = true;
  accept();
}

void Tfrmconfirmrepro::cancelBtnClick() {
  // Takes back a yes left from an earlier showing of the same dialog.
  Confirmed = false;
  reject();
}

}  // namespace orvanta
