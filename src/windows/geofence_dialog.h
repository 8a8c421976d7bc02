// The geofences' dialogs: the name of a fence just drawn (or renamed), and
// the list of fences with what the operator can do to one.
#pragma once

#include <QStringList>
#include <string>

#include "platform/small_dialog.h"

class QListWidget;

namespace orvanta {

// A fence's name; Accepted only with a name that is not blank.
class TfrmGeofenceName : public SmallDialog {
  Q_OBJECT
 public:
  TfrmGeofenceName(QWidget* owner, const QString& title, const QString& name);
  // The name as typed, code page 1252.
  std::string Name() const;

  QLabel* lbltitle = nullptr;
  QLineEdit* edName = nullptr;
  QToolButton* okBtn = nullptr;
  QToolButton* cancelBtn = nullptr;
};

// The fences by name: rename, delete or draw again the one selected.
class TfrmGeofences : public SmallDialog {
  Q_OBJECT
 public:
  enum class Choice { None, Rename, Delete, Redraw };
  TfrmGeofences(QWidget* owner, const QStringList& names);

  Choice Chosen = Choice::None;
  int Selected = -1;

  QLabel* lbltitle = nullptr;
  QListWidget* lstFences = nullptr;
  QToolButton* renameBtn = nullptr;
  QToolButton* deleteBtn = nullptr;
  QToolButton* redrawBtn = nullptr;
  QToolButton* closeBtn = nullptr;

 private:
  void Choose(Choice choice);
};

}  // namespace orvanta
