// Tfrmconfirmrepro: what a session log holds (its start, its end and how
// long it ran), shown before it is replayed, with accept and cancel.
#pragma once

#include "platform/small_dialog.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace orvanta {

class Tfrmconfirmrepro : public SmallDialog {
  Q_OBJECT
 public:
  explicit Tfrmconfirmrepro(QWidget* owner);

  bool Confirmed = false;

  QLabel* lblTitle = nullptr;
  QPlainTextEdit* MemoData = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* cancelBtn = nullptr;

  void aceptarBtnClick();
  void cancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace orvanta
