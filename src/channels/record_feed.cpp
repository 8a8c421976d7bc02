#include "channels/record_feed.h"

#include <time.h>

namespace orvanta {

namespace {

std::int64_t monotonicMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Wall clock for the channel strip's "last record"; the coarse clock is
// plenty for hh:mm:ss and costs next to nothing once per batch.
std::int64_t wallClockMs() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

RecordFeed::RecordFeed(Deliver deliver, Notice notice, bool keyBlank)
    : deliver_(std::move(deliver)), notice_(std::move(notice)), keyBlank_(keyBlank) {
  tornRecord_.setSingleShot(true);
  // A coarse timer may fire up to 5 % early, before the held bytes count as
  // stale, and nothing would look at them again.
  tornRecord_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tornRecord_, &QTimer::timeout, [this] { DropTornRecord(monotonicMs()); });
}

void RecordFeed::SetPeer(std::string peer, std::string channelName) {
  peer_ = std::move(peer);
  channelName_ = std::move(channelName);
}

void RecordFeed::TakeDatagrams(std::span<const UdpEndpoint::Datagram> datagrams) {
  for (const UdpEndpoint::Datagram& d : datagrams) {
    if (d.length == 0) continue;
    if (!d.fromRemote || keyBlank_ || d.truncated) {
      ++ignored_;
      continue;
    }
    if (packed_) {
      // Whole records one after another; anything else ends the datagram.
      std::size_t at = 0;
      while (at < d.length) {
        const std::span<const std::uint8_t> rest(d.bytes->data() + at, d.length - at);
        const int size = rest.size() >= kCodeSize ? payloadSizeForCode(readRecordCode(rest.first(kCodeSize))) : -1;
        if (size < 0 || rest.size() < kCodeSize + static_cast<std::size_t>(size)) {
          ++ignored_;
          break;
        }
        batch_.push_back({readRecordCode(rest.first(kCodeSize)), rest.subspan(kCodeSize, static_cast<std::size_t>(size))});
        at += kCodeSize + static_cast<std::size_t>(size);
      }
      continue;
    }
    ReceivedRecord record;
    if (d.length > kLargestDatagram || !cutDatagramInPlace(*d.bytes, d.length, record)) {
      ++ignored_;
      continue;
    }
    batch_.push_back(record);
  }
  Hand();
}

void RecordFeed::TakeStream(std::span<const std::uint8_t> bytes) {
  if (keyBlank_) return;
  const std::int64_t now = monotonicMs();
  DropTornRecord(now);
  cutter_.feed(
      bytes,
      [this](const ReceivedRecord& r) {
        batch_.push_back(r);
        return true;
      },
      now);
  Hand();
  if (cutter_.heldBytes() > 0)
    tornRecord_.start(tornWaitMs_ + 10);
  else
    tornRecord_.stop();
}

void RecordFeed::Reset() {
  cutter_.reset();
  tornRecord_.stop();
}

void RecordFeed::Hand() {
  if (batch_.empty()) return;
  records_ += batch_.size();
  lastRecordMs_ = wallClockMs();
  deliver_(batch_);
  batch_.clear();
}

void RecordFeed::DropTornRecord(std::int64_t now) {
  if (cutter_.dropIfStale(now, tornWaitMs_) && notice_)
    notice_("Incomplete record from " + peer_ + " dropped on " + channelName_ + ": the rest did not come within " +
            std::to_string(tornWaitMs_) + " ms");
}

}  // namespace orvanta
