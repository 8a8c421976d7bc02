#include "channels/udp_endpoint.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QSocketNotifier>

#include <cstring>

namespace orvanta {

namespace {

// A burst of datagrams must fit in the kernel while the control is busy;
// the default (about 200 kB) holds barely 2,500 positions. A server that
// starts by announcing 10,000 objects and goes on at 100,000 positions a
// second queues some 40 MB of datagrams (the kernel counts its own overhead)
// while the control creates the objects. Only a backlog takes the memory.
constexpr int kUdpReceiveBuffer = 32 * 1024 * 1024;
// Datagrams taken per notification, so that a flood cannot starve the
// thread's other work; the notifier fires again for the rest.
constexpr int kMaxDatagramsPerNotification = 4096;

// Asks for a receive buffer of `bytes`; the forcing option lifts the
// system-wide cap when we may, the plain one is capped by it otherwise.
void growReceiveBuffer(qintptr fd, int bytes) {
  if (fd < 0) return;
#ifdef SO_RCVBUFFORCE
  if (::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0) return;
#endif
  ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

std::string hostText(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return (isV4 ? QHostAddress(v4) : address).toString().toStdString();
}

}  // namespace

UdpEndpoint::UdpEndpoint(Receiver receiver, bool checkPort)
    : receiver_(std::move(receiver)), checkPort_(checkPort), slots_(kBatch) {
  // Datagrams go straight to the peer: no proxy is ever asked for.
  socket_.setProxy(QNetworkProxy::NoProxy);
  for (int i = 0; i < kBatch; ++i) iov_[static_cast<std::size_t>(i)] = {slots_[static_cast<std::size_t>(i)].data(), kRecordBufferSize};
}

UdpEndpoint::~UdpEndpoint() {
  notifier_.reset();
  socket_.close();
}

std::string UdpEndpoint::Bind(std::uint16_t localPort, bool loopbackOnly) {
  ++socketGeneration_;
  notifier_.reset();
  socket_.close();
  wantedPort_ = localPort;
  const QHostAddress address = loopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
  portBusy_ = !socket_.bind(address, localPort, QAbstractSocket::DontShareAddress);
  if (portBusy_) return socket_.errorString().toStdString();
  growReceiveBuffer(socket_.socketDescriptor(), kUdpReceiveBuffer);
  // Datagrams are read straight from the socket, so its readiness is
  // watched here, for as long as anything waits in it; the socket's own
  // notification would stop when a read it did not see emptied it.
  notifier_ = std::make_unique<QSocketNotifier>(socket_.socketDescriptor(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadPending(); });
  UpdateDestination();
  return {};
}

void UdpEndpoint::SetRemote(const std::string& host, std::uint16_t port) {
  remotePort_ = port;
  remoteHost_ = host;
  ++lookupGeneration_;
  resolved_ = remoteAddress_.setAddress(QString::fromStdString(host));
  UpdateDestination();
  if (resolved_ || host.empty()) return;
  const int generation = lookupGeneration_;
  QHostInfo::lookupHost(QString::fromStdString(host), &socket_, [this, generation](const QHostInfo& info) {
    if (generation != lookupGeneration_ || info.addresses().isEmpty()) return;
    remoteAddress_ = info.addresses().constFirst();
    for (const QHostAddress& a : info.addresses())
      if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        remoteAddress_ = a;
        break;
      }
    resolved_ = true;
    UpdateDestination();
  });
}

void UdpEndpoint::SetRemotePort(std::uint16_t port) {
  remotePort_ = port;
  UpdateDestination();
}

// The remote address in the socket's own family, for sends and for the
// source check of datagrams read straight from the socket.
void UdpEndpoint::UpdateDestination() {
  destinationLength_ = 0;
  remoteIsV4_ = false;
  if (!resolved_) return;
  bool isV4 = false;
  remoteV4_ = remoteAddress_.toIPv4Address(&isV4);
  remoteIsV4_ = isV4;
  remoteV6_ = remoteAddress_.toIPv6Address();
  if (socket_.state() != QAbstractSocket::BoundState) return;
  sockaddr_storage local{};
  socklen_t len = sizeof local;
  if (::getsockname(static_cast<int>(socket_.socketDescriptor()), reinterpret_cast<sockaddr*>(&local), &len) != 0) return;
  std::memset(&destination_, 0, sizeof destination_);
  if (local.ss_family == AF_INET && remoteIsV4_) {
    auto& a = reinterpret_cast<sockaddr_in&>(destination_);
    a.sin_family = AF_INET;
    a.sin_port = htons(remotePort_);
    a.sin_addr.s_addr = htonl(remoteV4_);
    destinationLength_ = sizeof(sockaddr_in);
  } else if (local.ss_family == AF_INET6) {
    auto& a = reinterpret_cast<sockaddr_in6&>(destination_);
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(remotePort_);
    std::memcpy(&a.sin6_addr, &remoteV6_, 16);
    if (remoteIsV4_) {  // IPv4 through the dual-stack socket
      std::memset(&a.sin6_addr, 0, 10);
      std::memset(reinterpret_cast<std::uint8_t*>(&a.sin6_addr) + 10, 0xff, 2);
      const std::uint32_t v4 = htonl(remoteV4_);
      std::memcpy(reinterpret_cast<std::uint8_t*>(&a.sin6_addr) + 12, &v4, 4);
    }
    destinationLength_ = sizeof(sockaddr_in6);
  }
}

bool UdpEndpoint::FromRemote(const sockaddr_storage& sender) const {
  if (!resolved_) return false;
  std::uint16_t port = 0;
  bool same = false;
  if (sender.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(sender);
    same = remoteIsV4_ && ntohl(a.sin_addr.s_addr) == remoteV4_;
    port = ntohs(a.sin_port);
  } else if (sender.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(sender);
    if (IN6_IS_ADDR_V4MAPPED(&a.sin6_addr)) {
      std::uint32_t v4 = 0;
      std::memcpy(&v4, reinterpret_cast<const std::uint8_t*>(&a.sin6_addr) + 12, 4);
      same = remoteIsV4_ && ntohl(v4) == remoteV4_;
    } else {
      same = !remoteIsV4_ && std::memcmp(&a.sin6_addr, &remoteV6_, 16) == 0;
    }
    port = ntohs(a.sin6_port);
  }
  return same && (!checkPort_ || port == remotePort_);
}

void UdpEndpoint::ReadPending() {
  if (socket_.state() != QAbstractSocket::BoundState) return;
  const int generation = socketGeneration_;
  for (int taken = 0; taken < kMaxDatagramsPerNotification;) {
    // The receiver may have rebound the socket.
    if (generation != socketGeneration_ || socket_.state() != QAbstractSocket::BoundState) return;
    for (std::size_t i = 0; i < kBatch; ++i) {
      msgs_[i] = {};
      msgs_[i].msg_hdr.msg_name = &senders_[i];
      msgs_[i].msg_hdr.msg_namelen = sizeof senders_[i];
      msgs_[i].msg_hdr.msg_iov = &iov_[i];
      msgs_[i].msg_hdr.msg_iovlen = 1;
    }
    const int got = ::recvmmsg(static_cast<int>(socket_.socketDescriptor()), msgs_.data(), kBatch, MSG_DONTWAIT, nullptr);
    if (got <= 0) return;
    for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i)
      batch_[i] = {&slots_[i], msgs_[i].msg_len, (msgs_[i].msg_hdr.msg_flags & MSG_TRUNC) != 0, FromRemote(senders_[i])};
    received_ += static_cast<std::uint64_t>(got);
    receiver_(std::span<const Datagram>(batch_.data(), static_cast<std::size_t>(got)));
    taken += got;
    if (got < kBatch) return;
  }
}

SendResult UdpEndpoint::Send(std::span<const std::uint8_t> bytes) {
  if (!CanSend()) return SendResult::Failed;
  if (destinationLength_ > 0 && socket_.state() == QAbstractSocket::BoundState) {
    const ssize_t n = ::sendto(static_cast<int>(socket_.socketDescriptor()), bytes.data(), bytes.size(), MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&destination_), destinationLength_);
    return n == static_cast<ssize_t>(bytes.size()) ? SendResult::Sent : SendResult::Failed;
  }
  const qint64 n = socket_.writeDatagram(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()),
                                         remoteAddress_, remotePort_);
  return n == static_cast<qint64>(bytes.size()) ? SendResult::Sent : SendResult::Failed;
}

// A reply per record is the hot path: a batch's replies go out together,
// as many per system call as the socket takes.
void UdpEndpoint::SendQueued(const MessageQueue& queue) {
  if (queue.empty() || !CanSend()) return;
  if (destinationLength_ == 0 || socket_.state() != QAbstractSocket::BoundState) {
    for (std::size_t i = 0; i < queue.count(); ++i) Send(queue.part(i));
    return;
  }
  sendIov_.resize(queue.count());
  sendMsgs_.resize(queue.count());
  for (std::size_t i = 0; i < queue.count(); ++i) {
    const std::span<const std::uint8_t> part = queue.part(i);
    sendIov_[i] = {const_cast<std::uint8_t*>(part.data()), part.size()};
    sendMsgs_[i] = {};
    sendMsgs_[i].msg_hdr.msg_name = &destination_;
    sendMsgs_[i].msg_hdr.msg_namelen = destinationLength_;
    sendMsgs_[i].msg_hdr.msg_iov = &sendIov_[i];
    sendMsgs_[i].msg_hdr.msg_iovlen = 1;
  }
  std::size_t sent = 0;
  // Bounded: a socket that takes nothing drops the rest, as a datagram may be.
  for (int attempt = 0; sent < queue.count() && attempt < 4; ++attempt) {
    const int n = ::sendmmsg(static_cast<int>(socket_.socketDescriptor()), sendMsgs_.data() + sent,
                             static_cast<unsigned>(queue.count() - sent), MSG_DONTWAIT);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
}

std::uint16_t UdpEndpoint::LocalPort() const {
  return socket_.state() == QAbstractSocket::BoundState ? socket_.localPort() : 0;
}

std::string UdpEndpoint::LocalAddress() const {
  return socket_.state() == QAbstractSocket::BoundState ? hostText(socket_.localAddress()) : std::string();
}

int UdpEndpoint::ReceiveBufferBytes() const {
  if (socket_.state() != QAbstractSocket::BoundState) return 0;
  int value = 0;
  socklen_t len = sizeof value;
  if (::getsockopt(static_cast<int>(socket_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &value, &len) != 0) return 0;
  return value;
}

}  // namespace orvanta
