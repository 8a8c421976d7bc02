/*
 * Finds record boundaries from the code at the start of each record, which determines the payload
 * size. A datagram is cut on its own, with missing bytes zeroed. A stream goes through feed, which
 * first completes what an earlier read left in pending_, then hands out whole records directly
 * from the new bytes and holds an unfinished tail for the next read.
 */
#include "tracking/record_cutter.h"

#include <algorithm>
#include <cstring>

namespace orvanta {

bool cutDatagramInPlace(RecordBuffer& buffer, std::size_t length, ReceivedRecord& out) {
  if (length == 0) return false;
  const std::int32_t code = readRecordCode(std::span<const std::uint8_t>(buffer.data(), std::min(length, kCodeSize)));
  const int size = payloadSizeForCode(code);
  if (size < 0) return false;
  // Only the record's own bytes matter; zero what the datagram lacks.
  const std::size_t total = kCodeSize + static_cast<std::size_t>(size);
  // The buffer may still contain an earlier, longer datagram, whose bytes would otherwise show up
  // as this record's payload.
  if (length < total) std::memset(buffer.data() + length, 0, total - length);
  out.code = code;
  out.payload = std::span<const std::uint8_t>(buffer.data() + kCodeSize, static_cast<std::size_t>(size));
  return true;
}

bool cutDatagram(std::span<const std::uint8_t> datagram, RecordBuffer& buffer, ReceivedRecord& out) {
  const std::size_t copied = std::min(datagram.size(), kLargestReceivedRecord);
  if (copied > 0) std::memcpy(buffer.data(), datagram.data(), copied);
  return cutDatagramInPlace(buffer, copied, out);
}

void StreamCutter::hold(std::span<const std::uint8_t> bytes) {
  // Callers never hold more than one record's bytes.
  if (bytes.empty()) return;
  std::memcpy(pending_.data() + held_, bytes.data(), bytes.size());
  held_ += bytes.size();
}

// Works in two steps because the code itself may be split between reads: the size is known only
// once kCodeSize bytes are held.
std::size_t StreamCutter::completeHeld(std::span<const std::uint8_t> bytes, RecordSink& sink, bool& stop) {
  std::size_t taken = 0;
  if (held_ < kCodeSize) {
    const std::size_t n = std::min(kCodeSize - held_, bytes.size());
    hold(bytes.first(n));
    taken = n;
    if (held_ < kCodeSize) {
      stop = true;
      return taken;
    }
  }
  const std::int32_t code = readRecordCode(std::span<const std::uint8_t>(pending_.data(), held_));
  const int size = payloadSizeForCode(code);
  if (size < 0) {
    // Reached only when the code was split, since feed checks a code that arrives whole before
    // holding its bytes.
    held_ = 0;
    stop = true;
    return taken;
  }
  const std::size_t total = kCodeSize + static_cast<std::size_t>(size);
  const std::size_t n = std::min(total - held_, bytes.size() - taken);
  hold(bytes.subspan(taken, n));
  taken += n;
  if (held_ < total) {
    stop = true;
    return taken;
  }
  // Emptied before the sink runs, so the record is not kept even when the sink refuses it.
  held_ = 0;
  std::memcpy(assembled_.data(), pending_.data(), total);
  const ReceivedRecord record{code, std::span<const std::uint8_t>(assembled_.data() + kCodeSize, total - kCodeSize)};
  if (!sink.onRecord(record)) stop = true;
  return taken;
}

bool StreamCutter::dropIfStale(std::int64_t nowMs, std::int64_t maxWaitMs) {
  // With the last bytes at 1000 and a wait of 500, the partial record is kept at 1499 and dropped
  // at 1500.
  if (held_ == 0 || nowMs - heldAtMs_ < maxWaitMs) return false;
  held_ = 0;
  return true;
}

// A read with two and a half records calls the sink twice and holds the half.
void StreamCutter::feed(std::span<const std::uint8_t> bytes, RecordSink& sink, std::int64_t nowMs) {
  if (!bytes.empty()) heldAtMs_ = nowMs;  // whatever stays held arrived now
  std::size_t pos = 0;
  if (held_ > 0) {
    bool stop = false;
    pos = completeHeld(bytes, sink, stop);
    if (stop) return;
  }
  // Complete records are handed out straight from the caller's bytes.
  while (pos < bytes.size()) {
    const std::span<const std::uint8_t> rest = bytes.subspan(pos);
    if (rest.size() < kCodeSize) {
      // Nothing is held at this point, as completeHeld either emptied pending_ or stopped the
      // read, so the tail starts at its beginning.
      hold(rest);
      return;
    }
    const std::int32_t code = readRecordCode(rest);
    const int size = payloadSizeForCode(code);
    if (size < 0) return;  // unknown code: the rest of the read is lost
    const std::size_t total = kCodeSize + static_cast<std::size_t>(size);
    if (rest.size() < total) {
      hold(rest);
      return;
    }
    pos += total;
    if (!sink.onRecord({code, rest.subspan(kCodeSize, total - kCodeSize)})) return;
  }
}

}  // namespace orvanta
