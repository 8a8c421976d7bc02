// Tfrmuserobj: names a new user object type (200 and up).
#pragma once

#include <string>

#include "platform/small_dialog.h"

namespace orvanta {

class Tfrmuserobj : public SmallDialog {
  Q_OBJECT
 public:
  explicit Tfrmuserobj(QWidget* owner);

  std::string UserTypeName;  // empty when cancelled
  int32_t UserType = -1;     // -1 when cancelled

  QLabel* lbltitle = nullptr;
  QLineEdit* eddescripcion = nullptr;
  QLineEdit* edid = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* cancelBtn = nullptr;

  void aceptarBtnClick();
  void cancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace orvanta
