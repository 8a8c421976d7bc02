#include "windows/slider_geometry.h"

#include <algorithm>

#include "base/number_format.h"

namespace orvanta::slider {

int RulerTargetLength(int sliderLength, Orientation orientation) {
  const int length = sliderLength - 2 * kInset;
  return orientation == Orientation::Horizontal ? std::max(0, length) : length;
}

std::vector<Strip> RulerStrips(int target, int picture, int edge) {
  std::vector<Strip> strips;
  if (target <= 0 || picture <= 0) return strips;
  const int a = target - 2 * edge;
  const int seg = picture - 2 * edge;
  if (seg <= 0) return strips;
  // Division and remainder truncate toward zero, so a ruler shorter than
  // its two ends gets only the first piece.
  const int n = a / seg;
  const int rem = a % seg;
  for (int i = 0; i <= std::max(n, 0); ++i) {
    if (i == 0)
      strips.push_back({0, picture - edge, 0});
    else if (i < n)
      strips.push_back({edge, seg, edge + i * seg});
    else
      strips.push_back({edge + seg - rem, edge + rem, edge + n * seg});
  }
  return strips;
}

Layout AdjustElements(const Rect& r, Orientation orientation, int tw, int th, int rw, int rh) {
  Layout l;
  if (orientation == Orientation::Horizontal) {
    if (rh < th) {
      l.thumb = {r.left + kInset, r.top + kInset, r.left + kInset + tw, r.top + kInset + th};
      l.rulerPos = {r.left + kInset, r.top + (th - rh) / 2 + kInset};
      l.points = {l.rulerPos.x, r.top + th + 7, l.rulerPos.x + rw, r.bottom - r.top - 1};
    } else {
      const int top = r.top + (rh - th) / 2 + kInset;
      l.thumb = {r.left + kInset, top, r.left + kInset + tw, top + th};
      l.rulerPos = {r.left + kInset, r.top + kInset};
      l.points = {l.rulerPos.x, r.top + rh + 7, l.rulerPos.x + rw, r.bottom - r.top - 1};
    }
  } else {
    if (rw < tw) {
      l.thumb = {r.left + kInset, r.top + kInset, r.left + kInset + tw, r.top + kInset + th};
      l.rulerPos = {r.left + (tw - rw) / 2 + kInset, r.top + kInset};
      l.points = {r.left + tw + 7, l.rulerPos.y, r.right - r.left - 1, l.rulerPos.y + rh};
    } else {
      const int left = r.left + (rw - tw) / 2 + kInset;
      l.thumb = {left, r.top + kInset, left + tw, r.top + kInset + th};
      l.rulerPos = {r.left + kInset, r.top + kInset};
      l.points = {r.left + rw + 7, l.rulerPos.y, r.right - r.left - 1, l.rulerPos.y + rh};
    }
  }
  return l;
}

bool SetBounds(Range& range, int min, int max) {
  if (min >= max) return false;
  range.min = min;
  range.max = max;
  if (max < min + range.increment) range.increment = max - min;
  return true;
}

bool IncrementAllowed(const Range& range, int increment) { return increment > 0 && increment <= range.max - range.min; }

int ClampValue(const Range& range, int value) { return std::clamp(value, range.min, std::max(range.min, range.max)); }

int ValueToOffset(const Track& track, const Range& range, int value) {
  const int o = track.origin();
  const int span = range.max - range.min;
  const int x = span > 0 ? roundToInt(static_cast<double>(track.rulerLength) * (value - range.min) / span) : 0;
  const int offset =
      track.orientation == Orientation::Horizontal ? o + x : track.slider.bottom - kInset - x - track.thumbHeight;
  return std::max(offset, o);
}

int OffsetToValue(const Track& track, const Range& range, int offset) {
  if (track.orientation == Orientation::Vertical) offset = track.clientHeight - offset - track.thumbHeight;
  if (track.rulerLength <= 0) return range.min;
  const double x =
      static_cast<double>(offset - track.slider.left - kInset) * (range.max - range.min) / track.rulerLength;
  int v = roundToInt(x);
  if (!range.smooth && range.increment > 0)
    v = range.increment * roundToInt(static_cast<double>(v) / range.increment);
  return std::min(std::max(v, 0) + range.min, range.max);
}

int StepTarget(const Range& range, int value, int kind) {
  const int inc = std::max(range.increment, 1);
  const int grid = inc * roundToInt(static_cast<double>(value) / inc);
  int target = value;
  switch (kind) {
    case kToMin: target = range.min; break;
    case kToMax: target = range.max; break;
    case kUp: target = grid + inc; break;
    case kDown: target = grid - inc; break;
    default: break;
  }
  return target >= range.max ? range.max : std::max(target, range.min);
}

int HitDirection(const Rect& thumb, Orientation orientation, int x, int y) {
  if (orientation == Orientation::Horizontal) {
    if (x < thumb.left) return kDown;
    if (x > thumb.right) return kUp;
    return 0;
  }
  if (y < thumb.top) return kUp;
  if (y > thumb.bottom) return kDown;
  return 0;
}

std::vector<Tick> Ticks(const Track& track, const Range& range, int thumbWidth, int thumbHeight) {
  std::vector<Tick> ticks;
  const int span = range.max - range.min;
  const int inc = std::max(range.increment, 1);
  if (span <= 0) return ticks;
  // The smallest multiple of the increment whose ticks stand 4 pixels apart.
  // No multiple below the first guess can do, so a long range does not
  // count up from 1.
  const double fit = static_cast<double>(inc) * (std::max(track.rulerLength, 0) / 4.0 + 0.5);
  int e = std::max(1, static_cast<int>(std::min(static_cast<double>(span) / fit, 1e9)) - 1), g = 0, count = 1;
  for (;; ++e) {
    g = roundToInt(static_cast<double>(span) / (static_cast<double>(inc) * e));
    count = g + 1;
    const int spacing = count == 1 ? track.rulerLength : track.rulerLength / g;
    if (spacing >= 4 || spacing >= track.rulerLength) break;
  }
  const int middle = track.orientation == Orientation::Horizontal ? thumbWidth / 2 : thumbHeight / 2;
  for (int i = 1; i <= count; ++i) {
    const int v = i == count ? range.max : range.min + (i - 1) * inc * e;
    ticks.push_back({ValueToOffset(track, range, v) + middle, v == range.min || v == range.max ? 5 : 3});
  }
  return ticks;
}

}  // namespace orvanta::slider
