// One UDP endpoint: a local port, bound on every address or on the loopback
// interface only, and the remote host and port it answers. Bytes in and
// out: datagrams are read straight from the socket in batches (recvmmsg)
// and handed over with whether they came from the remote host; a batch of
// messages goes out in as few system calls as the socket takes (sendmmsg).
#pragma once

#include <QHostAddress>
#include <QUdpSocket>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "channels/message_queue.h"
#include "channels/send_result.h"
#include "tracking/record_cutter.h"

class QSocketNotifier;

namespace orvanta {

class UdpEndpoint {
 public:
  // A datagram as read: its bytes in `bytes` (room for a record buffer),
  // cut short when `truncated`.
  struct Datagram {
    RecordBuffer* bytes;
    std::size_t length;
    bool truncated;
    bool fromRemote;  // from the remote host (and, for the loopback pair, its port)
  };
  using Receiver = std::function<void(std::span<const Datagram>)>;

  // `checkPort`: a datagram counts as the remote host's only when it comes
  // from the remote port too (the loopback pair).
  UdpEndpoint(Receiver receiver, bool checkPort);
  ~UdpEndpoint();
  UdpEndpoint(const UdpEndpoint&) = delete;
  UdpEndpoint& operator=(const UdpEndpoint&) = delete;

  // Rebinds the local port, exclusively (a port another program holds
  // stays unbound): "" when bound, else the system's reason.
  std::string Bind(std::uint16_t localPort, bool loopbackOnly);
  // Where replies go. A host name is looked up without blocking; until it
  // is known nothing is sent and no datagram counts as the remote host's.
  void SetRemote(const std::string& host, std::uint16_t port);
  void SetRemotePort(std::uint16_t port);

  // A port that could not be bound sends nothing: the system would bind
  // the socket to some free port on the first datagram, and what peers
  // answer there would never be read.
  bool CanSend() const { return resolved_ && !portBusy_; }
  SendResult Send(std::span<const std::uint8_t> bytes);
  // The messages in order, as one datagram each.
  void SendQueued(const MessageQueue& queue);

  bool PortBusy() const { return portBusy_; }
  std::uint16_t WantedPort() const { return wantedPort_; }
  std::uint16_t LocalPort() const;
  std::string LocalAddress() const;
  const std::string& RemoteHost() const { return remoteHost_; }
  std::uint16_t RemotePort() const { return remotePort_; }
  // The receive buffer the kernel granted, in bytes (0 when unbound).
  int ReceiveBufferBytes() const;
  // Datagrams read so far.
  std::uint64_t Received() const { return received_; }

 private:
  static constexpr int kBatch = 32;

  void ReadPending();
  void UpdateDestination();
  bool FromRemote(const sockaddr_storage& sender) const;

  Receiver receiver_;
  bool checkPort_;
  QUdpSocket socket_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::string remoteHost_;
  QHostAddress remoteAddress_;
  std::uint16_t remotePort_ = 0;
  std::uint16_t wantedPort_ = 0;
  bool portBusy_ = false;
  bool resolved_ = false;
  int lookupGeneration_ = 0;
  int socketGeneration_ = 0;
  bool remoteIsV4_ = false;
  std::uint32_t remoteV4_ = 0;
  Q_IPV6ADDR remoteV6_{};
  sockaddr_storage destination_{};
  socklen_t destinationLength_ = 0;
  std::uint64_t received_ = 0;
  std::vector<RecordBuffer> slots_;  // one datagram each
  std::array<iovec, kBatch> iov_{};
  std::array<mmsghdr, kBatch> msgs_{};
  std::array<sockaddr_storage, kBatch> senders_{};
  std::array<Datagram, kBatch> batch_{};
  std::vector<iovec> sendIov_;
  std::vector<mmsghdr> sendMsgs_;
};

}  // namespace orvanta
