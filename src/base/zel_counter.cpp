#include "base/zel_counter.h"

#include <chrono>

namespace orvanta {

namespace {
int64_t ticks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void TZELCounter::StartCount() {
  Frequency = 1000000000;
  StartTicks = ticks();
  NowTicks = StartTicks;
}

int64_t TZELCounter::ElapsedMicroseconds() {
  NowTicks = ticks();
  if (Frequency <= 0) Frequency = 1000000000;
  // Nanosecond ticks: a plain division avoids the overflow of ticks x 1e6.
  int64_t delta = NowTicks - StartTicks;
  return (delta + 500) / 1000;
}

}  // namespace orvanta
