/*
 * Moves a set of simulated objects over a map, either at random inside a rectangle or along line
 * work read from a DXF drawing. Paths, when wanted, are loaded first, because both the starting
 * place and every later move depend on whether there are any. Each object then gets a start, which
 * fills its Walker, and after that is moved on by a fixed step or by elapsed time. Both ways of
 * moving share the same path follower and the same Walker state. One seeded generator supplies the
 * randomness, so the order of calls shapes the result.
 */
#include "feed_routes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "dxf/dxf_layer.h"
#include "dxf/dxf_object.h"
#include "dxf/entity_list.h"
#include "dxf/point_entities.h"
#include "dxf/polyline_entities.h"

namespace orvanta::feed {

using namespace orvanta::dxf;

namespace {
// Driving: map units (metres) between the stops of an object that stops,
// seconds it stands, seconds out of touch, and seconds between such spells.
constexpr double kStopEvery[2] = {150, 600};
constexpr double kStandFor[2] = {5, 20};
constexpr double kQuietFor[2] = {60, 120};
constexpr double kQuietGap[2] = {60, 240};

// Projects p onto each segment and holds the foot between the segment's ends. For p (3, 4) and the
// segment (0, 0) to (10, 0), t is 0.3 and the distance 4. A zero-length segment counts as its
// first point, which avoids a division by zero. A path with fewer than two points gives the
// largest double.
double distanceToPath(Point p, const std::vector<Point>& path) {
  double nearest = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Point a = path[i], b = path[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
    const double t = squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0;
    nearest = std::min(nearest, std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y));
  }
  return nearest;
}
}  // namespace

// A negative object count becomes zero here; cast to size_t as it is, it would ask for a huge
// vector.
Routes::Routes(int objects, Extent extent, double step, std::uint32_t seed)
    : extent_(extent), step_(step), rng_(seed), walkers_(static_cast<std::size_t>(std::max(objects, 0))) {}

// The braces fix the order of the two draws, x before y, so a seed gives the same point each time.
Point Routes::randomPoint() {
  std::uniform_real_distribution<double> x(extent_.minX, extent_.maxX), y(extent_.minY, extent_.maxY);
  return {x(rng_), y(rng_)};
}

// Adds the usable lines of the drawing to paths_ and takes over its extent. On failure the extent
// stays as it was, and error says why.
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
        // The class name is compared too, because the cast also accepts types derived from
        // Polyline_. Those that report another name go on to the Line_ test.
        if (auto* poly = dynamic_cast<const Polyline_*>(entity.get());
            poly && std::string_view(poly->class_name()) == "Polyline_") {
          for (int32_t p = 0; p < poly->point_count(); ++p) path.push_back({poly->points()[p].x, poly->points()[p].y});
          // Repeating the first point gives a closed outline its last side: a square of 4 points
          // becomes a path of 5 points and 4 segments.
          if (poly->closed() && !path.empty()) path.push_back(path.front());
        } else if (auto* line = dynamic_cast<const Line_*>(entity.get())) {
          path = {{line->position().x, line->position().y}, {line->end().x, line->end().y}};
        }
        // Every stored path has at least one segment. The random segment choices elsewhere take a
        // remainder by size() - 1, which would be a division by zero for a single point.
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

Point Routes::randomPathPoint(double clearance) {
  if (paths_.empty()) return randomPoint();
  // Somewhere along a segment (a street's end points are often the map's
  // edge), as far from the other paths as a few tries find, so that only
  // the traffic of one street passes close.
  Point best;
  // Starts below zero so that the first try is always taken. With a clearance of 0 that one try
  // also ends the loop; otherwise the best of up to 50 is returned, even if it falls short.
  double bestClearance = -1;
  for (int attempt = 0; attempt < 50 && bestClearance < clearance; ++attempt) {
    const std::size_t p = rng_() % paths_.size();
    const auto& path = paths_[p];
    const std::size_t segment = rng_() % (path.size() - 1);
    const Point a = path[segment], b = path[segment + 1];
    const double t = uniform(0.2, 0.8);
    const Point at{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    double nearest = std::numeric_limits<double>::max();
    for (std::size_t other = 0; other < paths_.size(); ++other)
      if (other != p) nearest = std::min(nearest, distanceToPath(at, paths_[other]));
    if (nearest > bestClearance) {
      best = at;
      bestClearance = nearest;
    }
  }
  return best;
}

// Has to come before start(), which draws the speed. A walker started without it keeps a speed of
// 0 and drive() would leave it standing.
void Routes::setDriving(const Driving& driving) {
  driving_ = true;
  driveRules_ = driving;
}

Point Routes::start(int object) {
  Walker& w = walkers_[static_cast<std::size_t>(object)];
  if (paths_.empty()) {
    w.at = randomPoint();
    if (driving_) startDriving(w);
    return w.at;
  }
  // Objects are dealt out to the paths in turn: with 3 paths, object 4 goes to path 1.
  w.path = static_cast<std::size_t>(object) % paths_.size();
  w.segment = rng_() % (paths_[w.path].size() - 1);
  // Spread the objects that share a street along it, both ways.
  const Point a = paths_[w.path][w.segment], b = paths_[w.path][w.segment + 1];
  const double t = std::uniform_real_distribution<double>(0, 1)(rng_);
  w.along = t * std::hypot(b.x - a.x, b.y - a.y);
  w.direction = rng_() % 2 ? 1 : -1;
  // along is measured from the end the object comes from. On a segment of 100 with t 0.3 the
  // object is at 30 from a, so one heading back towards a has along 70.
  if (w.direction < 0) w.along = std::hypot(b.x - a.x, b.y - a.y) - w.along;
  w.at = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  if (driving_) startDriving(w);
  return w.at;
}

void Routes::startDriving(Walker& w) {
  const Driving& d = driveRules_;
  // Map units count as metres, so 36 km/h becomes 10 units per second. A maximum below the minimum
  // is raised to it, since the distribution needs an ordered range.
  w.unitsPerSecond = uniform(d.minKmh, std::max(d.minKmh, d.maxKmh)) / 3.6;
  w.stops = uniform(0, 1) < d.stoppingShare;
  w.toNextStop = uniform(kStopEvery[0], kStopEvery[1]);
  w.goesQuiet = uniform(0, 1) < d.quietShare;
  // The first spell out of touch comes early, so that a demo shows one soon.
  w.quietFrom = uniform(5, 40);
  w.quietUntil = w.quietFrom + uniform(kQuietFor[0], kQuietFor[1]);
}

Report Routes::drive(int object, double seconds) {
  Walker& w = walkers_[static_cast<std::size_t>(object)];
  // Time spent standing is left out. With the last report at 4 s, standing until 8 s and a call at
  // 10 s, only 2 s of travel count.
  const double movingFrom = std::max(w.lastSeconds, w.standsUntil);
  double distance = w.unitsPerSecond * std::max(0.0, seconds - movingFrom);
  w.lastSeconds = std::max(w.lastSeconds, seconds);
  if (w.stops && distance >= w.toNextStop) {
    // It halts where its stop comes and stands there a while.
    distance = w.toNextStop;
    w.toNextStop = uniform(kStopEvery[0], kStopEvery[1]);
    // The stand is counted from this call, so the report made now already shows 0 km/h.
    w.standsUntil = seconds + uniform(kStandFor[0], kStandFor[1]);
  } else if (w.stops) {
    w.toNextStop -= distance;
  }
  if (distance > 0) w.at = paths_.empty() ? randomStep(w, distance) : advanceOnPath(w, distance);
  if (w.goesQuiet && seconds >= w.quietUntil) {
    // The next spell is laid out from the end of the old one, not from the time of the call.
    w.quietFrom = w.quietUntil + uniform(kQuietGap[0], kQuietGap[1]);
    w.quietUntil = w.quietFrom + uniform(kQuietFor[0], kQuietFor[1]);
  }
  Report r;
  r.at = w.at;
  r.kmh = seconds < w.standsUntil ? 0 : w.unitsPerSecond * 3.6;
  r.quiet = w.goesQuiet && seconds >= w.quietFrom && seconds < w.quietUntil;
  return r;
}

Point Routes::randomStep(Walker& w, double distance) {
  const double angle = uniform(0, 2 * 3.14159265358979323846);
  // Clamping shortens a step that would leave the extent, so the object stays on the edge instead
  // of bouncing.
  return {std::clamp(w.at.x + distance * std::cos(angle), extent_.minX, extent_.maxX),
          std::clamp(w.at.y + distance * std::sin(angle), extent_.minY, extent_.maxY)};
}

Point Routes::advanceOnPath(Walker& w, double distance) {
  const std::vector<Point>& path = paths_[w.path];
  double left = distance;
  // Bounded: at most one pass over the path per update.
  for (std::size_t guard = 0; guard < path.size() * 2 && left > 0; ++guard) {
    const std::size_t from = w.direction > 0 ? w.segment : w.segment + 1;
    const std::size_t to = w.direction > 0 ? w.segment + 1 : w.segment;
    const Point a = path[from], b = path[to];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (w.along + left < length) {
      // The rest of the distance ends inside this segment. With along 90 of 100 and 20 to go, the
      // first pass uses 10 and moves on; the second stops 10 into the next segment.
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
  // Reached when the loop ends exactly on a corner or uses up its passes; the answer is the point
  // from which the next segment starts.
  return w.direction > 0 ? path[w.segment] : path[w.segment + 1];
}

Point Routes::next(int object) {
  Walker& w = walkers_[static_cast<std::size_t>(object)];
  if (!paths_.empty()) {
    w.at = advanceOnPath(w, step_);
    return w.at;
  }
  // Each axis is drawn by itself, so with a step of 5 a diagonal move can be about 7 units long.
  std::uniform_real_distribution<double> d(-step_, step_);
  w.at.x = std::clamp(w.at.x + d(rng_), extent_.minX, extent_.maxX);
  w.at.y = std::clamp(w.at.y + d(rng_), extent_.minY, extent_.maxY);
  return w.at;
}

}  // namespace orvanta::feed
