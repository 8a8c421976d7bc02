/*
 * Exercises the mapping between world coordinates and control pixels, for vector drawings and for
 * raster images, without opening a window. Tests start from a fitted view, apply zoom, centre or
 * window operations, and then compare the current view, the saved previous view and the scale
 * caption. Vector views use the full 600-pixel height of the control, while raster views are
 * placed in the 566 pixels left by the toolbar. Expected values are mostly worked out from two
 * fitted scales: 0.58 for a drawing 1000 units wide, and 566 / 1200 for a 1600 x 1200 image.
 */
#include "view/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta {
namespace {

// An 800 x 600 control with its 34-pixel toolbar: map area 800 x 566.
ViewTransform vectorView(double xMin, double xMax, double yMin, double yMax) {
  ViewTransform v(800, 600, 34);
  // The margins of 10 come off both sides, so the fit works with 780 x 580 pixels, and the smaller
  // of these, 580, is divided by the world extents.
  v.FitVectorView(10, 10, xMin, xMax, yMin, yMax, true);
  return v;
}

// The size and extent have to be set before FitRaster, which derives the zoom and the view from
// them. With one world unit per pixel, world x equals the image column and world y equals the
// image height minus the row.
ViewTransform rasterView(int width, int height) {
  ViewTransform v(800, 600, 34);
  v.ZoomStep = 0.1;
  v.setSourceSize(width, height);
  v.setRasterExtent(0, 0, width, height);  // one world unit per image pixel
  v.FitRaster();
  return v;
}

// A point has no extent to divide by, so the scale falls back to 1.0 and the view spans the
// control's own 800 x 600 pixels around the point.
TEST(VectorView, FitOfASinglePoint) {
  ViewTransform v = vectorView(5, 5, 7, 7);
  EXPECT_TRUE(v.VectorViewValid);
  EXPECT_EQ(v.ViewHome.ScaleX, 1.0);
  EXPECT_EQ(v.ViewHome.ScaleY, 1.0);
  EXPECT_EQ(v.ViewHome.CenterX, 5);
  EXPECT_EQ(v.ViewHome.CenterY, 7);
  EXPECT_EQ(v.ViewHome.XMin, 5 - 400);
  EXPECT_EQ(v.ViewHome.XMax, 5 + 400);
  EXPECT_EQ(v.ViewHome.YMin, 7 - 300);
  EXPECT_EQ(v.ViewHome.YMax, 7 + 300);
  EXPECT_EQ(v.ViewCurrent, v.ViewHome);
  std::int32_t sx = -1, sy = -1;
  ASSERT_TRUE(v.VectorToScreen(5, 7, sx, sy));
  EXPECT_EQ(sx, 400);
  EXPECT_EQ(sy, 300);
}

TEST(VectorView, FitUsesTheSmallerSizeAndScale) {
  struct Case {
    double xMin, xMax, yMin, yMax, scale;
  };
  // m = the smaller of 800 - 20 and 600 - 20.
  const Case cases[] = {
      {0, 1000, 0, 500, 580.0 / 1000},
      {0, 100, 0, 1000, 580.0 / 1000},
      {-10, 10, 3, 3, 1.0},         // zero height: that scale is 1.0 and smaller
      {2, 2, 0, 0.5, 1.0},          // zero width: 1.0 against 1160
      {2, 2, 0, 1000, 0.58},        // zero width: 1.0 against 0.58
  };
  // In the first row the candidates are 580 / 1000 = 0.58 and 580 / 500 = 1.16. The smaller one is
  // used on both axes, so the whole drawing fits undistorted.
  for (const Case& c : cases) {
    ViewTransform v = vectorView(c.xMin, c.xMax, c.yMin, c.yMax);
    EXPECT_DOUBLE_EQ(v.ViewHome.ScaleX, c.scale);
    EXPECT_EQ(v.ViewHome.ScaleX, v.ViewHome.ScaleY);
  }
  // With the last argument false the fit must not mark the view valid.
  ViewTransform notLoaded(800, 600);
  notLoaded.FitVectorView(10, 10, 0, 1, 0, 1, false);
  EXPECT_FALSE(notLoaded.VectorViewValid);
}

TEST(VectorView, FitDrawingLowersTheBottomForTheToolbar) {
  ViewTransform v(800, 600, 34);
  v.FitDrawing({0, 0, 0}, {1000, 360, 0});
  // n = round(600 / 34) = 18; yMin = 0 - 360 / 18 = -20.
  EXPECT_DOUBLE_EQ(v.ViewHome.CenterY, (-20 + 360) / 2.0);
  // The lowered bottom makes the height 380, but 580 / 380 is about 1.53, so the width still
  // decides the scale.
  EXPECT_DOUBLE_EQ(v.ViewHome.ScaleX, 580.0 / 1000);
}

TEST(VectorView, TransformsRoundTrip) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  const double points[][2] = {{0, 0}, {1000, 500}, {123.25, 456.5}, {-50, 900}};
  for (auto& p : points) {
    std::int32_t sx = 0, sy = 0;
    ASSERT_TRUE(v.VectorToScreen(p[0], p[1], sx, sy));
    // XMin is 500 - 400 / 0.58, about -189.66, so world x 0 lands on pixel 110. Points outside the
    // drawing or the control are converted too, not clipped.
    EXPECT_EQ(sx, std::lround((p[0] - v.ViewCurrent.XMin) * v.ViewCurrent.ScaleX));
    double wx = 0, wy = 0;
    ASSERT_TRUE(v.ScreenToVector(sx, sy, wx, wy));
    // Screen coordinates are whole pixels, so the way back may be off by up to one pixel's worth
    // of world units, 1 / 0.58 or about 1.72.
    EXPECT_NEAR(wx, p[0], 1 / v.ViewCurrent.ScaleX);
    EXPECT_NEAR(wy, p[1], 1 / v.ViewCurrent.ScaleY);
  }
  // Without a scale the output is left alone.
  ViewTransform empty(800, 600);
  double wx = 3, wy = 4;
  EXPECT_FALSE(empty.ScreenToVector(10, 10, wx, wy));
  EXPECT_EQ(wx, 3);
  EXPECT_EQ(wy, 4);
}

TEST(VectorView, BlockMatrixAndItsFailure) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  // The translation sits in the last row, so the point is multiplied as a row vector: (5, 5)
  // becomes (15, 25), the point converted without a matrix below.
  BlockMatrix shift{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 0, 1}}};
  std::int32_t sx = 0, sy = 0, ex = 0, ey = 0;
  ASSERT_TRUE(v.VectorToScreen(5, 5, 0, shift, sx, sy));
  ASSERT_TRUE(v.VectorToScreen(15, 25, ex, ey));
  EXPECT_EQ(sx, ex);
  EXPECT_EQ(sy, ey);

  // The zoom makes the previous view differ from the current one; otherwise the restore checked at
  // the end could not be noticed.
  v.ZoomBy(0.8);
  const TViewState before = v.ViewPrevious;
  BlockMatrix broken = shift;
  broken[0][0] = std::numeric_limits<double>::infinity();
  // The marker values show that a failed conversion writes neither output.
  sx = sy = -7;
  EXPECT_FALSE(v.VectorToScreen(5, 5, 0, broken, sx, sy));
  EXPECT_EQ(sx, -7);
  EXPECT_EQ(sy, -7);
  EXPECT_EQ(v.ViewCurrent, before);  // the last view is restored
}

// The factor scales the visible world window, so 1.25 shrinks the drawing and 0.8 enlarges it. Two
// steps of 0.8 give 1 / 0.64 = 1.5625, shown with three significant digits as 1.56. The last two
// rows run past the limits and stop at 5 and 100.
TEST(VectorView, ZoomStepsAndTheirScaleText) {
  struct Case {
    int steps;
    double f;
    const char* text;
  };
  const Case cases[] = {
      {1, 1.25, "1 : 1.25"}, {2, 1.25, "1 : 1.56"}, {1, 0.8, "1.25 : 1"},
      {2, 0.8, "1.56 : 1"},  {1, 1.0, "1 : 1"},     {20, 1.25, "1 : 5"},
      {40, 0.8, "100 : 1"},
  };
  for (const Case& c : cases) {
    ViewTransform v = vectorView(0, 1000, 0, 500);
    for (int i = 0; i < c.steps; ++i) v.ZoomBy(c.f);
    EXPECT_EQ(v.scaleCaption(), c.text) << c.steps << " x " << c.f;
    EXPECT_TRUE(v.ViewBusy);
  }
}

TEST(VectorView, ZoomStopsAtItsLimits) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  const double home = v.ViewHome.ScaleX;
  // Eight steps of 1.25 already exceed the reduction limit of 5; the remaining ones must leave the
  // scale clamped there.
  for (int i = 0; i < 30; ++i) v.ZoomBy(1.25);
  EXPECT_DOUBLE_EQ(v.ViewCurrent.ScaleX, home / 5);
  EXPECT_EQ(v.ViewCurrent.ScaleX, v.ViewCurrent.ScaleY);
  EXPECT_FLOAT_EQ(v.ScaleLeft, 1.0f);
  EXPECT_FLOAT_EQ(v.ScaleRight, 5.0f);
  // Going from a fifth of the home scale to 100 times it is a factor of 500, which takes 28 steps
  // of 0.8, so 60 steps also test staying at the limit.
  for (int i = 0; i < 60; ++i) v.ZoomBy(0.8);
  EXPECT_DOUBLE_EQ(v.ViewCurrent.ScaleX, home * 100);
  EXPECT_EQ(v.scaleCaption(), "100 : 1");
  // The centre stays put through all of it.
  EXPECT_DOUBLE_EQ((v.ViewCurrent.XMin + v.ViewCurrent.XMax) / 2, 500);
  // The view keeps the control's size in pixels.
  EXPECT_NEAR((v.ViewCurrent.XMax - v.ViewCurrent.XMin) * v.ViewCurrent.ScaleX, 800, 1e-6);
}

TEST(VectorView, ZoomRecoversFromABrokenScale) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  v.ViewCurrent.ScaleX = 0;
  v.ZoomBy(1.25);  // taken as 1.0 from the home scales
  EXPECT_EQ(v.ViewCurrent.ScaleX, v.ViewHome.ScaleX);
  EXPECT_EQ(v.scaleCaption(), "1 : 1");
  // A zero factor must not reach the scale as a divisor or multiplier; the view stays at the home
  // scale.
  v.ZoomBy(0);
  EXPECT_EQ(v.ViewCurrent.ScaleX, v.ViewHome.ScaleX);

  // Without a fitted view the zoom is a no-op: neither the busy flag nor the caption changes.
  ViewTransform invalid(800, 600);
  invalid.ZoomBy(2);
  EXPECT_FALSE(invalid.ViewBusy);
  EXPECT_EQ(invalid.scaleCaption(), "1 : 1");
}

TEST(VectorView, LastViewTwiceShowsTheSameView) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  v.ZoomBy(0.8);
  const TViewState first = v.ViewCurrent;
  v.ZoomBy(0.8);
  EXPECT_EQ(v.scaleCaption(), "1.56 : 1");
  // There is one level of history. Restoring copies the saved view back with its caption and does
  // not save the view being left, so the second restore lands on the same view instead of
  // toggling.
  v.RestoreLastView();
  EXPECT_EQ(v.ViewCurrent, first);
  EXPECT_EQ(v.scaleCaption(), "1.25 : 1");
  EXPECT_FLOAT_EQ(v.ScaleLeft, 1.25f);
  v.RestoreLastView();
  EXPECT_EQ(v.ViewCurrent, first);
  EXPECT_EQ(v.scaleCaption(), "1.25 : 1");
}

TEST(VectorView, CenterOnKeepsTheScale) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  const TViewState before = v.ViewCurrent;
  // CenterOn takes screen pixels. At 0.58 pixels per unit, 58 pixels right of the middle is 100
  // units, which moves the centre from 500 to 600.
  v.CenterOn(400 + 58, 300);  // 58 px = 100 world units to the right
  EXPECT_EQ(v.ViewPrevious, before);
  EXPECT_EQ(v.ViewCurrent.ScaleX, before.ScaleX);
  EXPECT_NEAR(v.ViewCurrent.CenterX, 600, 1e-9);
  EXPECT_NEAR(v.ViewCurrent.XMax - v.ViewCurrent.XMin, before.XMax - before.XMin, 1e-9);
}

TEST(VectorView, ZoomAtCentresTheClickedPoint) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  v.ZoomBy(1.25);
  // ZoomAt takes world coordinates and starts again from the home scale. Had it continued from the
  // earlier reduction, 0.8 * 1.25 would have ended at the home scale instead of 1.25 times it.
  v.ZoomAt(200, 100, 0.8);
  EXPECT_DOUBLE_EQ(v.ViewCurrent.ScaleX, v.ViewHome.ScaleX * 1.25);
  std::int32_t sx = 0, sy = 0;
  v.VectorToScreen(200, 100, sx, sy);
  EXPECT_NEAR(sx, 400, 1);
  EXPECT_NEAR(sy, 300, 1);
  // Before its last step: the home scale centred on the point.
  EXPECT_EQ(v.ViewPrevious.ScaleX, v.ViewHome.ScaleX);
  EXPECT_NEAR(v.ViewPrevious.CenterX, 200, 1 / v.ViewHome.ScaleX);
}

TEST(VectorView, ZoomToWindow) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  // The arguments are xMin, xMax, yMin, yMax. No margins are taken off here, so m is 600 rather
  // than 580, and the longer side of the window, 100, sets the scale.
  v.ZoomToWindow(100, 200, 100, 150);  // m = 600: 600 / 100
  EXPECT_DOUBLE_EQ(v.ViewCurrent.ScaleX, 6.0);
  EXPECT_DOUBLE_EQ(v.ViewCurrent.CenterX, 150);
  EXPECT_EQ(v.scaleCaption(), "10.3 : 1");  // 6 / 0.58
  // A window larger than the drawing reduces without limit.
  v.ZoomToWindow(-50000, 50000, -50000, 50000);
  EXPECT_EQ(v.scaleCaption(), "1 : 96.7");
}

// A window below 1/100 of the fitted view grows at its right and top edges
// until the zoom is at most 100, however small it started.
TEST(VectorView, ZoomToWindowTinyWindowGrowsToTheLimit) {
  struct Case {
    double size, window;
  };
  // For size 1000 the limit is a scale of 58, so the window has to grow to about 10.345 units. For
  // size 1e9 it has to reach about 10.3 million units from nothing, roughly a billion steps of
  // 0.01.
  const Case cases[] = {{1000, 0.5}, {1000, 0.001}, {1e7, 1e-6}, {1e9, 0}};
  for (const Case& c : cases) {
    ViewTransform v = vectorView(0, c.size, 0, c.size);
    const double home = v.ViewHome.ScaleX;
    v.ZoomToWindow(10, 10 + c.window, 10, 10 + c.window);
    const double ratio = v.ViewCurrent.ScaleX / home;
    EXPECT_LE(ratio, 100.0) << c.size;
    EXPECT_GT(ratio, 99.0) << c.size;
    // It stopped at the first 0.01 step that brought the zoom within the limit.
    const double side = 600 / v.ViewCurrent.ScaleX;
    // One step less would still have been above 100, which pins the result to the first acceptable
    // step rather than to a value somewhere below the limit.
    EXPECT_GT(600 / ((side - 0.01) * home), 100.0) << c.size;
    EXPECT_GT(v.ViewCurrent.CenterX, 10 + c.window / 2);  // grew to the right
  }
}

TEST(VectorView, FitAllKeepsTheViewItLeft) {
  ViewTransform v = vectorView(0, 1000, 0, 500);
  v.ZoomBy(0.8);
  const TViewState zoomed = v.ViewCurrent;
  // The fit saves the view it replaces, so the last view can still be brought back after it.
  v.FitAllVector();
  EXPECT_EQ(v.ViewCurrent.ScaleX, v.ViewHome.ScaleX);
  EXPECT_EQ(v.scaleCaption(), "1 : 1");
  EXPECT_EQ(v.ViewPrevious, zoomed);
}

// `ws` and `hs` are the source image's size; the remaining fields are the expected zoom, the
// scaled picture's size and its offset in the map area.
struct PlaceCase {
  int ws, hs;
  double zoom;
  int width, height, left, top;
};

// The zoom is the smaller of the two ratios and is never above 1. For 1600 x 1200 that is 566 /
// 1200, giving a width of 754.67, rounded to 755. The offsets are half the leftover space with
// halves going to the even number: 22.5 becomes 22, 173.5 becomes 174 and 56.5 becomes 56.
TEST(RasterView, PlaceRasterFitsTheMapArea) {
  const PlaceCase cases[] = {
      {400, 300, 1.0, 400, 300, 200, 133},            // fits: centred at zoom 1
      {800, 566, 1.0, 800, 566, 0, 0},                // exactly the map area
      {1600, 1200, 566.0 / 1200, 755, 566, 22, 0},    // too big both ways
      {1000, 400, 0.8, 800, 320, 0, 123},             // too wide
      {700, 1132, 0.5, 350, 566, 225, 0},             // too tall
      {800, 1000, 0.566, 453, 566, 174, 0},           // as wide as the area and too tall
      {1000, 566, 0.8, 800, 453, 0, 56},              // as tall as the area and too wide
  };
  for (const PlaceCase& c : cases) {
    ViewTransform v(800, 600, 34);
    v.setSourceSize(c.ws, c.hs);
    v.PlaceRaster();
    EXPECT_DOUBLE_EQ(v.RasterZoom, c.zoom) << c.ws << "x" << c.hs;
    EXPECT_EQ(v.working().width, c.width) << c.ws << "x" << c.hs;
    EXPECT_EQ(v.working().height, c.height) << c.ws << "x" << c.hs;
    EXPECT_EQ(v.RasterLeft, c.left) << c.ws << "x" << c.hs;
    EXPECT_EQ(v.RasterTop, c.top) << c.ws << "x" << c.hs;
    EXPECT_EQ(v.RasterRight, c.left + c.width);
    EXPECT_EQ(v.RasterBottom, c.top + c.height);
    EXPECT_EQ(v.RasterStep, std::lround(std::max(c.ws, c.hs) / 20.0));
  }
}

TEST(RasterView, LargeRasterFitsAtItsZoom) {
  ViewTransform v = rasterView(1600, 1200);
  EXPECT_DOUBLE_EQ(v.RasterZoom, 566.0 / 1200);
  EXPECT_EQ(v.scaleCaption(), "1 : 0.472");
  EXPECT_EQ(v.ViewCurrent.RasterViewKind, 4);
  EXPECT_EQ(v.ViewCurrent.PixelRight, 1600);
  EXPECT_EQ(v.ViewCurrent.PixelBottom, 1200);
  // The scale is built from the rounded width of 755, not from 1 / RasterZoom, which is what lets
  // the corners below match exactly.
  EXPECT_DOUBLE_EQ(v.ViewCurrent.ScaleX, 1600.0 / 755);
  // The image's corners land on the picture's corners.
  double wx = -1, wy = -1;
  // Screen y grows downwards and world y upwards, so the picture's bottom left corner is the world
  // origin.
  v.ScreenToRaster(22, 566, wx, wy);
  EXPECT_NEAR(wx, 0, 1e-9);
  EXPECT_NEAR(wy, 0, 1e-9);
  v.ScreenToRaster(777, 0, wx, wy);
  EXPECT_NEAR(wx, 1600, 1e-9);
  EXPECT_NEAR(wy, 1200, 1e-9);
  std::int32_t sx = 0, sy = 0;
  ASSERT_TRUE(v.RasterToScreen(800, 600, sx, sy));
  EXPECT_EQ(sx, 400);
  EXPECT_EQ(sy, 283);
  std::int32_t px = 0, py = 0;
  ASSERT_TRUE(v.ScreenToPixel(400, 283, px, py));
  // The pixel lookup divides by the zoom instead of using the view's scale: 378 / 0.47167 is
  // 801.4, one more than the world x of 800 converted above.
  EXPECT_EQ(px, 801);  // round(378 / 0.4717)
  EXPECT_EQ(py, 600);
}

TEST(RasterView, SmallRasterIsCentredAtOne) {
  ViewTransform v = rasterView(400, 300);
  EXPECT_EQ(v.RasterZoom, 1.0);
  EXPECT_EQ(v.scaleCaption(), "1 : 1");
  EXPECT_EQ(v.RasterLeft, 200);
  EXPECT_EQ(v.RasterTop, 133);
}

TEST(RasterView, EmptyViewWindowLeavesTheOutput) {
  ViewTransform v(800, 600);
  std::int32_t sx = 5, sy = 6;
  EXPECT_FALSE(v.RasterToScreen(1, 1, sx, sy));
  EXPECT_EQ(sx, 5);
  EXPECT_EQ(sy, 6);
  // Now x has a range, one unit per pixel, but y is still empty, so the call fails after storing
  // x. Callers can't take a false result to mean that both outputs are unchanged.
  v.ViewCurrent.XMax = 800;
  EXPECT_FALSE(v.RasterToScreen(400, 1, sx, sy));
  EXPECT_EQ(sx, 400);  // written before the failing part
  EXPECT_EQ(sy, 6);
}

TEST(RasterView, ZoomOutFallsBackToTwoSteps) {
  ViewTransform v = rasterView(1600, 1200);
  const double fitted = v.RasterZoom;
  // The button takes two steps of ZoomStep: 0.4717 becomes 0.2717. The next press would give
  // 0.0717 and is held at 0.1.
  v.RasterZoomOutButton();
  EXPECT_NEAR(v.RasterZoom, fitted - 0.2, 1e-12);
  EXPECT_EQ(v.ViewCurrent.RasterViewKind, 2);
  EXPECT_EQ(v.ViewPrevious.RasterStepDelta, 0.1);
  EXPECT_EQ(v.working().width, std::lround((fitted - 0.2) * 1600));
  v.RasterZoomOutButton();
  EXPECT_EQ(v.RasterZoom, 0.1);  // never below
  v.RasterZoomOutButton();
  EXPECT_EQ(v.RasterZoom, 0.1);
  EXPECT_EQ(v.scaleCaption(), "1 : 0.1");
}

TEST(RasterView, ZoomInOnASmallRasterStepsUp) {
  ViewTransform v = rasterView(400, 300);
  // No window can be cut out while it would reach beyond the image, so the button adds two steps
  // of 0.1 instead, and 400 pixels become 480.
  v.RasterZoomInButton();  // the window starts left of the image
  EXPECT_NEAR(v.RasterZoom, 1.2, 1e-12);
  EXPECT_EQ(v.ViewCurrent.RasterViewKind, 1);
  EXPECT_EQ(v.scaleCaption(), "1.2 : 1");
  EXPECT_EQ(v.working().width, 480);
  // Once the image fills the area the windows cut out, up to their limit.
  for (int i = 0; i < 60; ++i) v.RasterZoomInButton();
  // The cut-out path has its own limit, RasterZoomLimit, and so gets past the 10 at which step
  // zooming stops.
  EXPECT_GT(v.RasterZoom, 10.0);
  EXPECT_LE(v.RasterZoom, v.RasterZoomLimit);
}

TEST(RasterView, ZoomInOnALargeRasterCutsOut) {
  ViewTransform v = rasterView(1600, 1200);
  // The step is a twentieth of the 755-pixel picture, 37.75 rounded to 38, and the new window is
  // the map area shrunk by it on each side. Its left edge is (38 - 22) / 0.47167, about 34, its
  // top 38 / 0.47167, about 81, and its right (762 - 22) / 0.47167, about 1569.
  v.RasterZoomInButton();
  EXPECT_EQ(v.ViewCurrent.RasterViewKind, 5);
  EXPECT_EQ(v.RasterStep, 38);
  EXPECT_EQ(v.WorkingWidth, 800);
  EXPECT_EQ(v.WorkingHeight, 566);
  EXPECT_EQ(v.RasterLeft, 0);
  EXPECT_EQ(v.RasterTop, 0);
  EXPECT_EQ(v.ViewCurrent.PixelLeft, 34);
  EXPECT_EQ(v.ViewCurrent.PixelTop, 81);
  EXPECT_EQ(v.ViewCurrent.PixelRight, 1569);
  EXPECT_DOUBLE_EQ(v.RasterZoom, 800.0 / (1569 - 34));
  // World and pixels agree in the cut-out.
  double wx = 0, wy = 0;
  v.ScreenToRaster(0, 0, wx, wy);
  EXPECT_NEAR(wx, 34, 1.5);
  EXPECT_NEAR(wy, 1200 - 81, 1.5);
}

TEST(RasterView, ZoomWindowBeyondTheLimitIsIgnored) {
  ViewTransform v = rasterView(1600, 1200);
  const TViewState before = v.ViewCurrent;
  // Filling 800 pixels from about 10.6 image pixels would need a zoom of about 75. The request is
  // dropped whole, not reduced to the limit.
  v.RasterZoomWindow(300, 200, 305, 203, ZoomButton::None);  // 5 screen px: ~10 image px
  EXPECT_EQ(v.ViewCurrent, before);
  v.RasterZoomWindow(305, 203, 300, 200, ZoomButton::None);  // corners in any order
  EXPECT_EQ(v.ViewCurrent, before);
}

TEST(RasterView, ClickOnASmallRasterOnlyFits) {
  ViewTransform v = rasterView(700, 500);  // smaller than the control, not the map area
  // Moves the zoom away from the fit first, so that the click has something to undo.
  v.RasterStepZoom(0, -1.0);
  v.RasterClickZoom(400, 300);
  ViewTransform fitted = rasterView(700, 500);
  EXPECT_EQ(v.ViewCurrent, fitted.ViewCurrent);
  EXPECT_EQ(v.RasterZoom, fitted.RasterZoom);
}

TEST(RasterView, ClickOnALargeRasterShowsOnePixelPerPixel) {
  // The second and third clicks are near the corners, where a window centred on the click would
  // leave the image; it has to be shifted back inside.
  const int clicks[][2] = {{400, 283}, {30, 10}, {770, 560}};
  for (auto& c : clicks) {
    ViewTransform v = rasterView(1600, 1200);
    double wx = 0, wy = 0;
    // The world point is taken before the click because the click changes the mapping; afterwards
    // the same point must still be visible.
    v.ScreenToRaster(c[0], c[1], wx, wy);
    v.RasterClickZoom(c[0], c[1]);
    EXPECT_EQ(v.ViewCurrent.RasterViewKind, 5) << c[0];
    EXPECT_NEAR(v.RasterZoom, 1.0, 0.01) << c[0];
    EXPECT_GT(v.ViewCurrent.PixelLeft, 0);
    EXPECT_GT(v.ViewCurrent.PixelTop, 0);
    std::int32_t sx = -1, sy = -1;
    ASSERT_TRUE(v.RasterToScreen(wx, wy, sx, sy));
    EXPECT_GE(sx, 0);
    EXPECT_LE(sx, 800);
    EXPECT_GE(sy, 0);
    EXPECT_LE(sy, 566);
  }
}

// The working picture is only described; what is drawn never exceeds the
// map area, however far the raster is zoomed.
TEST(RasterView, VisiblePartStaysInsideTheMapArea) {
  ViewTransform v = rasterView(1600, 1200);
  RasterBlit b = v.visibleRaster();
  ASSERT_FALSE(b.empty);
  EXPECT_DOUBLE_EQ(b.dx, 22);
  EXPECT_DOUBLE_EQ(b.dw, 755);
  EXPECT_DOUBLE_EQ(b.dh, 566);
  EXPECT_NEAR(b.sw, 1600, 1e-9);
  EXPECT_NEAR(b.sh, 1200, 1e-9);

  // From 0.4717 it takes 96 steps of 0.1 to reach 10; the rest check that the zoom stays there.
  for (int i = 0; i < 100; ++i) v.RasterStepZoom(0, -1.0);
  EXPECT_EQ(v.RasterZoom, 10);
  EXPECT_EQ(v.working().width, 16000);
  b = v.visibleRaster();
  ASSERT_FALSE(b.empty);
  EXPECT_DOUBLE_EQ(b.dx, 0);
  EXPECT_DOUBLE_EQ(b.dy, 0);
  EXPECT_DOUBLE_EQ(b.dw, 800);
  EXPECT_DOUBLE_EQ(b.dh, 566);
  // At zoom 10 the 800-pixel area shows 80 image pixels, centred on column 800, so the source
  // starts at 760.
  EXPECT_NEAR(b.sw, 80, 1e-9);
  EXPECT_NEAR(b.sx, 800 - 40, 1e-9);  // the middle of the image

  ViewTransform none(800, 600);
  EXPECT_TRUE(none.visibleRaster().empty);
}

TEST(Labels, ShowScaleKeepsThePreviousCaption) {
  ViewTransform v(800, 600);
  // Each call first moves the shown caption and its numbers into the saved fields, so ScaleText is
  // one caption behind.
  v.ShowScale(1.5625, 1);
  EXPECT_EQ(v.scaleCaption(), "1.56 : 1");
  EXPECT_EQ(v.ScaleText, "1 : 1");
  v.ShowScale(1, 100);
  EXPECT_EQ(v.scaleCaption(), "1 : 100");
  EXPECT_EQ(v.ScaleText, "1.56 : 1");
  EXPECT_FLOAT_EQ(v.SavedScaleLeft, 1.5625f);
  EXPECT_FLOAT_EQ(v.ScaleRight, 100.0f);
  v.ResetLabels();
  EXPECT_EQ(v.scaleCaption(), "1 : 1");
}

// The third argument is the number of decimals. The reset text is a separate constant with two
// spaces between the parts, where the formatted text has three.
TEST(Labels, CoordinateText) {
  EXPECT_EQ(ViewTransform::CoordinateText(12.5, -3, 2), "X: 12.50   Y: -3.00");
  EXPECT_EQ(ViewTransform::CoordinateText(7, 8, 0), "X: 7   Y: 8");
  EXPECT_STREQ(ViewTransform::kResetCoordinateText, "X: 0  Y: 0");
}

}  // namespace
}  // namespace orvanta
