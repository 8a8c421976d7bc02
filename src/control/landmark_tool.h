// The landmark tool: the landmark button arms the map, and the next left
// click inside it opens the landmark dialog and places a user landmark at
// the clicked world point, saved at once in the map's object file.
#pragma once

namespace orvanta {

class Tzelmap;

class LandmarkTool {
 public:
  explicit LandmarkTool(Tzelmap& map) : map_(map) {}

  // The button: arms the map, or says a map must be loaded first.
  void Arm();
  bool Armed() const { return armed_; }
  void Disarm() { armed_ = false; }
  // The armed click: the landmark dialog, then the landmark at (x, y).
  void Place(int x, int y);

 private:
  Tzelmap& map_;
  bool armed_ = false;
};

}  // namespace orvanta
