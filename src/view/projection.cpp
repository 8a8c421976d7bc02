/*
 * Works out the current view's horizontal scale: ScaleX for a drawing, the view's width over its
 * world span for a raster.
 */
#include "view/projection.h"

#include <cmath>

namespace orvanta {

double Projection::PixelsPerUnit() const {
  const TViewState& v = view_ ? view_->ViewCurrent : TViewState{};
  double ppu = 0;
  if (kind_ == MapKind::Vector) ppu = v.ScaleX;
  if (kind_ == MapKind::Raster && v.XMax != v.XMin) ppu = view_->width() / (v.XMax - v.XMin);
  return std::isfinite(ppu) ? std::abs(ppu) : 0;
}

}  // namespace orvanta
