// The feed of one channel: cuts the bytes its endpoint or connection reads
// into records and hands them on a batch at a time (the datagrams of one
// read, or one read of a stream). A datagram from anyone but the channel's
// remote host, of a blank key, cut short or too long is ignored and
// counted. A partial record of a stream waits a while for its rest, not
// for ever: a server that tore a record must not have its next records
// taken for the rest.
#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "channels/udp_endpoint.h"
#include "tracking/record_cutter.h"

namespace orvanta {

class RecordFeed {
 public:
  using Deliver = std::function<void(std::span<const ReceivedRecord> records)>;
  using Notice = std::function<void(const std::string& line)>;

  // `keyBlank`: the channel's key is blank and nothing it reads is taken.
  RecordFeed(Deliver deliver, Notice notice, bool keyBlank);

  void TakeDatagrams(std::span<const UdpEndpoint::Datagram> datagrams);
  // The loopback pair's datagrams hold several whole records each (the
  // replay's, packed); a server's datagram is one record.
  void SetPacked(bool packed) { packed_ = packed; }
  void TakeStream(std::span<const std::uint8_t> bytes);
  // A fresh stream: what was held of the last one is dropped.
  void Reset();
  // How long a partial record waits for its rest (2 s).
  void SetTornRecordWait(int ms) { tornWaitMs_ = ms; }
  // The peer named in the line said when a torn record is dropped.
  void SetPeer(std::string peer, std::string channelName);

  std::uint64_t Records() const { return records_; }
  std::int64_t LastRecordMs() const { return lastRecordMs_; }  // wall clock, 0 none
  std::uint64_t Ignored() const { return ignored_; }

 private:
  void Hand();
  void DropTornRecord(std::int64_t now);

  Deliver deliver_;
  Notice notice_;
  bool keyBlank_;
  bool packed_ = false;
  StreamCutter cutter_;
  QTimer tornRecord_;
  int tornWaitMs_ = 2000;
  std::string peer_, channelName_;
  std::vector<ReceivedRecord> batch_;  // the batch being handed on
  std::uint64_t records_ = 0;
  std::int64_t lastRecordMs_ = 0;
  std::uint64_t ignored_ = 0;
};

}  // namespace orvanta
