// TfrmdialogFind: lists the scene objects of the map on show and hands back
// the name of the one the operator picks. A filter line above the grid
// narrows the rows as the operator types, and a click on a heading sorts.
#pragma once

#include <string>

#include "windows/find_list.h"
#include "platform/small_dialog.h"

class QTableView;

namespace orvanta {

class FindObjectsModel;

class TfrmdialogFind : public SmallDialog {
  Q_OBJECT
 public:
  // `objects`: the rows to list (the objects of the map on show).
  TfrmdialogFind(QWidget* owner, FindList objects);

  // Empty, or the component name of the chosen object.
  std::string FoundName;

  QLabel* lbltitle = nullptr;
  QLineEdit* edfilter = nullptr;
  QTableView* gridObjetos = nullptr;
  QLabel* Label4 = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* cancelBtn = nullptr;
  FindObjectsModel* model() const { return model_; }

  // Choosing row r of the grid (a click, the arrow keys).
  void gridObjetosSelectCell(int row);
  void aceptarBtnClick();
  void cancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void FilterChanged(const QString& text);
  // After the rows changed: the chosen object stays chosen while it is
  // listed; otherwise nothing is chosen and the first row is highlighted.
  void KeepChoice();
  // Enter and double clicks accept the row they land on.
  void AcceptRow(int row);

  FindObjectsModel* model_ = nullptr;
  std::int32_t chosenType_ = 0, chosenId_ = 0;  // of FoundName
  bool choosing_ = false;  // rows highlighted by the dialog itself are not chosen
};

}  // namespace orvanta
