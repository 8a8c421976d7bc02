// What passes between the channels and the tracking engine: which channel a
// batch of records came in on, where its replies go, and who takes the
// records. Neither side knows the other's types.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tracking/record_cutter.h"

namespace orvanta {

// The views point into the channel and stay valid while its batch is handled.
struct ChannelRef {
  enum class Kind { Tcp, Udp, Loopback, Receiver };  // Receiver: gpsd, no replies
  Kind kind = Kind::Udp;
  std::string_view key;   // "LOCAL1"/"LOCAL2" for the loopback channels
  std::string_view host;  // for log entries: UDP the configured remote host, TCP the peer address
};

// Where a batch of records comes from, which decides what is done with it.
struct RecordOrigin {
  enum class Source {
    Server,   // a server's channel: answered, logged, applied, checked
    Replay,   // back in on the replay's loopback pair: the replay's objects step
    CatchUp,  // a replay rebuilding its objects as they were at an earlier time
  };
  Source source = Source::Server;
  ChannelRef channel;  // the channel it came in on (none for a catch-up)
};

// The replies of one batch. They are taken while the batch is handled and
// leave at Flush, which the engine calls once the batch's log entries are
// written, so a server never hears of a record that a crash could lose.
class ReplySink {
 public:
  // A reply on the batch's own channel; false when that channel cannot send
  // (remote host not resolved, not connected).
  virtual bool Reply(std::span<const std::uint8_t> bytes) = 0;
  // The same bytes on every server channel, in their order (a landmark alert).
  virtual void SendToAllServers(std::span<const std::uint8_t> bytes) = 0;
  // Sends what the batch replied.
  virtual void Flush() = 0;

 protected:
  ~ReplySink() = default;
};

// A sink for records that come from no channel (a tool, a benchmark).
class NoReplies final : public ReplySink {
 public:
  bool Reply(std::span<const std::uint8_t>) override { return true; }
  void SendToAllServers(std::span<const std::uint8_t>) override {}
  void Flush() override {}
};

// Takes the records the channels cut (the tracking engine).
class RecordBatchHandler {
 public:
  // Records in arrival order, and where they came from.
  virtual void Process(const RecordOrigin& origin, std::span<const ReceivedRecord> records, ReplySink& replies) = 0;
  // The map named in the IdentifyReply sent when a TCP channel (re)connects.
  virtual std::string CurrentMapForAnnounce() = 0;

 protected:
  ~RecordBatchHandler() = default;
};

}  // namespace orvanta
