#include "scene/map_disposal.h"

#include <utility>

namespace orvanta {

MapDisposal::~MapDisposal() {
  if (thread_.joinable()) thread_.join();
}

void MapDisposal::Dispose(MapScene::Retired retired) {
  if (!retired.drawing && retired.image.isNull()) return;
  // Maps are switched far less often than one is freed: the one before has
  // long been freed when the next comes.
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([gone = std::move(retired)]() mutable { gone = MapScene::Retired{}; });
}

}  // namespace orvanta
