/*
 * Implements two small modal forms that collect an answer and leave the work to the caller. The
 * name form gives back a trimmed name, and the list form records which action was chosen and for
 * which row. Neither changes a geofence itself.
 */
#include "windows/geofence_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include "platform/form_widgets.h"
#include "platform/message_box.h"
#include "platform/qt_text.h"

namespace orvanta {

TfrmGeofenceName::TfrmGeofenceName(QWidget* owner, const QString& title, const QString& name)
    : SmallDialog(owner, 320, 130, "frmGeofenceName") {
  lbltitle = addTitleStrip("lbltitle");
  lbltitle->setText(title);
  auto* label = new QLabel("Name", this);
  label->setGeometry(12, 48, 60, 21);
  edName = new QLineEdit(name, this);
  edName->setObjectName("edName");
  edName->setGeometry(72, 48, 236, 21);
  // A starting name longer than 64 characters is cut to this length as well.
  edName->setMaxLength(64);
  okBtn = addGlyphButton("okBtn", "BTN_ACCEPT", QRect(218, 86, 43, 35));
  cancelBtn = addGlyphButton("cancelBtn", "BTN_CANCEL", QRect(266, 86, 43, 35));
  connect(okBtn, &QToolButton::clicked, this, [this] {
    // A name of spaces alone counts as empty. The form stays open after the warning, with the text
    // still there to correct.
    if (edName->text().trimmed().isEmpty()) {
      ShowMessageBox("A geofence needs a name", mkWarning);
      return;
    }
    accept();
  });
  connect(cancelBtn, &QToolButton::clicked, this, &QDialog::reject);
  // Enter goes through the button's click, so it meets the same check for a blank name.
  connect(edName, &QLineEdit::returnPressed, okBtn, &QToolButton::click);
}

// Trimmed like the check above, so " Yard " comes back as "Yard".
std::string TfrmGeofenceName::Name() const { return fromQString(edName->text().trimmed()); }

TfrmGeofences::TfrmGeofences(QWidget* owner, const QStringList& names)
    : SmallDialog(owner, 360, 300, "frmGeofences") {
  lbltitle = addTitleStrip("lbltitle");
  lbltitle->setText("Geofences");
  lstFences = new QListWidget(this);
  lstFences->setObjectName("lstFences");
  lstFences->setGeometry(12, 44, 236, 244);
  lstFences->addItems(names);
  // With a row current from the start, the action buttons have something to act on at once.
  if (!names.isEmpty()) lstFences->setCurrentRow(0);
  renameBtn = addGlyphButton("renameBtn", "BTN_ACCEPT", QRect(256, 44, 96, 30), "Rename");
  redrawBtn = addGlyphButton("redrawBtn", "GEOFENCE", QRect(256, 80, 96, 30), "Draw again");
  deleteBtn = addGlyphButton("deleteBtn", "BTN_DELETE", QRect(256, 116, 96, 30), "Delete");
  closeBtn = addGlyphButton("closeBtn", "BTN_CLOSE", QRect(256, 258, 96, 30), "Close");
  for (QToolButton* b : {renameBtn, redrawBtn, deleteBtn}) b->setEnabled(!names.isEmpty());
  connect(renameBtn, &QToolButton::clicked, this, [this] { Choose(Choice::Rename); });
  connect(redrawBtn, &QToolButton::clicked, this, [this] { Choose(Choice::Redraw); });
  connect(deleteBtn, &QToolButton::clicked, this, [this] { Choose(Choice::Delete); });
  connect(closeBtn, &QToolButton::clicked, this, &QDialog::reject);
}

// Selected is the position in the list of names given to the constructor. With no current row it
// becomes -1 and the dialog stays open with Chosen untouched. Closing without an action leaves
// Chosen at None.
void TfrmGeofences::Choose(Choice choice) {
  Selected = lstFences->currentRow();
  if (Selected < 0) return;
  Chosen = choice;
  accept();
}

}  // namespace orvanta
