// Tfrmdialogobj: everything the last record told about one scene object, and
// for user objects the offer to delete it.
#pragma once

#include "platform/small_dialog.h"

class QPlainTextEdit;

namespace orvanta {

class TObjetoEscena;

class Tfrmdialogobj : public SmallDialog {
  Q_OBJECT
 public:
  Tfrmdialogobj(QWidget* owner, const TObjetoEscena& object);

  bool DeleteRequested = false;
  bool FollowRequested = false;  // keep the view centred on it
  std::string ObjectName;

  QLabel* lbltitle = nullptr;
  QPlainTextEdit* MemoData = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* deleteBtn = nullptr;
  QToolButton* followBtn = nullptr;

  void aceptarBtnClick();
  void deleteBtnClick();
  void followBtnClick();
};

}  // namespace orvanta
