// One TCP connection to a server: connects, and after a failure or a drop
// connects again after a wait that doubles up to a limit. Bytes in and out:
// every read goes to the receiver as it comes; replies are written whole.
// A server that does not read our replies is not read either, so that TCP
// flow control slows it and no reply is ever dropped.
#pragma once

#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "channels/send_result.h"
#include "tracking/record_cutter.h"

namespace orvanta {

class TcpConnection {
 public:
  // TCP reconnection: first wait, doubled after every failure up to the last.
  struct ReconnectDelays {
    int firstMs = 1000;
    int maxMs = 30000;
  };
  struct Handlers {
    std::function<void(const std::string& peerHost)> connected;
    std::function<void(std::span<const std::uint8_t> bytes)> received;
  };

  TcpConnection(Handlers handlers, ReconnectDelays delays);
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Drops any connection and connects to host:port afresh.
  void Configure(const std::string& host, std::uint16_t port);
  // Stops trying: the module is closing.
  void Deactivate();

  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  bool Reconnecting() const { return retry_.isActive(); }
  int RetrySeconds() const { return std::max(1, (retry_.remainingTime() + 999) / 1000); }
  int Attempts() const { return attempts_; }
  const std::string& Host() const { return host_; }
  std::uint16_t Port() const { return port_; }
  const std::string& PeerHost() const { return peerHost_; }
  std::uint64_t Received() const { return received_; }
  // Replies written but not yet taken by the system, in bytes.
  std::int64_t Backlog() const { return socket_.bytesToWrite(); }

  // Whether a message could be written now: connected, and our unsent
  // replies within bounds.
  bool CanSend() const;
  SendResult Send(std::span<const std::uint8_t> bytes);
  // Last words: `bytes` written and flushed, then the connection closed.
  bool SendAndClose(std::span<const std::uint8_t> bytes);

 private:
  void ConnectNow();
  void ScheduleRetry();
  void ReadPending();

  Handlers handlers_;
  ReconnectDelays delays_;
  QTcpSocket socket_;
  QTimer retry_;
  std::string host_;
  std::uint16_t port_ = 0;
  std::string peerHost_;
  bool active_ = false;
  int backoffMs_ = 1000;
  int attempts_ = 0;
  std::uint64_t received_ = 0;
  std::array<std::uint8_t, kRecordBufferSize> readBuffer_{};
};

}  // namespace orvanta
