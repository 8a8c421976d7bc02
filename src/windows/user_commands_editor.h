// Tfrmusercmd: edits the texts of the user commands and their pictures.
// Pictures change on disk at once; the texts are written when the editor
// is closed with its accept button, its only way out.
#pragma once

#include <string>
#include <vector>

#include "base/data_folder.h"
#include "platform/small_dialog.h"

class QListWidget;

namespace orvanta {

class Tfrmusercmd : public SmallDialog {
  Q_OBJECT
 public:
  Tfrmusercmd(QWidget* owner, const FilePaths& paths);

  // The list's lines before it is shown (the file's lines replace them on
  // show when the file exists).
  void SetCommands(const std::vector<std::string>& texts);
  std::vector<std::string> Commands() const;

  QLabel* lbltitle = nullptr;
  QLabel* Label1 = nullptr;
  QListWidget* ListBoxMsgs = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* ImageBoton = nullptr;
  QToolButton* changeimgbtn = nullptr;
  QToolButton* delimgbtn = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* edcommand = nullptr;
  QLabel* LabelComando = nullptr;
  int LabelComandoTag = -1;  // the selected command's number, -1 when none
  QToolButton* aceptarBtn = nullptr;

  void cargaComandos();
  void ListBoxMsgsMouseUp();
  void edcommandChange();
  void changeimgbtnClick();
  void delimgbtnClick();
  void aceptarBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override {}  // Escape does not close: only aceptarBtn does

 private:
  FilePaths paths_;
  void SelectNone();
  std::string SelectedPictureFile() const;
};

}  // namespace orvanta
