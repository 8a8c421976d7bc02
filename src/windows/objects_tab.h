// The "Objects" tab of the configuration dialog: the predefined object types
// and the user types (userobjects.lib) with their pictures. Pictures change
// at once; the user type list is written when the dialog is accepted.
#pragma once

#include "base/data_folder.h"

#include <QWidget>
#include <string>
#include <vector>

#include "settings/object_types.h"

class QLabel;
class QListWidget;
class QToolButton;

namespace orvanta {

class MouseUpListBox;

class ObjectsTab : public QWidget {
  Q_OBJECT
 public:
  ObjectsTab(QWidget* parent, const FilePaths& paths);

  void SetTexts();
  // The thirteen display names (shown once, when the dialog is shown).
  void FillPredefined();
  // Clears the predefined selection and reads the user types.
  void Prepare();
  void loadUserObjects();
  std::vector<UserType> UserTypes() const;

  QLabel* Label1 = nullptr;
  MouseUpListBox* ListBoxObjZel = nullptr;
  QLabel* ImageObjZel = nullptr;
  QLabel* lbltypezel = nullptr;
  QToolButton* changezelobject = nullptr;
  QLabel* Label8 = nullptr;
  MouseUpListBox* ListBoxObjUser = nullptr;
  QListWidget* ListBoxusertypes = nullptr;
  QLabel* ImageObjUser = nullptr;
  QLabel* lbltypeuser = nullptr;
  QToolButton* deluserobject = nullptr;
  QToolButton* addusertype = nullptr;
  QToolButton* changeuserobject = nullptr;

  void ListBoxObjZelMouseUp();
  void ListBoxObjUserMouseUp();
  void addusertypeClick();
  void deluserobjectClick();
  void changezelobjectClick();
  void changeuserobjectClick();

 private:
  FilePaths paths_;
  void showUserType(int index);
  // Replaces the picture file `target` with one the operator picks and
  // shows it in `image`.
  void replacePicture(const std::string& target, QLabel* image);
};

}  // namespace orvanta
