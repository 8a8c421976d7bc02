// Paces a replay: the clock, its speed and pause, the catch-up when the
// clock is moved back, and sending what falls due over the loopback pair,
// never more at once than the receiving end holds. The records come back
// in through the engine's one way in, as a server's would. Whoever owns
// the driver calls Tick() every IntervalMs() and SendDue() again soon
// while Backlog() says records are waiting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tracking/session_replay.h"
#include "tracking/tracking_session.h"

namespace orvanta {

// The loopback pair and the map, as the replay uses them.
class ReplayLink {
 public:
  // Sends the records, in order, on the first loopback channel; false when
  // they could not go.
  virtual bool SendReplayBatch(std::span<const std::span<const std::uint8_t>> records) = 0;
  // How many records the second loopback channel holds before the engine
  // has taken them.
  virtual std::size_t ReplayWindow() const = 0;
  // A map entry of the log.
  virtual void OpenReplayMap(const std::string& name, std::int32_t type) = 0;

 protected:
  ~ReplayLink() = default;
};

class ReplayDriver final : private ReplayHost {
 public:
  ReplayDriver(TrackingSession& engine, ReplayLink& link);

  // Opens the log, makes its objects and sets the clock to its start; the
  // engine shows the replay from then on. False when it cannot be opened.
  bool Start(const std::string& path);
  // Back to the live objects.
  void Stop();
  bool Running() const { return log_.Running(); }
  const std::string& FileName() const { return log_.FileName(); }
  int MinValue() const { return log_.MinValue(); }
  int MaxValue() const { return log_.MaxValue(); }
  int IntervalMs() const { return log_.IntervalMs(); }

  // The replay's time in milliseconds, within the log's range.
  int Clock() const { return clock_; }
  // The operator moves the clock; a move back shows the objects as they
  // were at once, at the next tick.
  void SetClock(int ms);
  // A drag of the clock: no alerts while it lasts.
  void BeginDrag();
  void EndDrag();
  // The clock runs `speed` times faster (at least 1); paused, it stands.
  void SetSpeed(int speed) { speed_ = speed < 1 ? 1 : speed; }
  int Speed() const { return speed_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  // A map being loaded holds the clock.
  void SetHeld(bool held) { held_ = held; }

  // One step of the clock.
  void Tick();
  // Sends what is due, as much as the loopback pair takes now.
  void SendDue();
  // Records due but not sent yet: the clock waits for them.
  bool Backlog() const { return backlog_; }
  std::uint64_t RecordsSent() const { return sent_; }

  // The log being played (tests, benchmarks).
  SessionReplay& Log() { return log_; }

 private:
  void SendReplayRecord(std::span<const std::uint8_t> record) override;
  void OpenReplayMap(const std::string& name, std::int32_t type) override { link_.OpenReplayMap(name, type); }
  void CatchUp();

  TrackingSession& engine_;
  ReplayLink& link_;
  SessionReplay log_;
  int clock_ = 0;
  int speed_ = 1;
  bool paused_ = false;
  bool held_ = false;
  bool backlog_ = false;
  std::uint64_t sent_ = 0;
  std::vector<std::vector<std::uint8_t>> out_;  // the records of the step at hand, sent together
};

}  // namespace orvanta
