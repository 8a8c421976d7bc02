#include "feed_routes.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "dxf/dxf_layer.h"
#include "dxf/dxf_object.h"
#include "dxf/entity_list.h"
#include "dxf/point_entities.h"
#include "dxf/polyline_entities.h"

namespace orvanta::feed {

using namespace orvanta::dxf;

Routes::Routes(int objects, Extent extent, double step, std::uint32_t seed)
    : extent_(extent), step_(step), rng_(seed), walkers_(static_cast<std::size_t>(std::max(objects, 0))) {}

Point Routes::randomPoint() {
  std::uniform_real_distribution<double> x(extent_.minX, extent_.maxX), y(extent_.minY, extent_.maxY);
  return {x(rng_), y(rng_)};
}

bool Routes::loadDxf(const std::string& file, std::string& error, const std::string& layerName) {
  std::unique_ptr<DXF_Object> drawing;
  try {
    drawing = std::make_unique<DXF_Object>(file);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (drawing->failed()) {
    error = "not a readable DXF drawing";
    return false;
  }
  for (int32_t l = 0; l < drawing->layer_count(); ++l) {
    const DXF_Layer& layer = drawing->layer(l);
    if (!layerName.empty() && layer.name() != layerName) continue;
    for (int32_t i = 0; i < layer.list_count(); ++i) {
      for (const auto& entity : layer.list(i).entities()) {
        std::vector<Point> path;
        if (auto* poly = dynamic_cast<const Polyline_*>(entity.get());
            poly && std::string_view(poly->class_name()) == "Polyline_") {
          for (int32_t p = 0; p < poly->point_count(); ++p) path.push_back({poly->points()[p].x, poly->points()[p].y});
          if (poly->closed() && !path.empty()) path.push_back(path.front());
        } else if (auto* line = dynamic_cast<const Line_*>(entity.get())) {
          path = {{line->position().x, line->position().y}, {line->end().x, line->end().y}};
        }
        if (path.size() >= 2) paths_.push_back(std::move(path));
      }
    }
  }
  if (paths_.empty()) {
    error = "the drawing has no polylines or lines to follow";
    return false;
  }
  const Coord3 lo = drawing->extent_min(), hi = drawing->extent_max();
  extent_ = {lo.x, lo.y, hi.x, hi.y};
  return true;
}

Point Routes::randomPathPoint() {
  if (paths_.empty()) return randomPoint();
  const auto& path = paths_[rng_() % paths_.size()];
  return path[rng_() % path.size()];
}

Point Routes::start(int object) {
  Walker& w = walkers_[static_cast<std::size_t>(object)];
  if (paths_.empty()) {
    w.at = randomPoint();
    return w.at;
  }
  w.path = static_cast<std::size_t>(object) % paths_.size();
  w.segment = rng_() % (paths_[w.path].size() - 1);
  // Spread the objects that share a street along it, both ways.
  const Point a = paths_[w.path][w.segment], b = paths_[w.path][w.segment + 1];
  const double t = std::uniform_real_distribution<double>(0, 1)(rng_);
  w.along = t * std::hypot(b.x - a.x, b.y - a.y);
  w.direction = rng_() % 2 ? 1 : -1;
  if (w.direction < 0) w.along = std::hypot(b.x - a.x, b.y - a.y) - w.along;
  w.at = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  return w.at;
}

Point Routes::advanceOnPath(Walker& w) {
  const std::vector<Point>& path = paths_[w.path];
  double left = step_;
  // Bounded: at most one pass over the path per update.
  for (std::size_t guard = 0; guard < path.size() * 2 && left > 0; ++guard) {
    const std::size_t from = w.direction > 0 ? w.segment : w.segment + 1;
    const std::size_t to = w.direction > 0 ? w.segment + 1 : w.segment;
    const Point a = path[from], b = path[to];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (w.along + left < length) {
      w.along += left;
      const double t = length > 0 ? w.along / length : 0;
      return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    left -= length - w.along;
    w.along = 0;
    // Next segment, turning round at the ends.
    if (w.direction > 0) {
      if (w.segment + 2 < path.size()) ++w.segment;
      else w.direction = -1;
    } else {
      if (w.segment > 0) --w.segment;
      else w.direction = 1;
    }
  }
  return w.direction > 0 ? path[w.segment] : path[w.segment + 1];
}

Point Routes::next(int object) {
  Walker& w = walkers_[static_cast<std::size_t>(object)];
  if (!paths_.empty()) {
    w.at = advanceOnPath(w);
    return w.at;
  }
  std::uniform_real_distribution<double> d(-step_, step_);
  w.at.x = std::clamp(w.at.x + d(rng_), extent_.minX, extent_.maxX);
  w.at.y = std::clamp(w.at.y + d(rng_), extent_.minY, extent_.maxY);
  return w.at;
}

}  // namespace orvanta::feed
