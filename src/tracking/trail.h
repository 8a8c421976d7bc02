// The last positions of an object, in a ring of fixed size: adding a point
// never allocates, and the oldest one gives way.
#pragma once

#include <cstdint>
#include <vector>

namespace orvanta {

struct TrailPoint {
  double x = 0, y = 0;  // world coordinates
};

class Trail {
 public:
  // Empties the trail when the capacity changes; 0 keeps no points.
  void SetCapacity(int capacity);
  int Capacity() const { return static_cast<int>(points_.size()); }
  // A point equal to the newest one adds nothing.
  void Add(double x, double y);
  void Clear() { count_ = head_ = 0; }
  int Size() const { return count_; }
  // Oldest first.
  const TrailPoint& At(int i) const { return points_[static_cast<std::size_t>((head_ + i) % Capacity())]; }
  // f(point) for every point, oldest first, without a division per point.
  template <class F>
  void ForEach(F&& f) const {
    const int capacity = Capacity();
    for (int i = 0, at = head_; i < count_; ++i, at = at + 1 == capacity ? 0 : at + 1)
      f(points_[static_cast<std::size_t>(at)]);
  }

 private:
  std::vector<TrailPoint> points_;
  int head_ = 0;  // the oldest point
  int count_ = 0;
};

}  // namespace orvanta
