// Cutting received bytes into records: one record per UDP datagram, any
// number per TCP read. Neither allocates per record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "tracking/wire_records.h"

namespace orvanta {

// A record ready for processing: its code and its complete payload
// (payloadSizeForCode(code) bytes). The payload points into the cutter's or
// the caller's memory: it stays valid until the cutter is fed again or the
// caller's bytes change.
struct ReceivedRecord {
  std::int32_t code = 0;
  std::span<const std::uint8_t> payload;
};

// UDP: one datagram carries exactly one record. The datagram is copied into
// `buffer` (zero-filled up to the record's end), so bytes that a short
// datagram lacks read as zero and bytes beyond the record are ignored.
// Returns true, with `out` set, for codes 700 and 702 to 705; false for an
// empty datagram or any other code.
bool cutDatagram(std::span<const std::uint8_t> datagram, RecordBuffer& buffer, ReceivedRecord& out);
// The same for a datagram received straight into the start of `buffer`
// (`length` bytes of it).
bool cutDatagramInPlace(RecordBuffer& buffer, std::size_t length, ReceivedRecord& out);

// A datagram longer than this is not a record of ours and is dropped whole.
inline constexpr std::size_t kLargestDatagram = 2048;

// Receives the records of a stream in order. Returning false means the
// record failed to process: the rest of that read is discarded.
class RecordSink {
 public:
  virtual bool onRecord(const ReceivedRecord& record) = 0;

 protected:
  ~RecordSink() = default;
};

// TCP: cuts a byte stream into records. TCP keeps no read boundaries, so a
// record that straddles two reads is kept and completed by the next read;
// at most one record's worth is ever held. An unknown code cannot be
// resynchronised past, so it discards the rest of the read and whatever was
// held. A partial record that waits too long for its rest is dropped
// (dropIfStale), so a server that tore a record does not have its next
// records taken for the missing bytes.
class StreamCutter {
 public:
  // `nowMs` is any monotonic clock in milliseconds; it stamps the bytes of
  // a partial record.
  void feed(std::span<const std::uint8_t> bytes, RecordSink& sink, std::int64_t nowMs = 0);

  template <class F>
  void feed(std::span<const std::uint8_t> bytes, F&& onRecord, std::int64_t nowMs = 0) {
    struct Adapter final : RecordSink {
      F& f;
      explicit Adapter(F& fn) : f(fn) {}
      bool onRecord(const ReceivedRecord& r) override { return f(r); }
    } adapter(onRecord);
    feed(bytes, static_cast<RecordSink&>(adapter), nowMs);
  }

  // Drops a held partial record whose last bytes came `maxWaitMs` or more
  // before `nowMs`; true when it did.
  bool dropIfStale(std::int64_t nowMs, std::int64_t maxWaitMs);
  // Drops a held partial record (a new connection starts a new stream).
  void reset() { held_ = 0; }
  std::size_t heldBytes() const { return held_; }

 private:
  // Completes the held record from `bytes`; returns how many bytes it took,
  // or sets `stop` when the read must end here.
  std::size_t completeHeld(std::span<const std::uint8_t> bytes, RecordSink& sink, bool& stop);
  void hold(std::span<const std::uint8_t> bytes);

  std::array<std::uint8_t, kLargestReceivedRecord> pending_{};
  // A completed partial record, apart from pending_ so that the tail of the
  // same read can be held while the record is still in use.
  std::array<std::uint8_t, kLargestReceivedRecord> assembled_{};
  std::size_t held_ = 0;
  std::int64_t heldAtMs_ = 0;
};

}  // namespace orvanta
