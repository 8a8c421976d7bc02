// The slider as a widget, driven by real mouse and key events.
#include "windows/slider.h"

#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvanta;

namespace {

// Counts the slider's two events: OnChange for a change of value, OnChanged for the end of a
// user's action. The handlers hold this, so the object must not be moved or copied while they are
// in use.
struct Events {
  int changes = 0, changed = 0;
  explicit Events(TZELCustomSlider& s) {
    s.OnChange = [this](TZELCustomSlider*) { ++changes; };
    s.OnChanged = [this](TZELCustomSlider*) { ++changed; };
  }
};

QPoint centre(const slider::Rect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace

TEST(Slider, DefaultsRangeAndValue) {
  TZELSlider s;
  s.show();
  EXPECT_EQ(s.size(), QSize(150, 40));
  EXPECT_EQ(s.Increment(), 10);
  // The ruler leaves 6 pixels free at both ends: 150 - 12 = 138.
  EXPECT_EQ(s.RulerBitmap().width(), 138);
  Events e(s);
  s.SetValue(500);
  EXPECT_EQ(s.Value(), 100) << "beyond the maximum stores the maximum";
  EXPECT_EQ(e.changes, 1);
  s.SetValue(300);
  EXPECT_EQ(e.changes, 1) << "no change, no event";
  s.SetRange(0, 1);
  EXPECT_EQ(s.Increment(), 1);
  EXPECT_EQ(s.Value(), 1);
  s.SetMaxValue(1000);
  EXPECT_EQ(s.Increment(), 1);
  EXPECT_THROW(s.SetIncrement(0), std::invalid_argument);
  try {
    s.SetIncrement(5000);
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Value must be between 1 and 1000");
  }
  s.SetOrientation(slider::Orientation::Vertical);
  EXPECT_EQ(s.size(), QSize(40, 150));
  s.resize(11, 40);
  s.SetOrientation(slider::Orientation::Horizontal);
  // A change of orientation swaps the sides, as 150 by 40 became 40 by 150 above, so the width of
  // 11 has to be set again after it.
  s.resize(11, 40);
  EXPECT_TRUE(s.RulerBitmap().isNull()) << "narrower than 12 pixels: no ruler";
}

TEST(Slider, DraggingTheThumbSnapsToTheGrid) {
  TZELSlider s;
  s.SetOptions(TZELCustomSlider::soShowPoints);  // not smooth
  s.show();
  Events e(s);
  const QPoint grab = centre(s.ThumbRect());
  QTest::mousePress(&s, Qt::LeftButton, {}, grab);
  EXPECT_TRUE(s.Tracking());
  for (int dx = 3; dx <= 90; dx += 3) {
    QTest::mouseMove(&s, grab + QPoint(dx, 0));
    EXPECT_EQ(s.Value() % 10, 0) << dx;
    // The thumb must stand at the offset of the snapped value, not under the mouse. Steps of 10
    // lie 12.7 pixels apart on the 127-pixel track, so several 3-pixel moves can pass without a
    // change.
    EXPECT_EQ(s.ThumbRect().left, slider::ValueToOffset({{0, 0, 150, 40}, slider::Orientation::Horizontal, 127, 22, 40},
                                                        {0, 100, 10, false}, s.Value()));
  }
  QTest::mouseRelease(&s, Qt::LeftButton, {}, grab + QPoint(90, 0));
  EXPECT_FALSE(s.Tracking());
  EXPECT_GT(s.Value(), 50);
  EXPECT_EQ(e.changed, 1);
  EXPECT_GT(e.changes, 3);
}

TEST(Slider, APressOnTheRulerStepsUntilTheThumbReachesTheMouse) {
  TZELSlider s;
  s.show();
  Events e(s);
  // Right of the thumb, where the thumb stands at value 40.
  const int x = slider::ValueToOffset({{0, 0, 150, 40}, slider::Orientation::Horizontal, 127, 22, 40}, {}, 35) + 12;
  const int y = s.RulerPos().y + 2;
  QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(x, y));
  EXPECT_TRUE(s.RulerPressed());
  EXPECT_EQ(s.Value(), 10) << "one step at once";
  // Called directly so that the test need not wait for the timer.
  s.RepeatStep();  // the 400 ms timer's ticks
  s.RepeatStep();
  s.RepeatStep();
  EXPECT_EQ(s.Value(), 40);
  s.RepeatStep();
  EXPECT_EQ(s.Value(), 40) << "the thumb has passed the mouse";
  QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(x, y));
  EXPECT_FALSE(s.RulerPressed());
  // The whole hold, with its four steps, counts as one finished action.
  EXPECT_EQ(e.changed, 1);
}

TEST(Slider, KeysStepAndEndTheAction) {
  TZELSlider s;
  s.show();
  Events e(s);
  struct Case {
    Qt::Key key;
    int value;
  };
  // The cases share one slider and build on each other, so their order matters: Left gives 90
  // because End went to 100 before it. Up leaves the 10 set by Right and reports nothing, hence
  // four events for five keys.
  for (const Case& c : {Case{Qt::Key_End, 100}, Case{Qt::Key_Left, 90}, Case{Qt::Key_Home, 0},
                        Case{Qt::Key_Right, 10}, Case{Qt::Key_Up, 10}}) {
    QTest::keyClick(&s, c.key);
    EXPECT_EQ(s.Value(), c.value) << c.key;
  }
  EXPECT_EQ(e.changed, 4) << "Up is not a key of a horizontal slider";
}
