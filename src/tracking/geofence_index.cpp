/*
 * Builds GEOS geometries and a uniform grid from a list of fences, then answers which fences hold
 * a point. Set drops the former state and rebuilds it: a box per fence, the box around them, and
 * cells listing the fences whose boxes reach them. Containing looks up the one cell of a point and
 * leaves the exact answer to Holds; Shapes reads the same entries for drawing. A fence's number is
 * its position in fences_, so it can differ from its position in the list given to Set and loses
 * its meaning at the next Set.
 */
#include "tracking/geofence_index.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "georeference/map_crs.h"

namespace orvanta {

// One GEOS context must not be used by two threads at once, so Containing and Shapes need the same
// care as Set, although they are const.
struct GeofenceIndex::Geos {
  GEOSContextHandle_t context = GEOS_init_r();
  ~Geos() { GEOS_finish_r(context); }
};

GeofenceIndex::GeofenceIndex() : geos_(std::make_unique<Geos>()) {}

// Entries hold raw GEOS pointers and have no destructor, so setting an empty list frees them here,
// while geos_ and its context are still alive.
GeofenceIndex::~GeofenceIndex() {
  std::vector<MapFence> none;
  std::vector<std::string> ignored;
  Set(std::move(none), false, ignored);
}

namespace {

// Each part is one polygon: its first ring is the shell, the later ones are holes. GEOS takes over
// the pieces passed to its create calls, so the caller destroys just the returned geometry. Null
// means that nothing could be built.
GEOSGeometry* MakePolygons(GEOSContextHandle_t c, const std::vector<std::vector<FenceRing>>& parts) {
  std::vector<GEOSGeometry*> polygons;
  for (const auto& rings : parts) {
    std::vector<GEOSGeometry*> made;
    for (const FenceRing& ring : rings) {
      std::vector<double> xy;
      xy.reserve(ring.size() * 2 + 2);
      for (const FencePoint& p : ring) xy.insert(xy.end(), {p.x, p.y});
      // GEOS wants its rings closed.
      if (!ring.empty() && !(ring.front() == ring.back())) xy.insert(xy.end(), {ring.front().x, ring.front().y});
      GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(c, xy.data(), xy.size() / 2, 0, 0);
      GEOSGeometry* r = seq ? GEOSGeom_createLinearRing_r(c, seq) : nullptr;
      if (r) made.push_back(r);
    }
    if (made.empty()) continue;
    GEOSGeometry* polygon =
        GEOSGeom_createPolygon_r(c, made[0], made.size() > 1 ? &made[1] : nullptr, static_cast<unsigned>(made.size() - 1));
    if (polygon) polygons.push_back(polygon);
  }
  if (polygons.empty()) return nullptr;
  if (polygons.size() == 1) return polygons[0];
  return GEOSGeom_createCollection_r(c, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size()));
}

}  // namespace

void GeofenceIndex::Set(std::vector<MapFence> fences, bool geodesic, std::vector<std::string>& problems) {
  GEOSContextHandle_t c = geos_->context;
  for (Entry& e : fences_) {
    // The prepared form refers to the geometry, so it goes first.
    if (e.prepared) GEOSPreparedGeom_destroy_r(c, e.prepared);
    if (e.geometry) GEOSGeom_destroy_r(c, e.geometry);
  }
  fences_.clear();
  cells_.clear();
  columns_ = rows_ = 0;
  geodesic_ = geodesic;
  constexpr double inf = std::numeric_limits<double>::infinity();
  all_ = {inf, inf, -inf, -inf};
  for (MapFence& fence : fences) {
    Entry e;
    e.box = {inf, inf, -inf, -inf};
    auto widen = [&](const FenceRing& ring) {
      for (const FencePoint& p : ring) {
        e.box.minX = std::min(e.box.minX, p.x), e.box.maxX = std::max(e.box.maxX, p.x);
        e.box.minY = std::min(e.box.minY, p.y), e.box.maxY = std::max(e.box.maxY, p.y);
      }
    };
    if (fence.circle) {
      // Written as a negation so that a NaN radius is refused too. Such a circle is left out
      // without a line in `problems`.
      if (!(fence.radius > 0) || !std::isfinite(fence.centre.x) || !std::isfinite(fence.centre.y)) continue;
      FenceRing outline = CircleRing(fence.centre, fence.radius, geodesic);
      widen(outline);
      // The drawn outline runs between its points: a margin keeps the
      // true circle inside the box.
      const double marginX = (e.box.maxX - e.box.minX) * 0.01, marginY = (e.box.maxY - e.box.minY) * 0.01;
      e.box = {e.box.minX - marginX, e.box.minY - marginY, e.box.maxX + marginX, e.box.maxY + marginY};
    } else {
      for (const auto& rings : fence.parts)
        for (const FenceRing& ring : rings) widen(ring);
      e.geometry = MakePolygons(c, fence.parts);
      // GEOSisValid_r gives 2 on an exception, so anything but 1 counts as invalid.
      if (!e.geometry || GEOSisValid_r(c, e.geometry) != 1) {
        std::string why = "it has no area";
        if (e.geometry) {
          char* reason = GEOSisValidReason_r(c, e.geometry);
          if (reason) why = reason;
          GEOSFree_r(c, reason);
          GEOSGeom_destroy_r(c, e.geometry);
        }
        problems.push_back("The geofence " + fence.name + " is not a valid polygon (" + why + ") and is not checked");
        continue;
      }
      e.prepared = GEOSPrepare_r(c, e.geometry);
    }
    // A box that no point has widened still holds inf and -inf, which add up to NaN. An infinite
    // box let in here would stretch the grid cells without bound.
    if (!std::isfinite(e.box.minX + e.box.maxX + e.box.minY + e.box.maxY)) continue;
    all_ = {std::min(all_.minX, e.box.minX), std::min(all_.minY, e.box.minY), std::max(all_.maxX, e.box.maxX),
            std::max(all_.maxY, e.box.maxY)};
    e.fence = std::move(fence);
    fences_.push_back(std::move(e));
  }
  if (fences_.empty()) return;
  // About four cells a fence each way, up to 256 × 256.
  const int side = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(fences_.size())) * 4)), 1, 256);
  // Ten fences give ceil(3.16 * 4) = 13 cells each way; the cap is reached at 4096 fences.
  columns_ = rows_ = side;
  cellWidth_ = std::max((all_.maxX - all_.minX) / columns_, 1e-12);
  cellHeight_ = std::max((all_.maxY - all_.minY) / rows_, 1e-12);
  cells_.assign(static_cast<std::size_t>(columns_ * rows_), {});
  // The far edge would land one past the end: with 4 columns of width 25 from 0, x = 100 gives 4,
  // which the clamp brings back to 3.
  auto column = [&](double x) { return std::clamp(static_cast<int>((x - all_.minX) / cellWidth_), 0, columns_ - 1); };
  auto row = [&](double y) { return std::clamp(static_cast<int>((y - all_.minY) / cellHeight_), 0, rows_ - 1); };
  // Going up by number keeps each cell's list in fence order, which Containing passes on
  // unchanged.
  for (std::size_t i = 0; i < fences_.size(); ++i) {
    const Box& b = fences_[i].box;
    for (int r = row(b.minY); r <= row(b.maxY); ++r)
      for (int col = column(b.minX); col <= column(b.maxX); ++col)
        cells_[static_cast<std::size_t>(r * columns_ + col)].push_back(static_cast<std::uint32_t>(i));
  }
}

const MapFence& GeofenceIndex::Fence(std::size_t i) const { return fences_[i].fence; }

bool GeofenceIndex::Holds(const Entry& e, double x, double y) const {
  if (!e.box.Holds(x, y)) return false;
  const MapFence& f = e.fence;
  if (f.circle) {
    if (geodesic_) return GeodesicMetres({f.centre.x, f.centre.y}, {x, y}) <= f.radius;
    const double dx = x - f.centre.x, dy = y - f.centre.y;
    return dx * dx + dy * dy <= f.radius * f.radius;
  }
  GEOSContextHandle_t c = geos_->context;
  GEOSGeometry* point = GEOSGeom_createPointFromXY_r(c, x, y);
  // A point exactly on a polygon's boundary is not contained, whereas a circle above includes its
  // edge.
  const bool inside = point && GEOSPreparedContains_r(c, e.prepared, point) == 1;
  GEOSGeom_destroy_r(c, point);
  return inside;
}

void GeofenceIndex::Containing(double x, double y, std::vector<std::uint32_t>& out) const {
  out.clear();
  // This test also stops NaN and far-off coordinates before the conversion to int, which is
  // undefined for them.
  if (cells_.empty() || !all_.Holds(x, y)) return;
  // Cell numbers must be worked out as in Set, or a point would be looked up among the wrong
  // fences.
  const int col = std::clamp(static_cast<int>((x - all_.minX) / cellWidth_), 0, columns_ - 1);
  const int r = std::clamp(static_cast<int>((y - all_.minY) / cellHeight_), 0, rows_ - 1);
  for (const std::uint32_t i : cells_[static_cast<std::size_t>(r * columns_ + col)])
    if (Holds(fences_[i], x, y)) out.push_back(i);
}

std::vector<FenceShape> GeofenceIndex::Shapes() const {
  std::vector<FenceShape> shapes;
  for (const Entry& e : fences_) {
    FenceShape s;
    s.name = e.fence.name;
    if (e.fence.circle) {
      s.rings.push_back(CircleRing(e.fence.centre, e.fence.radius, geodesic_));
      s.label = e.fence.centre;
    } else {
      for (const auto& rings : e.fence.parts) s.rings.insert(s.rings.end(), rings.begin(), rings.end());
      // The middle of the box is the fallback; for a U-shaped fence it can lie outside the
      // outline.
      s.label = {(e.box.minX + e.box.maxX) / 2, (e.box.minY + e.box.maxY) / 2};
      // A label point inside the polygon where GEOS finds one.
      if (GEOSGeometry* inside = GEOSPointOnSurface_r(geos_->context, e.geometry)) {
        double px = 0, py = 0;
        if (GEOSGeomGetX_r(geos_->context, inside, &px) == 1 && GEOSGeomGetY_r(geos_->context, inside, &py) == 1)
          s.label = {px, py};
        GEOSGeom_destroy_r(geos_->context, inside);
      }
    }
    shapes.push_back(std::move(s));
  }
  return shapes;
}

}  // namespace orvanta
