#include "tracking/replay_driver.h"

#include <algorithm>

namespace orvanta {

namespace {
// The clock moved back by more than this: the objects are rebuilt.
constexpr int kCatchUpMs = 5;
}  // namespace

ReplayDriver::ReplayDriver(TrackingSession& engine, ReplayLink& link)
    : engine_(engine), link_(link), log_(engine, *this) {}

bool ReplayDriver::Start(const std::string& path) {
  engine_.SetReplayActive(true);
  engine_.ClearTrails();  // the replay draws its own
  if (!log_.Start(path)) {
    Stop();
    return false;
  }
  clock_ = log_.MinValue();
  speed_ = 1;  // each replay starts at its own pace
  paused_ = held_ = backlog_ = false;
  return true;
}

void ReplayDriver::Stop() {
  log_.Stop();
  engine_.SetReplayActive(false);
  engine_.SetSliderDragging(false);
  backlog_ = false;
  out_.clear();
}

void ReplayDriver::SetClock(int ms) { clock_ = std::clamp(ms, log_.MinValue(), log_.MaxValue()); }

void ReplayDriver::BeginDrag() {
  engine_.SetSliderDragging(true);
  log_.ReplayPosition = clock_;
}

void ReplayDriver::EndDrag() { engine_.SetSliderDragging(false); }

void ReplayDriver::CatchUp() {
  backlog_ = false;
  log_.CatchUp(clock_);
}

void ReplayDriver::Tick() {
  if (!Running()) return;
  if (log_.AtEnd() || held_) {
    if (clock_ < log_.ReplayPosition - kCatchUpMs) {
      CatchUp();
      log_.ReplayPosition = clock_;
    }
    return;
  }
  // Still sending the last step's records: the clock waits for them.
  if (backlog_) return;
  if (!paused_) SetClock(clock_ + log_.IntervalMs() * speed_);
  if (clock_ < log_.ReplayPosition - kCatchUpMs) CatchUp();
  log_.ReplayPosition = clock_;
  SendDue();
}

void ReplayDriver::SendDue() {
  if (!Running()) return;
  // A datagram that finds the loopback socket full is lost: no more go out
  // than the receiving end surely holds before the earlier ones are back.
  const std::uint64_t window = link_.ReplayWindow();
  const std::uint64_t applied = engine_.ReplayRecordsApplied();
  const std::uint64_t inFlight = sent_ - std::min(sent_, applied);
  const std::size_t room = static_cast<std::size_t>(window - std::min(inFlight, window));
  backlog_ = !log_.SendDue(clock_, room);
  if (out_.empty()) return;
  std::vector<std::span<const std::uint8_t>> records(out_.begin(), out_.end());
  if (link_.SendReplayBatch(records)) sent_ += records.size();
  out_.clear();
}

void ReplayDriver::SendReplayRecord(std::span<const std::uint8_t> record) {
  out_.emplace_back(record.begin(), record.end());
}

}  // namespace orvanta
