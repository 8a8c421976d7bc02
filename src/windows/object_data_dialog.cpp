#include "windows/object_data_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "tracking/object_data_lines.h"
#include "platform/qt_text.h"
#include "tracking/scene_object.h"
#include "base/cp1252.h"

namespace orvanta {

Tfrmdialogobj::Tfrmdialogobj(QWidget* owner, const TObjetoEscena& object, std::optional<LonLat> where)
    : SmallDialog(owner, 465, 302, "frmdialogobj") {
  lbltitle = addTitleStrip("lbltitle");
  lbltitle->setText("Orvanta object ");
  addFocusHolder();

  MemoData = new QPlainTextEdit(this);
  MemoData->setObjectName("MemoData");
  MemoData->setReadOnly(true);
  MemoData->setFrameShape(QFrame::NoFrame);
  MemoData->setGeometry(7, 36, 451, 220);
  MemoData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoData->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono("DejaVu Sans Mono");
  mono.setStyleHint(QFont::TypeWriter);
  MemoData->setFont(mono);

  aceptarBtn = addGlyphButton("aceptarBtn", "BTN_ACCEPT", QRect(410, 260, 48, 38));
  deleteBtn = addGlyphButton("deleteBtn", "BTN_CANCEL", QRect(7, 260, 150, 38), "Delete Object");
  connect(aceptarBtn, &QToolButton::clicked, this, &Tfrmdialogobj::aceptarBtnClick);
  connect(deleteBtn, &QToolButton::clicked, this, &Tfrmdialogobj::deleteBtnClick);

  // A moving object can be followed; a user landmark stays where it was put.
  followBtn = addGlyphButton("followBtn", "OBJFIND", QRect(165, 260, 110, 38), "Follow");
  connect(followBtn, &QToolButton::clicked, this, &Tfrmdialogobj::followBtnClick);
  followBtn->setVisible(!object.UserObject);
  exportBtn = addGlyphButton("exportBtn", "BTN_SAVE", QRect(283, 260, 120, 38), "Export track...");
  connect(exportBtn, &QToolButton::clicked, this, &Tfrmdialogobj::exportBtnClick);
  exportBtn->setVisible(!object.UserObject);
  deleteBtn->setVisible(object.UserObject);
  ObjectName = object.componentName();
  QStringList lines;
  for (const std::string& line : ObjectDataLines(object.Data.Full(), cp1252::shownName(object.MapName), where)) lines << toQString(line);
  MemoData->setPlainText(lines.join('\n'));
}

void Tfrmdialogobj::aceptarBtnClick() {
  DeleteRequested = false;
  accept();
}

void Tfrmdialogobj::followBtnClick() {
  FollowRequested = true;
  accept();
}

void Tfrmdialogobj::exportBtnClick() {
  ExportRequested = true;
  accept();
}

void Tfrmdialogobj::deleteBtnClick() {
  DeleteRequested = true;
  accept();
}

}  // namespace orvanta
