// A stand-in for the tracking engine where only the channels are under test:
// it answers records as the control does (ObjectAck, MessageAck,
// IdentifyReply) through the batch's reply sink, and counts them.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "tracking/channel_records.h"
#include "tracking/wire_records.h"

namespace orvanta::test {

class AnsweringHandler final : public RecordBatchHandler {
 public:
  using Clock = std::chrono::steady_clock;

  bool acknowledge = true;  // ObjectAck and MessageAck; IdentifyReply always
  std::uint64_t records = 0, data = 0, positions = 0, messages = 0, maps = 0, batches = 0;
  Clock::time_point first, last;  // when the first and the last record came

  void Process(const RecordOrigin& origin, std::span<const ReceivedRecord> batch, ReplySink& replies) override {
    if (origin.source != RecordOrigin::Source::Server) return;
    ++batches;
    for (const ReceivedRecord& r : batch) answer(origin.channel, r, replies);
    replies.Flush();
  }
  std::string CurrentMapForAnnounce() override { return ""; }

 private:
  void answer(const ChannelRef& channel, const ReceivedRecord& r, ReplySink& replies) {
    if (records++ == 0) first = Clock::now();
    last = Clock::now();
    RecordBuffer reply{};
    std::size_t n = 0;
    switch (r.code) {
      case MessageCode::DataRecord:
        ++data;
        if (acknowledge) n = encodeRecord(objectAckFor(decodeDataRecord(r.payload)), reply);
        break;
      case MessageCode::PositionRecord:
        ++positions;
        if (acknowledge) n = encodeRecord(objectAckFor(decodePositionRecord(r.payload)), reply);
        break;
      case MessageCode::MessageRecord:
        ++messages;
        if (acknowledge) n = encodeCodeOnly(MessageCode::MessageAck, reply);
        break;
      case MessageCode::IdentifyRequest: n = encodeRecord(makeIdentifyReply(channel.key, ""), reply); break;
      case MessageCode::MapRecord: ++maps; break;
      default: break;
    }
    if (n > 0) replies.Reply(std::span<const std::uint8_t>(reply.data(), n));
  }
};

}  // namespace orvanta::test
