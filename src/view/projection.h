// World to screen and back for the map on show, chosen once per map: a
// drawing's view or a raster's. Every place that turns a world point into a
// pixel of the map picture, or a pixel into a world point, asks this. No
// map, or a view that cannot place the point, answers "no point".
#pragma once

#include <cstdint>
#include <optional>

#include "base/canvas.h"
#include "view/view_transform.h"

namespace orvanta {

enum class MapKind : std::int32_t { None = 0, Vector = 1, Raster = 2 };

// A point of the map picture, not rounded to a pixel.
struct ScreenPointF {
  double x = 0, y = 0;
};

struct WorldPoint {
  double x = 0, y = 0;
};

class Projection {
 public:
  Projection() = default;
  // Follows `view` as it zooms and pans.
  Projection(MapKind kind, const ViewTransform& view) : kind_(kind), view_(&view) {}

  MapKind kind() const { return kind_; }

  // The pixel a world point falls on.
  std::optional<ScreenPoint> ToScreen(double wx, double wy) const {
    ScreenPoint p;
    switch (kind_) {
      case MapKind::Vector:
        if (view_->VectorToScreen(wx, wy, p.x, p.y)) return p;
        return std::nullopt;
      case MapKind::Raster:
        if (view_->RasterToScreen(wx, wy, p.x, p.y)) return p;
        return std::nullopt;
      case MapKind::None: break;
    }
    return std::nullopt;
  }
  // Where a world point lies on the map picture, not rounded to a pixel.
  std::optional<ScreenPointF> ToScreenExact(double wx, double wy) const {
    ScreenPointF p;
    if (kind_ == MapKind::None || !view_->WorldToScreenExact(kind_ == MapKind::Raster, wx, wy, p.x, p.y))
      return std::nullopt;
    return p;
  }
  // The world point under a point of the map picture.
  std::optional<WorldPoint> ToWorld(double sx, double sy) const {
    WorldPoint w;
    switch (kind_) {
      case MapKind::Vector:
        if (view_->ScreenToVector(sx, sy, w.x, w.y)) return w;
        return std::nullopt;
      case MapKind::Raster: view_->ScreenToRaster(sx, sy, w.x, w.y); return w;
      case MapKind::None: break;
    }
    return std::nullopt;
  }
  // Screen pixels per world unit along x, at the view on show (0 without a map).
  double PixelsPerUnit() const;

 private:
  MapKind kind_ = MapKind::None;
  const ViewTransform* view_ = nullptr;
};

}  // namespace orvanta
