/*
 * Sizes and fills the ring that At and ForEach read back from head_.
 */
#include "tracking/trail.h"

namespace orvanta {

void Trail::SetCapacity(int capacity) {
  if (capacity < 0) capacity = 0;
  if (capacity == Capacity()) return;
  points_.assign(static_cast<std::size_t>(capacity), TrailPoint{});
  points_.shrink_to_fit();
  Clear();
}

void Trail::Add(double x, double y) {
  const int capacity = Capacity();
  if (capacity == 0) return;
  if (count_ > 0) {
    const TrailPoint& newest = At(count_ - 1);
    if (newest.x == x && newest.y == y) return;
  }
  if (count_ < capacity) {
    points_[static_cast<std::size_t>((head_ + count_) % capacity)] = {x, y};
    ++count_;
  } else {
    // The ring is full: with capacity 3 and head_ 2, slot 2 is overwritten and head_ wraps to 0.
    points_[static_cast<std::size_t>(head_)] = {x, y};
    head_ = (head_ + 1) % capacity;
  }
}

}  // namespace orvanta
