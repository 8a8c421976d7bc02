/*
 * Keeps the view of the map on show and converts points between world, screen and source image. In
 * a vector view ScaleX and ScaleY are pixels per world unit; in a raster view they are world units
 * per pixel, so the two families of formulas multiply and divide the other way round. Fitting
 * fills ViewHome, zooming and panning work on ViewCurrent, and ViewPrevious holds the view
 * RestoreLastView returns to. A raster also has working_, the part of the source being shown and
 * the size it is stretched to, placed on screen by RasterLeft and RasterTop. SetRasterView derives
 * the world window from these, so they must be set before it runs.
 */
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/number_format.h"

namespace orvanta {
namespace {

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

std::int32_t rnd(double v) { return roundToInt(v); }

std::string scaleCaptionFor(double left, double right) {
  return formatGeneral(left) + " : " + formatGeneral(right);
}

}  // namespace

ViewTransform::ViewTransform(std::int32_t width, std::int32_t height, std::int32_t toolbarHeight) {
  setSize(width, height, toolbarHeight);
  // Until a raster is placed, its right and bottom edges are those of the control.
  RasterBottom = height;
  RasterRight = width;
}

// Only stores the sizes. The edges of the views stay as they were until a fit or
// ResizeKeepingCentre works them out again.
void ViewTransform::setSize(std::int32_t width, std::int32_t height, std::int32_t toolbarHeight) {
  W_ = width;
  H_ = height;
  toolbar_ = toolbarHeight;
}

// ---------------------------------------------------------------- transforms

bool ViewTransform::VectorToScreen(double wx, double wy, double wz, const BlockMatrix& m, std::int32_t& sx,
                                   std::int32_t& sy) {
  // The point is a row vector: the fourth matrix row is the shift, and the transformed z is not
  // needed on screen.
  const double x = wx * m[0][0] + wy * m[1][0] + wz * m[2][0] + m[3][0];
  const double y = wx * m[0][1] + wy * m[1][1] + wz * m[2][1] + m[3][1];
  if (!finite(x, y) || !VectorToScreen(x, y, sx, sy)) {
    // A point that cannot be placed has a side effect: the current vector view is given up for the
    // previous one.
    RestoreLastView();
    return false;
  }
  return true;
}

bool ViewTransform::ScreenToVector(double sx, double sy, double& wx, double& wy) const {
  const TViewState& v = ViewCurrent;
  // Leaves wx and wy untouched on failure; CenterOn relies on this.
  if (v.ScaleX == 0 || v.ScaleY == 0) return false;
  // With ScaleX 2 and XMin 100, screen x 50 is world x 125. Screen y grows downwards, so wy is
  // counted down from YMax.
  wx = sx / v.ScaleX + v.XMin;
  wy = v.YMax - sy / v.ScaleY;
  return true;
}

void ViewTransform::ScreenToRaster(double sx, double sy, double& wx, double& wy) const {
  const TViewState& v = ViewCurrent;
  // Multiplies, since a raster's scale is world units per pixel. The y distance is taken from the
  // bottom of the map area, where YMin lies.
  wx = sx * v.ScaleX + v.XMin;
  wy = (mapHeight() - sy) * v.ScaleY + v.YMin;
}

bool ViewTransform::RasterToScreen(double wx, double wy, std::int32_t& sx, std::int32_t& sy) const {
  const TViewState& v = ViewCurrent;
  // An empty view window leaves the output as far as it was written.
  const double x = (wx - v.XMin) * W_ / (v.XMax - v.XMin);
  // An empty span has already been divided by above; floating point yields infinity or NaN there,
  // and this test turns it into a failure.
  if (v.XMax == v.XMin || !std::isfinite(x)) return false;
  sx = rnd(x);
  const double y = (wy - v.YMin) * mapHeight() / (v.YMax - v.YMin);
  if (v.YMax == v.YMin || !std::isfinite(y)) return false;
  // Rounds the distance from the bottom edge and then flips it.
  sy = mapHeight() - rnd(y);
  return true;
}

// The raster branch is RasterToScreen without the rounding. An empty raster window fails before
// anything is written, but a non-finite result is already in sx or sy when false is returned.
bool ViewTransform::WorldToScreenExact(bool raster, double wx, double wy, double& sx, double& sy) const {
  const TViewState& v = ViewCurrent;
  if (raster) {
    if (v.XMax == v.XMin || v.YMax == v.YMin) return false;
    sx = (wx - v.XMin) * W_ / (v.XMax - v.XMin);
    sy = mapHeight() - (wy - v.YMin) * mapHeight() / (v.YMax - v.YMin);
  } else {
    sx = (wx - v.XMin) * v.ScaleX;
    sy = (v.YMax - wy) * v.ScaleY;
  }
  return std::isfinite(sx) && std::isfinite(sy);
}

bool ViewTransform::ScreenToPixel(double sx, double sy, std::int32_t& px, std::int32_t& py) const {
  // Written as !(x > 0) so that NaN is refused along with zero and negative zooms.
  if (!(RasterZoom > 0) || !std::isfinite(RasterZoom)) return false;
  // With RasterLeft 100 and zoom 0.5, screen x 150 is 100 source pixels from the picture's left
  // edge; PixelLeft adds where a cut-out begins in the source.
  px = rnd((sx - RasterLeft) / RasterZoom) + ViewCurrent.PixelLeft;
  py = rnd((sy - RasterTop) / RasterZoom) + ViewCurrent.PixelTop;
  return true;
}

// --------------------------------------------------------------- vector view

void ViewTransform::FitVectorView(double marginX, double marginY, double xMin, double xMax, double yMin,
                                  double yMax, bool drawingLoaded) {
  // m is the shorter side left after the margins, and the extent is fitted into a square of that
  // side. An 800 x 600 control with margins of 10 gives 580; an extent of 290 x 100 then gets
  // scales 2 and 5.8, and the smaller one, 2, shows all of it.
  const double m = (H_ - 2 * marginY > W_ - 2 * marginX) ? W_ - 2 * marginX : H_ - 2 * marginY;
  const double sx = (xMax == xMin) ? 1.0 : m / (xMax - xMin);
  const double sy = (yMax == yMin) ? 1.0 : m / (yMax - yMin);
  const double scale = std::min(sx, sy);
  TViewState& v = ViewHome;
  v.ScaleX = v.ScaleY = scale;
  v.CenterX = (xMin + xMax) / 2;
  v.CenterY = (yMin + yMax) / 2;
  // The window spans the whole control and not just the extent: 800 pixels at scale 2 are 400
  // units, half on each side of the centre.
  v.XMin = v.CenterX - (W_ / 2.0) / scale;
  v.XMax = v.CenterX + (W_ / 2.0) / scale;
  v.YMin = v.CenterY - (H_ / 2.0) / scale;
  v.YMax = v.CenterY + (H_ / 2.0) / scale;
  ViewCurrent = ViewHome;
  // ZoomBy, CenterOn, PanVector and RestoreLastView do nothing until this is set.
  if (drawingLoaded) VectorViewValid = true;
}

void ViewTransform::FitDrawing(const Extent3& extMin, const Extent3& extMax) {
  // Kept because ResizeKeepingCentre fits the same extent again.
  ExtMin = extMin;
  ExtMax = extMax;
  // n = (toolbar top + toolbar height) / toolbar height, once laid out H / 34.
  const std::int64_t n = toolbar_ > 0 ? std::max<std::int64_t>(1, roundHalfEven(double(H_) / toolbar_)) : 1;
  // Extends the drawing downwards by the toolbar's share of the control: a height of 680 and a
  // toolbar of 20 give n = 34, so a drawing from y 0 to 340 is fitted as if it began at -10.
  const double lowered = extMin.y - (extMax.y - extMin.y) / static_cast<double>(n);
  FitVectorView(10, 10, extMin.x, extMax.x, lowered, extMax.y, true);
}

// Divides the scale by f, so 0.5 zooms in to twice the size and 2 zooms out to half. The centre
// stays, and the result is kept between the two limits relative to the home scale. ZoomBy(1.0)
// leaves a home view as it is and only refreshes the caption.
void ViewTransform::ZoomBy(double f) {
  if (!VectorViewValid) return;
  ViewBusy = true;
  TViewState& v = ViewCurrent;
  const double home = ViewHome.ScaleX;
  // How many times smaller than home the view would be after the zoom; above 1 means zoomed out.
  auto ratio = [&] { return home / (v.ScaleX / f); };
  double r = ratio();
  if (f == 0 || v.ScaleX == 0 || !std::isfinite(r)) {
    // An unusable factor or scale falls back to the home scale.
    f = 1.0;
    v.ScaleX = ViewHome.ScaleX;
    v.ScaleY = ViewHome.ScaleY;
    r = ratio();
  }
  // A home view without a usable scale cannot be zoomed from.
  if (!(home > 0) || !std::isfinite(r) || !(r > 0)) return;
  // Past a limit, f is replaced by the factor that lands exactly on it: with home scale 2 and a
  // zoom-out limit of 10, ScaleX / f comes to 0.2.
  if (r > ZoomOutLimit) {
    f = ZoomOutLimit * v.ScaleX / home;
  } else if (1 / r > ZoomInLimit) {
    f = v.ScaleX / (ZoomInLimit * home);
  }
  // Comes after the returns above, so a refused zoom does not replace the last view.
  ViewPrevious = ViewCurrent;
  v.CenterX = (v.XMin + v.XMax) / 2;
  v.CenterY = (v.YMin + v.YMax) / 2;
  // The window's size in pixels, which a zoom does not change: 400 units at scale 2 are 800
  // pixels, and at scale 4 the same 800 pixels show 200 units.
  const double w = (v.XMax - v.XMin) * v.ScaleX;
  const double h = (v.YMax - v.YMin) * v.ScaleY;
  v.ScaleX = v.ScaleX / f;
  v.ScaleY = v.ScaleY / f;
  v.XMax = v.CenterX + w / v.ScaleX / 2;
  v.XMin = v.CenterX - w / v.ScaleX / 2;
  v.YMax = v.CenterY + h / v.ScaleY / 2;
  v.YMin = v.CenterY - h / v.ScaleY / 2;
  const double zoom = v.ScaleX / home;
  // Half the home scale reads "1 : 2" and twice reads "2 : 1". The margin below 1 keeps rounding
  // noise at the home scale from being taken for a zoom out.
  if (zoom < 0.999) {
    ShowScale(1.0, home / v.ScaleX);
  } else {
    ShowScale(zoom, 1.0);
  }
}

void ViewTransform::CenterOn(double sx, double sy) {
  if (!VectorViewValid) return;
  TViewState& v = ViewCurrent;
  // Starts from the present centre, so the view stays in place if ScreenToVector fails.
  double wx = (v.XMin + v.XMax) / 2;
  double wy = (v.YMin + v.YMax) / 2;
  ScreenToVector(sx, sy, wx, wy);
  ViewPrevious = ViewCurrent;
  // Half spans are taken before the edges move; the scale and caption do not change.
  const double hw = (v.XMax - v.XMin) / 2;
  const double hh = (v.YMax - v.YMin) / 2;
  v.CenterX = wx;
  v.CenterY = wy;
  v.XMin = wx - hw;
  v.XMax = wx + hw;
  v.YMin = wy - hh;
  v.YMax = wy + hh;
}

// f is relative to the home view, not to the view on show. The point is turned into a pixel and
// back by CenterOn under the same home view, so the order matters, and f is applied only once the
// point is in the centre.
void ViewTransform::ZoomAt(double wx, double wy, double f) {
  ViewPrevious = ViewCurrent;
  ViewCurrent = ViewHome;
  ZoomBy(1.0);
  std::int32_t sx = 0, sy = 0;
  VectorToScreen(wx, wy, sx, sy);
  CenterOn(sx, sy);
  ZoomBy(f);
}

void ViewTransform::ZoomToWindow(double xLeft, double xRight, double yBottom, double yTop) {
  ViewPrevious = ViewCurrent;
  // Works on a copy; ViewCurrent changes only when the loop has settled on a window.
  TViewState v = ViewCurrent;
  const double home = ViewHome.ScaleX;
  // The window is fitted to the control's shorter side, so its longer side decides the scale.
  const double m = (H_ > W_) ? W_ : H_;
  double ratio = 0, left = 1.0, right = 1.0;
  do {
    if (ratio > ZoomInLimit) {
      // The window grows by 0.01 at its right and top edges per pass. A tiny
      // window on a large drawing would need millions of passes, so jump
      // ahead to just short of the size the limit allows and let the last
      // few passes run one by one.
      double passes = 1;
      // The side length at which the scale equals the limit, less the side there is now. If 5
      // units are needed, one jump stands for 498 steps and adds 4.98.
      const double needed = m / (ZoomInLimit * home) - std::max(xRight - xLeft, yTop - yBottom);
      if (std::isfinite(needed) && needed / 0.01 > 3) passes = std::floor(needed / 0.01) - 2;
      xRight += 0.01 * passes;
      yTop += 0.01 * passes;
    }
    const double sx = (xRight == xLeft) ? 1.0 : m / (xRight - xLeft);
    const double sy = (yTop == yBottom) ? 1.0 : m / (yTop - yBottom);
    const double scale = std::min(sx, sy);
    v.ScaleX = v.ScaleY = scale;
    v.CenterX = (xLeft + xRight) / 2;
    v.CenterY = (yBottom + yTop) / 2;
    v.XMin = v.CenterX - (W_ / 2.0) / scale;
    v.XMax = v.CenterX + (W_ / 2.0) / scale;
    v.YMin = v.CenterY - (H_ / 2.0) / scale;
    v.YMax = v.CenterY + (H_ / 2.0) / scale;
    ratio = scale / home;
    // Zoomed out, the caption becomes "1 : n" and ratio is set to 1, as there is nothing to grow
    // for.
    if (ratio < 0.999) {
      left = 1.0;
      right = home / scale;
      ratio = 1.0;
    } else {
      left = ratio;
      right = 1.0;
    }
    // Without a finite home scale no amount of growing helps.
    if (!(home > 0) || !std::isfinite(ratio)) break;
  } while (ratio > ZoomInLimit);
  ShowScale(left, right);
  ViewCurrent = v;
}

void ViewTransform::RestoreLastView() {
  if (!VectorViewValid) return;
  ViewBusy = true;
  // A copy and not a swap: calling this twice in a row gives the same view.
  ViewCurrent = ViewPrevious;
  ScaleLeft = SavedScaleLeft;
  ScaleRight = SavedScaleRight;
  scaleCaption_ = ScaleText;
}

void ViewTransform::FitAllVector() {
  // ZoomBy stores the home view in ViewPrevious, so the view left behind is kept here and put back
  // afterwards.
  const TViewState kept = ViewCurrent;
  ViewCurrent = ViewHome;
  ZoomBy(1.0);
  ViewPrevious = kept;
}

// ------------------------------------------------------------ free movement

void ViewTransform::PanVector(double dx, double dy) {
  TViewState& v = ViewCurrent;
  // Pans do not save the last view; RememberView does that, and has to be called before the
  // movement starts.
  if (!VectorViewValid || !(v.ScaleX > 0) || !(v.ScaleY > 0)) return;
  const double mx = dx / v.ScaleX, my = dy / v.ScaleY;
  if (!std::isfinite(mx) || !std::isfinite(my)) return;
  // The window moves against the drag: 50 pixels to the right at scale 2 take 25 units off the x
  // edges. Screen y runs downwards, hence the plus signs for y.
  v.XMin -= mx;
  v.XMax -= mx;
  v.CenterX -= mx;
  v.YMin += my;
  v.YMax += my;
  v.CenterY += my;
}

void ViewTransform::PanRaster(double dx, double dy) {
  if (!RasterOnShow() || !(RasterZoom > 0)) return;
  WorkingPicture& p = working_;
  // After a window zoom working_ covers only part of the source. A pan changes it to the whole
  // image at the same zoom, so that parts outside the cut-out can come into view.
  const double srcW = p.sourceRight - p.sourceLeft, srcH = p.sourceBottom - p.sourceTop;
  if (!(srcW > 0) || !(srcH > 0)) return;
  const double kx = p.width / srcW, ky = p.height / srcH;  // screen pixels per source pixel
  const double wholeW = sourceW_ * kx, wholeH = sourceH_ * ky;
  // The sizes must fit a 32-bit integer after rounding; NaN fails this test too.
  if (!(wholeW < 1e9) || !(wholeH < 1e9)) return;
  // The whole image at the zoom on show, placed where the cut-out showed it.
  const double left = RasterLeft - p.sourceLeft * kx + dx;
  // Worked for the left edge: a cut-out starting at source pixel 200, shown at 2 screen pixels per
  // source pixel from screen x 0 and dragged by 10, puts the image's edge at 0 - 400 + 10 = -390.
  const double top = RasterTop - p.sourceTop * ky + dy;
  p = WorkingPicture{0, 0, double(sourceW_), double(sourceH_), rnd(wholeW), rnd(wholeH)};
  WorkingWidth = p.width;
  WorkingHeight = p.height;
  RasterLeft = rnd(left);
  RasterTop = rnd(top);
  RasterRight = RasterLeft + p.width;
  RasterBottom = RasterTop + p.height;
  TViewState& v = ViewCurrent;
  // RasterLeft and RasterTop now mark the image's own corner, so the offset ScreenToPixel adds
  // must be zero.
  v.PixelLeft = v.PixelTop = 0;
  v.PixelRight = sourceW_;
  v.PixelBottom = sourceH_;
  v.XMin -= dx * v.ScaleX;
  // Derived from the present width and not shifted by dx, which also makes it right after
  // ResizeKeepingCentre has changed W_.
  v.XMax = v.XMin + W_ * v.ScaleX;
  v.YMax += dy * v.ScaleY;
  v.YMin = v.YMax - mapHeight() * v.ScaleY;
  v.CenterX = (v.XMin + v.XMax) / 2;
  v.CenterY = (v.YMin + v.YMax) / 2;
}

// Saves the view together with its caption, the pair that RestoreLastView brings back.
void ViewTransform::RememberView() {
  ViewPrevious = ViewCurrent;
  SavedScaleLeft = ScaleLeft;
  SavedScaleRight = ScaleRight;
  ScaleText = scaleCaption_;
}

void ViewTransform::ResizeKeepingCentre(std::int32_t width, std::int32_t height) {
  // Read before setSize replaces them.
  const std::int32_t oldW = W_, oldHm = mapHeight();
  if (width == oldW && height == H_) return;
  setSize(width, height, toolbar_);
  if (RasterOnShow()) {
    // Half the growth on each side: from 800 to 1000 pixels wide, the picture moves 100 to the
    // right and its centre stays in the middle.
    PanRaster((width - oldW) / 2.0, (mapHeight() - oldHm) / 2.0);
    return;
  }
  if (!VectorViewValid) return;
  // Keeps the scale and the centre and spreads the edges to the new size; a view without a
  // positive scale is left alone.
  auto recentre = [this](TViewState& v) {
    if (!(v.ScaleX > 0) || !(v.ScaleY > 0)) return;
    const double cx = (v.XMin + v.XMax) / 2, cy = (v.YMin + v.YMax) / 2;
    v.XMin = cx - W_ / 2.0 / v.ScaleX;
    v.XMax = cx + W_ / 2.0 / v.ScaleX;
    v.YMin = cy - H_ / 2.0 / v.ScaleY;
    v.YMax = cy + H_ / 2.0 / v.ScaleY;
  };
  // FitDrawing also overwrites ViewCurrent, so the views on show and before are set aside and then
  // widened or narrowed about their centres.
  const TViewState current = ViewCurrent, previous = ViewPrevious;
  FitDrawing(ExtMin, ExtMax);  // "Fit all" fits the new size
  ViewCurrent = current;
  ViewPrevious = previous;
  recentre(ViewCurrent);
  recentre(ViewPrevious);
  // The caption compares with the new fitted view; "Last view" keeps its own.
  const double zoom = ViewCurrent.ScaleX / ViewHome.ScaleX;
  // Written directly, since ShowScale would replace the saved caption as well.
  if (std::isfinite(zoom) && zoom > 0) {
    ScaleLeft = static_cast<float>(zoom < 0.999 ? 1.0 : zoom);
    ScaleRight = static_cast<float>(zoom < 0.999 ? 1.0 / zoom : 1.0);
    scaleCaption_ = scaleCaptionFor(ScaleLeft, ScaleRight);
  }
}

// --------------------------------------------------------------- raster view

void ViewTransform::setSourceSize(std::int32_t width, std::int32_t height) {
  sourceW_ = std::max(0, width);
  sourceH_ = std::max(0, height);
}

// Only stores the world edges of the whole image; they take effect at the next fit, step zoom or
// RasterShowAt.
void ViewTransform::setRasterExtent(double xMin, double yMin, double xMax, double yMax) {
  RasterXMin = xMin;
  RasterYMin = yMin;
  RasterXMax = xMax;
  RasterYMax = yMax;
}

void ViewTransform::setWorkingFromSource(double f) {
  working_.sourceLeft = 0;
  working_.sourceTop = 0;
  working_.sourceRight = sourceW_;
  working_.sourceBottom = sourceH_;
  // Each side is rounded on its own: 1000 x 600 at 0.5 becomes 500 x 300.
  working_.width = rnd(f * sourceW_);
  working_.height = rnd(f * sourceH_);
}

void ViewTransform::ResetWorking() {
  WorkingHeight = WorkingWidth = 0;
  RasterZoom = 1.0;
  ExtMin = ExtMax = Extent3{};
  setWorkingFromSource(1.0);
  // These two keep the unscaled size: ScaleWorking does not touch them, so FitRaster can pass them
  // on as the right and bottom source pixels.
  WorkingHeight = working_.height;
  WorkingWidth = working_.width;
}

// The working picture is always the whole source stretched by f; it is
// described, never built, so a large factor costs nothing.
bool ViewTransform::ScaleWorking(double f) {
  if (!(f > 0) || !std::isfinite(f)) return false;
  setWorkingFromSource(f);
  return true;
}

// Picks the zoom at which the whole image fits the map area, without enlarging it. It sets the
// picture's place but not the world window; SetRasterView has to follow, and centres the picture
// in both directions.
void ViewTransform::PlaceRaster() {
  ResetWorking();
  const std::int32_t hs = working_.height, ws = working_.width;
  RasterStep = rnd((ws < hs ? hs : ws) / 20.0);
  if (!RasterOnShow()) return;
  const std::int32_t hm = mapHeight();
  if (hm >= hs && W_ >= ws) {
    RasterZoom = 1.0;
    RasterTop = rnd((hm - hs) / 2.0);
    RasterLeft = rnd((W_ - ws) / 2.0);
  } else if (hm < hs && W_ < ws) {
    // The tighter side decides: 2000 x 1000 in an area of 800 x 600 gives min(0.6, 0.4) = 0.4, a
    // picture of 800 x 400.
    RasterZoom = std::min(double(hm) / hs, double(W_) / ws);
    ScaleWorking(RasterZoom);
    RasterTop = 0;
    RasterLeft = rnd((W_ - working_.width) / 2.0);
  } else {
    bool fittedHeight = false;
    // Here the image exceeds or equals the area on one side only. An image of 1000 x 300 in 800 x
    // 600 skips this step and is fitted by width below: zoom 0.8, 800 x 240, top at 180.
    if (hs >= hm) {
      RasterZoom = double(hm) / hs;
      ScaleWorking(RasterZoom);
      RasterTop = 0;
      RasterLeft = rnd((W_ - working_.width) / 2.0);
      fittedHeight = true;
    }
    // Fit the width only when the picture is still too wide: an image exactly
    // as wide as the map area and taller than it is already fitted above.
    if (ws >= W_ && (!fittedHeight || working_.width > W_)) {
      RasterZoom = double(W_) / ws;
      ScaleWorking(RasterZoom);
      RasterTop = rnd((hm - working_.height) / 2.0);
      RasterLeft = 0;
    }
  }
  RasterBottom = RasterTop + working_.height;
  RasterRight = RasterLeft + working_.width;
}

void ViewTransform::FitRaster() {
  PlaceRaster();
  if (RasterOnShow())
    SetRasterView(0, 0, 4, WorkingWidth, WorkingHeight, RasterXMin, RasterXMax, RasterYMin, RasterYMax);
}

// Centres the working picture and derives the world window of the whole map area from the world
// edges of the picture. working_ and RasterZoom must already be set. The result becomes both the
// home and the current view, and the view before goes to ViewPrevious.
void ViewTransform::SetRasterView(std::int32_t pixelLeft, std::int32_t pixelTop, std::int32_t kind,
                                  std::int32_t pixelRight, std::int32_t pixelBottom, double worldLeft,
                                  double worldRight, double worldBottom, double worldTop) {
  ViewPrevious = ViewCurrent;
  const std::int32_t hm = mapHeight();
  RasterTop = rnd((hm - working_.height) / 2.0);
  RasterLeft = rnd((W_ - working_.width) / 2.0);
  RasterBottom = working_.height + RasterTop;
  RasterRight = working_.width + RasterLeft;
  TViewState& v = ViewHome;
  v.ScaleX = RasterRight != RasterLeft ? (worldRight - worldLeft) / (RasterRight - RasterLeft) : 0;
  v.ScaleY = RasterBottom != RasterTop ? (worldTop - worldBottom) / (RasterBottom - RasterTop) : 0;
  // The window includes the empty margins: a picture 400 wide showing x 0 to 1600 in an area 800
  // wide lies at 200 to 600, has scale 4 and gives a window from -800 to 2400.
  v.XMin = worldLeft - RasterLeft * v.ScaleX;
  v.XMax = worldRight + (W_ - RasterRight) * v.ScaleX;
  v.YMin = worldBottom - (hm - RasterBottom) * v.ScaleY;
  v.YMax = worldTop + RasterTop * v.ScaleY;
  v.CenterX = (worldLeft + worldRight) / 2;
  v.CenterY = (worldBottom + worldTop) / 2;
  v.RasterZoomAt = RasterZoom;
  v.PixelLeft = pixelLeft;
  v.PixelTop = pixelTop;
  v.PixelRight = pixelRight;
  v.PixelBottom = pixelBottom;
  v.RasterViewKind = kind;
  ViewCurrent = ViewHome;
  if (RasterZoom > 1) {
    ShowScale(RasterZoom, 1.0);
  } else {
    ShowScale(1.0, RasterZoom);
  }
}

void ViewTransform::RasterStepZoom(std::int32_t kind, double delta) {
  if (!RasterOnShow() || delta == 0) return;
  // A positive delta makes the picture smaller: zoom 1 with delta 0.25 gives 0.75. The result
  // stays between 0.1 and 10.
  double z = RasterZoom - delta;
  if (z <= 0.1) {
    z = 0.1;
  } else if (z >= 10) {
    z = 10;
  }
  // Scales from the source each time, so rounding does not build up over many steps.
  setWorkingFromSource(1.0);
  WorkingHeight = working_.height;
  WorkingWidth = working_.width;
  ScaleWorking(z);
  RasterZoom = z;
  SetRasterView(0, 0, kind, working_.width, working_.height, RasterXMin, RasterXMax, RasterYMin, RasterYMax);
  // Must follow SetRasterView, which has just overwritten ViewPrevious.
  ViewPrevious.RasterStepDelta = delta;
}

void ViewTransform::RasterZoomWindow(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                     ZoomButton button) {
  // The corners may come in any order, as from a drag up or to the left.
  if (x1 >= x2) std::swap(x1, x2);
  if (y1 >= y2) std::swap(y1, y2);
  const std::int32_t w = x2 - x1, h = y2 - y1;
  const std::int32_t hm = mapHeight();
  if (W_ <= 0 || hm <= 0) return;
  // Give the window the map area's shape.
  if (w < h) {
    // The longer side is kept and the other follows the area's shape. In 800 x 600, a window of
    // 100 x 300 becomes 400 x 300 and one of 200 x 50 becomes 200 x 150.
    x2 = x1 + rnd(double(h) * W_ / hm);
  } else {
    y2 = y1 + rnd(double(hm) * w / W_);
  }
  std::int32_t px1 = 0, py1 = 0, px2 = 0, py2 = 0;
  if (!ScreenToPixel(x1, y1, px1, py1) || !ScreenToPixel(x2, y2, px2, py2)) return;
  // Source pixels along the side that was kept; 200 of them across an 800-pixel area mean zoom 4.
  const double span = (w < h) ? py2 - py1 : px2 - px1;
  const double zoom = ((w < h) ? hm : W_) / span;
  // Zooming out is let through here, as the upper limit does not concern it.
  if (button != ZoomButton::ZoomOut && (!(span > 0) || zoom > RasterZoomLimit)) return;

  if (px1 <= 0 || py1 <= 0) {
    // The window starts outside the image: step zoom from the fitted picture.
    const double z0 = RasterZoom;
    // PlaceRaster resets RasterZoom, which is why z0 is read first. Both buttons move it one step
    // from z0 and RasterStepZoom moves it one more, so the zoom changes by two steps in all.
    PlaceRaster();
    if (button == ZoomButton::ZoomOut) {
      RasterZoom = z0 - ZoomStep;
      RasterStepZoom(2, ZoomStep);
    } else if (button == ZoomButton::ZoomIn) {
      RasterZoom = z0 + ZoomStep;
      RasterStepZoom(1, -ZoomStep);
    }
    return;
  }
  if (!(span > 0)) return;

  // The world corners are read while the old view is still current; ShowSourceWindow replaces it.
  double wxl = 0, wyt = 0, wxr = 0, wyb = 0;
  ScreenToRaster(x1, y1, wxl, wyt);
  ScreenToRaster(x2, y2, wxr, wyb);
  ShowSourceWindow(px1, py1, px2, py2, zoom, wxl, wxr, wyb, wyt);
}

// Stretches one source rectangle over the whole map area, leaving no margins. The rectangle must
// have the area's shape, or the picture is distorted, and the world edges must belong to that same
// rectangle.
void ViewTransform::ShowSourceWindow(double px1, double py1, double px2, double py2, double zoom, double worldLeft,
                                     double worldRight, double worldBottom, double worldTop) {
  const std::int32_t hm = mapHeight();
  working_ = WorkingPicture{px1, py1, px2, py2, W_, hm};
  WorkingHeight = hm;
  WorkingWidth = W_;
  RasterTop = 0;
  RasterLeft = 0;
  RasterBottom = hm;
  RasterRight = W_;
  // Set before SetRasterView, which uses it for the caption and stores it in the view.
  RasterZoom = zoom;
  SetRasterView(rnd(px1), rnd(py1), 5, rnd(px2), rnd(py2), worldLeft, worldRight, worldBottom, worldTop);
}

void ViewTransform::RasterClickZoom(std::int32_t sx, std::int32_t sy) {
  if (!RasterOnShow()) return;
  double wx = 0, wy = 0;
  // The world point is taken before FitRaster, because the same pixel means another place
  // afterwards.
  ScreenToRaster(sx, sy, wx, wy);
  FitRaster();
  // A raster smaller than the control is only fitted.
  if (sourceW_ < W_ || sourceH_ < H_) return;
  std::int32_t cx = 0, cy = 0;
  RasterToScreen(wx, wy, cx, cy);
  // Half the side of a square that covers W_ source pixels. A 4000-pixel image fitted to a width
  // of 800 gives 80: the 160-pixel square holds 800 source pixels, so it is shown at zoom 1.
  const double d = double(working_.width) * W_ / sourceW_ / 2;
  std::int32_t a = cx - rnd(d), b = cy - rnd(d);
  // Move the window's corner onto the image. Bounded: each step moves it
  // one screen pixel and the image starts within the map area.
  std::int32_t px = 0, py = 0;
  for (std::int32_t guard = 0; guard < 4 * (W_ + H_) + 16; ++guard) {
    // Both must be above zero and not just zero, since RasterZoomWindow treats a corner at pixel 0
    // as outside the image.
    if (!ScreenToPixel(a, b, px, py) || (px > 0 && py > 0)) break;
    ++a;
    ++b;
  }
  const std::int32_t e = 2 * rnd(d);
  RasterZoomWindow(a, b, a + e, b + e, ZoomButton::None);
}

void ViewTransform::RasterShowAt(double cx, double cy, double k) {
  // k is source pixels per screen pixel, the inverse of the zoom: an 800-pixel area at k = 2 shows
  // 1600 source pixels around cx, at zoom 0.5.
  if (!RasterOnShow() || !(k > 0) || !std::isfinite(k)) return;
  const std::int32_t hm = mapHeight();
  const double px1 = cx - W_ * k / 2, px2 = cx + W_ * k / 2;
  const double py1 = cy - hm * k / 2, py2 = cy + hm * k / 2;
  // World edges of that window, as the extent spreads over the source.
  const double ux = (RasterXMax - RasterXMin) / sourceW_, uy = (RasterYMax - RasterYMin) / sourceH_;
  // Source y runs downwards and world y upwards, so the lower edge py2 gives the bottom. The
  // window may reach past the image; visibleRaster cuts it.
  ShowSourceWindow(px1, py1, px2, py2, 1 / k, RasterXMin + px1 * ux, RasterXMin + px2 * ux, RasterYMax - py2 * uy,
                   RasterYMax - py1 * uy);
}

// The same unit as the k of RasterShowAt, so passing it back keeps the zoom.
double ViewTransform::RasterSourcePerScreen() const {
  const WorkingPicture& p = working_;
  return RasterOnShow() && p.width > 0 ? (p.sourceRight - p.sourceLeft) / p.width : 0;
}

// Unlike ScreenToPixel it goes by working_ and does not round. A point beside the image still
// succeeds and gives a position outside the source.
bool ViewTransform::ScreenToSource(double sx, double sy, double& px, double& py) const {
  const WorkingPicture& p = working_;
  if (!RasterOnShow() || p.width <= 0 || p.height <= 0) return false;
  px = p.sourceLeft + (sx - RasterLeft) * (p.sourceRight - p.sourceLeft) / p.width;
  py = p.sourceTop + (sy - RasterTop) * (p.sourceBottom - p.sourceTop) / p.height;
  return true;
}

void ViewTransform::RasterZoomInButton() {
  if (!RasterOnShow()) return;
  // A twentieth of the picture's longer side: for 800 x 600 the step is 40, and the window runs
  // from 40 to 760 across an area 800 wide.
  RasterStep = rnd(std::max(working_.width, working_.height) / 20.0);
  const std::int32_t s = RasterStep;
  RasterZoomWindow(s, s, W_ - s, mapHeight() - s, ZoomButton::ZoomIn);
}

void ViewTransform::RasterZoomOutButton() {
  if (!RasterOnShow()) return;
  RasterStep = rnd(std::max(working_.width, working_.height) / 20.0);
  const std::int32_t s = RasterStep;
  // The window reaches beyond the map area on all sides. When its corner falls outside the image,
  // RasterZoomWindow takes a step zoom instead.
  RasterZoomWindow(-s, -s, W_ + s, mapHeight() + s, ZoomButton::ZoomOut);
}

RasterBlit ViewTransform::visibleRaster() const {
  RasterBlit out;
  const WorkingPicture& p = working_;
  const double srcW = p.sourceRight - p.sourceLeft, srcH = p.sourceBottom - p.sourceTop;
  if (!RasterOnShow() || p.width <= 0 || p.height <= 0 || !(srcW > 0) || !(srcH > 0)) return out;
  const double kx = p.width / srcW, ky = p.height / srcH;  // screen pixels per source pixel
  // Screen rectangle of the picture, cut to the map area and to the image.
  double x0 = std::max<double>(RasterLeft, 0), y0 = std::max<double>(RasterTop, 0);
  double x1 = std::min<double>(RasterLeft + p.width, W_), y1 = std::min<double>(RasterTop + p.height, mapHeight());
  // Finds where the image itself begins when the window starts before it: with sourceLeft -100 and
  // kx 2 the image starts 200 pixels to the right of RasterLeft.
  x0 = std::max(x0, RasterLeft + (0 - p.sourceLeft) * kx);
  y0 = std::max(y0, RasterTop + (0 - p.sourceTop) * ky);
  x1 = std::min(x1, RasterLeft + (sourceW_ - p.sourceLeft) * kx);
  y1 = std::min(y1, RasterTop + (sourceH_ - p.sourceTop) * ky);
  if (!(x1 > x0) || !(y1 > y0)) return out;
  out.empty = false;
  out.dx = x0;
  out.dy = y0;
  out.dw = x1 - x0;
  out.dh = y1 - y0;
  // Takes the cut corner back to the source; in the same example -100 + 200 / 2 = 0, the image's
  // first column. The sizes are divided by the same factors, so cutting does not distort the
  // picture.
  out.sx = p.sourceLeft + (x0 - RasterLeft) / kx;
  out.sy = p.sourceTop + (y0 - RasterTop) / ky;
  out.sw = out.dw / kx;
  out.sh = out.dh / ky;
  return out;
}

// -------------------------------------------------------------------- labels

void ViewTransform::ShowScale(double left, double right) {
  // The old caption and values are saved before the new ones replace them, for RestoreLastView.
  ScaleText = scaleCaption_;
  SavedScaleLeft = ScaleLeft;
  SavedScaleRight = ScaleRight;
  scaleCaption_ = scaleCaptionFor(left, right);
  ScaleLeft = static_cast<float>(left);
  ScaleRight = static_cast<float>(right);
}

std::string ViewTransform::CoordinateText(double wx, double wy, int numDec) {
  return "X: " + formatFixed(wx, 8, numDec) + "   Y: " + formatFixed(wy, 8, numDec);
}

void ViewTransform::ResetLabels() {
  // The saved caption is reset too, so that RestoreLastView cannot bring back an earlier one.
  scaleCaption_ = ScaleText = kResetScaleText;
  ScaleLeft = ScaleRight = SavedScaleLeft = SavedScaleRight = 1.0f;
}

}  // namespace orvanta
