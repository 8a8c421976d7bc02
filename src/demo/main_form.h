// The demo host's only window: it holds the map control at (3, 3).
#pragma once

#include <QWidget>

namespace orvanta {

class Tzelmap;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  TForm1();
  Tzelmap* ActiveFormX1 = nullptr;
};

}  // namespace orvanta
