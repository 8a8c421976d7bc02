// One run of the feed: set up the transport, create the objects, move them,
// and count what the control answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "feed_options.h"

namespace orvanta::feed {

struct Counts {
  std::uint64_t dataSent = 0, landmarksSent = 0, positionsSent = 0, messagesSent = 0, mapsSent = 0;
  std::uint64_t identifyReplies = 0, objectAcks = 0, messageAcks = 0, landmarkAlerts = 0, closeNotices = 0;
  std::uint64_t unknown = 0;
  double moveSeconds = 0;
  // How long the acks of positions took, from send to receipt: how many
  // were timed, the slowest, and a histogram by millisecond.
  std::uint64_t timedAcks = 0;
  double slowestAckMs = 0;
  std::vector<std::uint64_t> ackMsHistogram = std::vector<std::uint64_t>(2001);
  // Acks later than kLateAckMs, by the second of the movement their
  // position was sent in: where in the run the control fell behind.
  static constexpr double kLateAckMs = 100;
  std::vector<std::uint64_t> lateAcksBySecond;
  double ackPercentileMs(double share) const;
};

class FeedSession {
 public:
  explicit FeedSession(const Options& options);
  ~FeedSession();
  // 0 when every record was answered, 2 when some went unanswered, 1 when
  // the run could not start.
  int run();
  const Counts& counts() const { return counts_; }

  // Binds the local UDP port or starts listening on the TCP port before the
  // run (run does it otherwise); a port of 0 takes one the system picks.
  bool bindLocal();
  std::uint16_t localPort() const { return o_.localPort; }
  // UDP: where the control listens, when known only after bindLocal.
  void setControlPort(std::uint16_t port) { o_.controlPort = port; }

 private:
  bool openTransport();
  bool waitForIdentify(double seconds);
  void sendRecord(const std::uint8_t* bytes, std::size_t n);
  // Reads what arrived and writes what is pending, waiting up to timeoutMs.
  void pump(int timeoutMs);
  void readIncoming();
  void handleReply(std::int32_t code, const std::uint8_t* payload, std::size_t size);
  void cutStream();
  bool flushOutput();
  void printSummary() const;
  std::uint64_t expectedObjectAcks() const { return counts_.dataSent + counts_.landmarksSent + counts_.positionsSent; }

  Options o_;
  Counts counts_;
  int fd_ = -1;        // UDP socket or the TCP connection
  int listenFd_ = -1;  // TCP
  bool tcp_ = false;
  bool connectionLost_ = false;
  std::vector<std::uint8_t> destination_;  // UDP: the control's sockaddr
  std::vector<std::uint8_t> out_;          // TCP: bytes not yet written
  std::size_t outStart_ = 0;
  std::vector<std::uint8_t> in_;           // TCP: bytes of an incomplete reply
  // UDP: datagrams queued for one sendmmsg.
  static constexpr int kBatch = 64;
  std::vector<std::uint8_t> udpQueue_ = std::vector<std::uint8_t>(kBatch * 800);
  std::size_t udpQueueLength_[kBatch] = {};
  int udpQueued_ = 0;
  bool flushUdp();
  int alertsPrinted_ = 0;
  // A position's status carries its place in this ring of send times; the
  // control echoes the status in its ObjectAck.
  static constexpr std::int32_t kTimedStatusBase = 1000000;
  static constexpr std::size_t kTimedRing = 1 << 20;
  std::vector<std::int64_t> sentAtNs_ = std::vector<std::int64_t>(kTimedRing);
  std::int64_t moveStartNs_ = 0;
};

}  // namespace orvanta::feed
