/*
 * Asks for the description and number of an object type and hands them back in UserTypeName and
 * UserType. Both are reset on show and on cancel, and are filled only when AcceptUserType takes
 * the input, just before the dialog closes.
 */
#include "windows/user_type_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/message_box.h"
#include "settings/object_types.h"
#include "platform/key_filters.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {
QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->move(x, y);
  return l;
}
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, QRect geometry) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setFrame(false);
  e->setMaxLength(maxLength);
  e->setGeometry(geometry);
  return e;
}
}  // namespace

Tfrmuserobj::Tfrmuserobj(QWidget* owner) : SmallDialog(owner, 362, 171, "frmuserobj") {
  lbltitle = addTitleStrip("lbltitle");
  label(this, "Label1", "Description ", 12, 48);
  eddescripcion = edit(this, "eddescripcion", 32, QRect(100, 46, 240, 20));
  label(this, "Label2", "TYPE ", 12, 82);
  // Nine digits give at most 999999999, which fits the int32_t of UserType.
  edid = edit(this, "edid", 9, QRect(100, 80, 90, 20));
  InstallKeyFilter(edid, KeyFilterKind::Digits);
  label(this, "Label3", "(Integer number great or equal to 200) ", 100, 104);
  aceptarBtn = addGlyphButton("aceptarBtn", "BTN_ACCEPT", QRect(262, 128, 43, 35));
  cancelBtn = addGlyphButton("cancelBtn", "BTN_CANCEL", QRect(310, 128, 43, 35));
  connect(aceptarBtn, &QToolButton::clicked, this, &Tfrmuserobj::aceptarBtnClick);
  connect(cancelBtn, &QToolButton::clicked, this, &Tfrmuserobj::cancelBtnClick);
  setTabOrder(eddescripcion, edid);
}

// Resets the results but not the two edits, so a dialog shown again still has the texts typed
// before.
void Tfrmuserobj::showEvent(QShowEvent* event) {
  SmallDialog::showEvent(event);
  lbltitle->setText("User object ");
  lbltitle->adjustSize();
  UserTypeName.clear();
  UserType = -1;
}

void Tfrmuserobj::aceptarBtnClick() {
  auto accepted = AcceptUserType(fromQString(edid->text()), fromQString(eddescripcion->text()));
  // On a refusal the dialog stays open with both edits untouched, so the entry can be corrected.
  if (!accepted) {
    ShowMessageBox(kUserTypeInvalidMessage, mkInformation);
    return;
  }
  // Uses the description as AcceptUserType returned it, so the edit and UserTypeName agree even
  // where it differs from what was typed.
  eddescripcion->setText(toQString(accepted->description));
  UserTypeName = accepted->description;
  UserType = accepted->type;
  accept();
}

void Tfrmuserobj::cancelBtnClick() {
  UserTypeName.clear();
  UserType = -1;
  reject();
}

}  // namespace orvanta
