#include "main_form.h"

#include "control/zelmap.h"

namespace orvanta {

TForm1::TForm1() {
  setObjectName("Form1");
  setWindowTitle("Orvanta ActiveX demo");
  setGeometry(307, 128, 816, 640);
  ActiveFormX1 = new Tzelmap(this);
  ActiveFormX1->setObjectName("ActiveFormX1");
  ActiveFormX1->move(3, 3);
}

}  // namespace orvanta
