// The demo host's only window: it holds ActiveFormX1, the map control made
// by its class identifier through the registry file and the control
// library, at (3, 3).
#pragma once

#include <QWidget>
#include <string>

#include "activex/container/active_form_x.h"

namespace orvanta {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  TForm1();
  // Creates ActiveFormX1 with its persisted properties. When the class is
  // not registered, the library beside the program is registered first,
  // and the program says so. Empty when the control is there, else what
  // went wrong.
  std::string CreateActiveFormX();

  activeOrvanta_TLB::TActiveFormX* ActiveFormX1 = nullptr;

 protected:
  // Releases the control, so its shutdown runs before the window goes.
  void closeEvent(QCloseEvent* event) override;
  // Offers the control the whole window but for the margin; a control of
  // fixed size keeps its own.
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace orvanta
