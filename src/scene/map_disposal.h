// Frees the maps the scene gave up on a thread of its own: a drawing of a
// hundred megabytes takes a while to free, and the screen must not wait.
#pragma once

#include <thread>

#include "scene/map_scene.h"

namespace orvanta {

class MapDisposal {
 public:
  MapDisposal() = default;
  // Waits for the last map to be freed.
  ~MapDisposal();
  MapDisposal(const MapDisposal&) = delete;
  MapDisposal& operator=(const MapDisposal&) = delete;

  void Dispose(MapScene::Retired retired);

 private:
  std::thread thread_;
};

}  // namespace orvanta
