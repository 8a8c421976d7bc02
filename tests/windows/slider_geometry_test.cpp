#include "windows/slider_geometry.h"

#include <gtest/gtest.h>

namespace orvanta::slider {
namespace {

TEST(SliderGeometry, RulerKeepsBothEndsWhateverItsLength) {
  // A 40-pixel picture with 2-pixel ends stretched to 138 pixels (a 150-pixel
  // slider): the leading end and body, two more bodies, and a last piece
  // that ends with the trailing end.
  EXPECT_EQ(RulerTargetLength(150, Orientation::Horizontal), 138);
  EXPECT_EQ(RulerStrips(138, 40, 2),
            (std::vector<Strip>{{0, 38, 0}, {2, 36, 38}, {2, 36, 74}, {12, 28, 110}}));
  // Exactly one body long: no repeat, the last piece is the trailing end.
  EXPECT_EQ(RulerStrips(40, 40, 2), (std::vector<Strip>{{0, 38, 0}, {38, 2, 38}}));
  // Shorter than one body: only the first piece, cut by the ruler's end.
  EXPECT_EQ(RulerStrips(20, 40, 2), (std::vector<Strip>{{0, 38, 0}}));
  // Narrower than 12 pixels: no ruler at all.
  EXPECT_EQ(RulerTargetLength(11, Orientation::Horizontal), 0);
  EXPECT_TRUE(RulerStrips(0, 40, 2).empty());
  EXPECT_EQ(RulerTargetLength(11, Orientation::Vertical), -1);
}

TEST(SliderGeometry, ElementsByOrientationAndSizes) {
  const Rect r{0, 0, 150, 40};
  // Thumb taller than the ruler: the ruler is centred on the thumb.
  Layout l = AdjustElements(r, Orientation::Horizontal, 11, 22, 138, 6);
  EXPECT_EQ(l.thumb, (Rect{6, 6, 17, 28}));
  EXPECT_EQ(l.rulerPos, (Point{6, 14}));
  EXPECT_EQ(l.points, (Rect{6, 29, 144, 39}));
  // Ruler taller than the thumb: the thumb is centred on the ruler.
  l = AdjustElements(r, Orientation::Horizontal, 11, 8, 138, 20);
  EXPECT_EQ(l.thumb, (Rect{6, 12, 17, 20}));
  EXPECT_EQ(l.rulerPos, (Point{6, 6}));
  EXPECT_EQ(l.points.top, 27);
  // Vertical, both ways.
  const Rect v{0, 0, 40, 150};
  l = AdjustElements(v, Orientation::Vertical, 22, 12, 6, 138);
  EXPECT_EQ(l.thumb, (Rect{6, 6, 28, 18}));
  EXPECT_EQ(l.rulerPos, (Point{14, 6}));
  EXPECT_EQ(l.points, (Rect{29, 6, 39, 144}));
  l = AdjustElements(v, Orientation::Vertical, 8, 12, 20, 138);
  EXPECT_EQ(l.thumb.left, 12);
  EXPECT_EQ(l.points.left, 27);
}

TEST(SliderGeometry, ValuesAndOffsetsRoundTrip) {
  Track t;
  t.slider = {0, 0, 150, 40};
  t.rulerLength = 127;  // 138 - 11
  t.thumbHeight = 22;
  t.clientHeight = 40;
  Range range;  // 0 .. 100, increment 10, smooth
  EXPECT_EQ(ValueToOffset(t, range, 0), 6);
  EXPECT_EQ(ValueToOffset(t, range, 100), 133);
  EXPECT_EQ(ValueToOffset(t, range, 50), 6 + 64);  // 63.5 rounds to the even 64
  for (int v : {0, 1, 37, 50, 99, 100}) EXPECT_EQ(OffsetToValue(t, range, ValueToOffset(t, range, v)), v) << v;
  EXPECT_EQ(OffsetToValue(t, range, -50), 0);
  EXPECT_EQ(OffsetToValue(t, range, 1000), 100);
  // Not smooth: only multiples of the increment above the minimum.
  range.smooth = false;
  range.min = 5;
  range.max = 105;
  for (int offset = 6; offset <= 133; offset += 7) EXPECT_EQ((OffsetToValue(t, range, offset) - 5) % 10, 0) << offset;
  // Vertical values grow upwards.
  Track v = t;
  v.orientation = Orientation::Vertical;
  v.slider = {0, 0, 40, 150};
  v.clientHeight = 150;
  v.thumbHeight = 11;
  Range r2;
  EXPECT_EQ(ValueToOffset(v, r2, 0), 150 - 6 - 11);
  EXPECT_EQ(ValueToOffset(v, r2, 100), 150 - 6 - 127 - 11);
}

TEST(SliderGeometry, RangeIncrementAndSteps) {
  Range range;
  EXPECT_TRUE(SetBounds(range, 0, 1));
  EXPECT_EQ(range.increment, 1) << "a range narrower than the increment lowers it";
  EXPECT_TRUE(SetBounds(range, 0, 500));
  EXPECT_EQ(range.increment, 1) << "and it is never raised again";
  EXPECT_FALSE(SetBounds(range, 10, 10));
  EXPECT_FALSE(SetBounds(range, 20, 10));
  EXPECT_EQ(range.max, 500);
  EXPECT_FALSE(IncrementAllowed(range, 0));
  EXPECT_FALSE(IncrementAllowed(range, 501));
  EXPECT_TRUE(IncrementAllowed(range, 500));
  EXPECT_EQ(ClampValue(range, 900), 500);

  Range steps;  // 0 .. 100 by 10
  struct Case {
    int value, kind, target;
  };
  for (const Case& c : {Case{37, kUp, 50}, Case{37, kDown, 30}, Case{95, kUp, 100}, Case{3, kDown, 0},
                        Case{50, kToMin, 0}, Case{50, kToMax, 100}})
    EXPECT_EQ(StepTarget(steps, c.value, c.kind), c.target) << c.value << " " << c.kind;

  const Rect thumb{50, 6, 61, 28};
  EXPECT_EQ(HitDirection(thumb, Orientation::Horizontal, 10, 10), kDown);
  EXPECT_EQ(HitDirection(thumb, Orientation::Horizontal, 100, 10), kUp);
  EXPECT_EQ(HitDirection(thumb, Orientation::Horizontal, 61, 10), 0) << "the right edge is the thumb's";
  EXPECT_EQ(HitDirection(thumb, Orientation::Vertical, 55, 2), kUp);
  EXPECT_EQ(HitDirection(thumb, Orientation::Vertical, 55, 40), kDown);
}

TEST(SliderGeometry, TicksStandAtLeastFourPixelsApart) {
  Track t;
  t.slider = {0, 0, 150, 40};
  t.rulerLength = 127;
  Range range;  // 11 ticks of 12.7 pixels
  std::vector<Tick> ticks = Ticks(t, range, 11, 22);
  ASSERT_EQ(ticks.size(), 11u);
  EXPECT_EQ(ticks.front(), (Tick{6 + 5, 5}));
  EXPECT_EQ(ticks[1].length, 3);
  EXPECT_EQ(ticks.back(), (Tick{133 + 5, 5}));
  // 0 .. 1000 by 1: every 40th value, the last forced to the maximum.
  range.max = 1000;
  range.increment = 1;
  ticks = Ticks(t, range, 11, 22);
  EXPECT_LE(ticks.size(), 33u);
  for (std::size_t i = 1; i + 1 < ticks.size(); ++i) EXPECT_GE(ticks[i].at - ticks[i - 1].at, 3);
  EXPECT_EQ(ticks.back().at, 133 + 5);
  // A huge range does not count its way up.
  range.max = 2'000'000'000;
  EXPECT_FALSE(Ticks(t, range, 11, 22).empty());
}

}  // namespace
}  // namespace orvanta::slider
