// The map view: world coordinates (map units, y up) to screen pixels of the
// map image (origin top left, y down) and back, and every operation that
// changes the view, for vector drawings and raster images. Pure arithmetic:
// the control renders from what this class says must be shown.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/number_format.h"

namespace orvanta {

// Always copied whole. For vector maps the scales are screen pixels per
// world unit; for raster maps world units per screen pixel.
struct TViewState {
  double ScaleX = 0;
  double ScaleY = 0;
  double XMin = 0;  // world x at screen x = 0
  double XMax = 0;  // world x at screen x = W
  double YMin = 0;  // world y at the bottom (H for vector, H' for raster)
  double YMax = 0;  // world y at screen y = 0
  double CenterX = 0;
  double CenterY = 0;
  double RasterZoomAt = 0;
  std::int32_t PixelLeft = 0;
  std::int32_t PixelTop = 0;
  std::int32_t PixelRight = 0;
  std::int32_t PixelBottom = 0;
  std::int32_t RasterViewKind = 0;  // 0 step zoom, 1/2 button step zoom, 4 fit, 5 cut-out
  double RasterStepDelta = 0;

  friend bool operator==(const TViewState&, const TViewState&) = default;
};

struct Extent3 {
  double x = 0, y = 0, z = 0;
};

// Which zoom button asked for a raster zoom window.
enum class ZoomButton { None, ZoomIn, ZoomOut };

// Row-vector 4x4 matrix of a block reference: x' = x*m[0][0] + y*m[1][0] +
// z*m[2][0] + m[3][0], and so on.
using BlockMatrix = std::array<std::array<double, 4>, 4>;

// What the working raster picture is: the rectangle of the source image
// (in source pixels, right and bottom exclusive; it may reach beyond the
// image) stretched to width x height screen pixels, drawn with its top left
// corner at (RasterLeft, RasterTop). No bitmap of that size is ever made:
// the control draws only the part inside the map area (visibleRaster()).
struct WorkingPicture {
  double sourceLeft = 0, sourceTop = 0, sourceRight = 0, sourceBottom = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The part of the working picture inside the map area and inside the source
// image: copy source rectangle (sx, sy, sw, sh) stretched onto screen
// rectangle (dx, dy, dw, dh).
struct RasterBlit {
  bool empty = true;
  double sx = 0, sy = 0, sw = 0, sh = 0;
  double dx = 0, dy = 0, dw = 0, dh = 0;
};

class ViewTransform {
 public:
  // Width, height of the control and the toolbar's height; the map area is
  // W x (H - toolbar).
  ViewTransform(std::int32_t width = 800, std::int32_t height = 600, std::int32_t toolbarHeight = 34);
  void setSize(std::int32_t width, std::int32_t height, std::int32_t toolbarHeight = 34);
  std::int32_t width() const { return W_; }
  std::int32_t height() const { return H_; }
  std::int32_t mapHeight() const { return H_ - toolbar_; }  // H'

  // --- Transforms (none changes the view) -------------------------------
  // Each returns false and leaves its output as it was when the point
  // cannot be computed (degenerate view, non-finite arithmetic).
  // Inline: every point of a drawing goes through it on every repaint.
  bool VectorToScreen(double wx, double wy, std::int32_t& sx, std::int32_t& sy) const {
    const double x = (wx - ViewCurrent.XMin) * ViewCurrent.ScaleX;
    const double y = (ViewCurrent.YMax - wy) * ViewCurrent.ScaleY;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // Far-off points saturate: they stay off screen on the right side.
    sx = roundToInt(x);
    sy = roundToInt(y);
    return true;
  }
  // Through a block reference's matrix. A failure restores the last view,
  // as a drawing that went wrong inside a block does.
  bool VectorToScreen(double wx, double wy, double wz, const BlockMatrix& m, std::int32_t& sx, std::int32_t& sy);
  bool ScreenToVector(double sx, double sy, double& wx, double& wy) const;
  void ScreenToRaster(double sx, double sy, double& wx, double& wy) const;
  bool RasterToScreen(double wx, double wy, std::int32_t& sx, std::int32_t& sy) const;
  bool ScreenToPixel(double sx, double sy, std::int32_t& px, std::int32_t& py) const;
  // Where a world point lies on the map picture, without rounding to pixels.
  bool WorldToScreenExact(bool raster, double wx, double wy, double& sx, double& sy) const;

  // --- Vector view ------------------------------------------------------
  void FitVectorView(double marginX, double marginY, double xMin, double xMax, double yMin, double yMax,
                     bool drawingLoaded);
  // The fit after a drawing is loaded: margins 10, and the bottom lowered so
  // the toolbar does not cover the drawing.
  void FitDrawing(const Extent3& extMin, const Extent3& extMax);
  void ZoomBy(double f);
  void CenterOn(double sx, double sy);
  void ZoomAt(double wx, double wy, double f);
  void ZoomToWindow(double xLeft, double xRight, double yBottom, double yTop);
  // Vector maps only; the caller disables it while a raster is on show.
  void RestoreLastView();
  void FitAllVector();

  // --- Raster view ------------------------------------------------------
  // A source image of this size is loaded (0 x 0: none).
  void setSourceSize(std::int32_t width, std::int32_t height);
  // World extent of the raster: left x, bottom y, right x, top y.
  void setRasterExtent(double xMin, double yMin, double xMax, double yMax);
  bool RasterOnShow() const { return WorkingWidth > 0 && WorkingHeight > 0 && sourceW_ > 0 && sourceH_ > 0; }
  std::int32_t sourceWidth() const { return sourceW_; }
  std::int32_t sourceHeight() const { return sourceH_; }

  void ResetWorking();
  bool ScaleWorking(double f);
  void PlaceRaster();
  void FitRaster();
  void SetRasterView(std::int32_t pixelLeft, std::int32_t pixelTop, std::int32_t kind, std::int32_t pixelRight,
                     std::int32_t pixelBottom, double worldLeft, double worldRight, double worldBottom,
                     double worldTop);
  void RasterStepZoom(std::int32_t kind, double delta);
  void RasterZoomWindow(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, ZoomButton button);
  void RasterClickZoom(std::int32_t sx, std::int32_t sy);
  // The zoom buttons on a raster map.
  void RasterZoomInButton();
  void RasterZoomOutButton();
  // A cut-out of `sourcePerScreen` source pixels a screen pixel, centred on
  // source pixel (cx, cy): a tile set's zoom steps from one level to the next.
  void RasterShowAt(double cx, double cy, double sourcePerScreen);
  // Source pixels a screen pixel on show, and the source pixel under a
  // screen point (0 and nothing without a raster).
  double RasterSourcePerScreen() const;
  bool ScreenToSource(double sx, double sy, double& px, double& py) const;

  const WorkingPicture& working() const { return working_; }
  RasterBlit visibleRaster() const;

  // --- Free movement: the wheel, a middle-button drag, follow, a resize ---
  // Moves the picture by (dx, dy) screen pixels; the scale stays. A raster
  // cut-out becomes the whole image at its zoom first, so what the cut-out
  // left out comes into sight as the picture moves.
  void PanVector(double dx, double dy);
  void PanRaster(double dx, double dy);
  // Keeps the view on show for "Last view" (before a pan).
  void RememberView();
  // A new size of the control: the world point at the centre of the map
  // and the scale stay; a vector map's fitted view is fitted again.
  void ResizeKeepingCentre(std::int32_t width, std::int32_t height);

  // --- Labels -----------------------------------------------------------
  void ShowScale(double left, double right);
  const std::string& scaleCaption() const { return scaleCaption_; }
  // "X: " + wx + "   Y: " + wy in fixed format, precision 8.
  static std::string CoordinateText(double wx, double wy, int numDec);
  static constexpr const char* kResetCoordinateText = "X: 0  Y: 0";
  static constexpr const char* kResetScaleText = "1 : 1";
  // Back to the state of a control without a map (scale text "1 : 1").
  void ResetLabels();

  // --- State (the control reads and sets these directly) ---------------
  TViewState ViewHome, ViewCurrent, ViewPrevious;
  bool ViewBusy = false;
  bool VectorViewValid = false;
  double ZoomStep = 1.25;
  double ZoomOutLimit = 5.0;
  double ZoomInLimit = 100.0;
  double RasterZoomLimit = 50.0;
  float ScaleLeft = 1.0f, ScaleRight = 1.0f;
  float SavedScaleLeft = 1.0f, SavedScaleRight = 1.0f;
  std::string ScaleText = kResetScaleText;
  double RasterZoom = 1.0;
  std::int32_t RasterStep = 0;
  std::int32_t RasterTop = 0, RasterLeft = 0, RasterBottom = 0, RasterRight = 0;
  std::int32_t WorkingWidth = 0, WorkingHeight = 0;
  Extent3 ExtMin{1e10, 1e10, 1e10};
  Extent3 ExtMax{-1e10, -1e10, -1e10};
  double RasterXMin = 0, RasterYMin = 0, RasterXMax = 0, RasterYMax = 0;

 private:
  void setWorkingFromSource(double f);

  std::int32_t W_ = 0, H_ = 0, toolbar_ = 34;
  // The source window (px1, py1)-(px2, py2) over the whole map area, at
  // `zoom` screen pixels a source pixel, with its world edges.
  void ShowSourceWindow(double px1, double py1, double px2, double py2, double zoom, double worldLeft,
                        double worldRight, double worldBottom, double worldTop);
  std::int32_t sourceW_ = 0, sourceH_ = 0;
  WorkingPicture working_;
  std::string scaleCaption_ = kResetScaleText;
};

}  // namespace orvanta
