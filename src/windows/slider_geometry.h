// Where the parts of the skinned slider go and how its values map to
// pixels: pure arithmetic on rectangles and integers, so that the rules are
// tested without a widget. The widget (config/slider.h) paints and handles
// input with these.
#pragma once

#include <cstdint>
#include <vector>

namespace orvanta::slider {

enum class Orientation { Horizontal, Vertical };

// Right and bottom lie one past the last pixel.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  // Right and bottom edges count as inside, as the slider's hit tests want.
  bool containsClosed(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The ruler starts this far in from the slider rectangle's leading and top
// (or left) edges and is twice this shorter than it.
inline constexpr int kInset = 6;

// One strip of the ruler picture copied into the stretched ruler, along the
// slider's axis.
struct Strip {
  int source = 0, length = 0, target = 0;
  friend bool operator==(const Strip&, const Strip&) = default;
};

// The stretched ruler's length along the axis for a slider rectangle of that
// length (never negative horizontally; vertically it is not clamped).
int RulerTargetLength(int sliderLength, Orientation orientation);
// The strips that make a ruler of `target` pixels from a picture of
// `picture` pixels: the picture's leading end and body, copies of its body,
// and a last piece that ends with its trailing end. `edge` pixels at each
// end are never repeated.
std::vector<Strip> RulerStrips(int target, int picture, int edge);

// Thumb, ruler and tick areas for the slider rectangle `r`, a thumb frame
// of tw by th and a stretched ruler of rw by rh.
struct Layout {
  Rect thumb;
  Point rulerPos;
  Rect points;
};
Layout AdjustElements(const Rect& r, Orientation orientation, int tw, int th, int rw, int rh);

// The range and the grid of values.
struct Range {
  int min = 0, max = 100;
  int increment = 10;
  bool smooth = true;  // free values; otherwise multiples of increment above min
};
// A new pair of bounds; false (nothing changed) when min >= max. A range
// narrower than the increment lowers the increment to it; it is never
// raised again.
bool SetBounds(Range& range, int min, int max);
// 0 < increment <= max - min.
bool IncrementAllowed(const Range& range, int increment);
int ClampValue(const Range& range, int value);

// What turns values into thumb positions and back along the axis.
struct Track {
  Rect slider;  // the slider rectangle (client area, inside the bevel)
  Orientation orientation = Orientation::Horizontal;
  int rulerLength = 0;  // stretched ruler minus the thumb along the axis
  int thumbHeight = 0;
  int clientHeight = 0;
  int origin() const { return (orientation == Orientation::Horizontal ? slider.left : slider.top) + kInset; }
};
// The thumb's leading coordinate for a value; never before origin().
int ValueToOffset(const Track& track, const Range& range, int value);
// The value at a leading coordinate of the thumb, on the range's grid.
int OffsetToValue(const Track& track, const Range& range, int offset);

// Keys and ruler presses: 1 to the minimum, 2 to the maximum, 3 one
// increment up, 4 one increment down, from the nearest grid value.
enum StepKind { kToMin = 1, kToMax = 2, kUp = 3, kDown = 4 };
int StepTarget(const Range& range, int value, int kind);
// Which step a press at (x, y) beside the thumb asks for: kDown before the
// thumb (left, or below when vertical), kUp after it, 0 on it.
int HitDirection(const Rect& thumb, Orientation orientation, int x, int y);

// The built-in tick marks: where each goes along the axis (the line's
// position, the thumb's middle) and how long it is.
struct Tick {
  int at = 0;
  int length = 0;
  friend bool operator==(const Tick&, const Tick&) = default;
};
std::vector<Tick> Ticks(const Track& track, const Range& range, int thumbWidth, int thumbHeight);

}  // namespace orvanta::slider
