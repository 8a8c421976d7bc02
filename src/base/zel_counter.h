// High-resolution stopwatch on the monotonic clock: the session log stamps its
// entries with it, so it never follows changes of the wall clock.
#pragma once

#include <cstdint>

namespace orvanta {

class TZELCounter {
 public:
  void StartCount();
  // Microseconds since StartCount, rounded to the nearest microsecond.
  int64_t ElapsedMicroseconds();

  int64_t Frequency = 0;   // ticks per second
  int64_t StartTicks = 0;
  int64_t NowTicks = 0;
};

}  // namespace orvanta
