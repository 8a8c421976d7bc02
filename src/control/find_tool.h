// The find tool: the find dialog picks an object of the map on show, the
// view zooms in around it and the highlight circle rings it.
#pragma once

namespace orvanta {

class Tzelmap;

class FindTool {
 public:
  explicit FindTool(Tzelmap& map) : map_(map) {}
  void Find();

 private:
  Tzelmap& map_;
};

}  // namespace orvanta
