#include "channels/datasockets.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "base/data_folder.h"
#include "base/files.h"
#include "tracking/channel_table.h"
#include "tracking/record_cutter.h"
#include "tracking/wire_records.h"

namespace orvanta {

namespace {

// A burst of datagrams must fit in the kernel while the UI thread is busy;
// the default (about 200 kB) holds barely 2,500 positions. A server that
// starts by announcing 10,000 objects and goes on at 100,000 positions a
// second queues some 40 MB of datagrams (the kernel counts its own overhead)
// while the control creates the objects. Only a backlog takes the memory.
constexpr int kUdpReceiveBuffer = 32 * 1024 * 1024;
// A server that stops reading its socket must not make our unsent replies
// grow without bound: beyond this much pending output we stop reading its
// records until it catches up, so its own replies are never dropped. Alerts
// caused by other channels can still pile up; past the hard limit they are.
constexpr qint64 kMaxTcpBacklog = 4 * 1024 * 1024;
constexpr qint64 kHardTcpBacklog = 4 * kMaxTcpBacklog;
// Datagrams taken per notification, so a flood cannot starve the UI; the
// notifier fires again for the rest.
constexpr int kMaxDatagramsPerNotification = 4096;
// Room for any datagram we accept and more, so a longer one shows as such.
constexpr qint64 kDatagramBufferSize = kRecordBufferSize;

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

bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string hostText(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return (isV4 ? QHostAddress(v4) : address).toString().toStdString();
}

// Asks for a receive buffer of `bytes`; the forcing option lifts the
// system-wide cap when we may, the plain one is capped by it otherwise.
void growReceiveBuffer(qintptr fd, int bytes) {
  if (fd < 0) return;
#ifdef SO_RCVBUFFORCE
  if (::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0) return;
#endif
  ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

}  // namespace

// Messages taken during a batch, each kept whole, sent when the batch ends.
class ReplyQueue {
 public:
  void add(std::span<const std::uint8_t> bytes) {
    parts_.push_back({bytes_.size(), bytes.size()});
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  bool empty() const { return parts_.empty(); }
  std::size_t count() const { return parts_.size(); }
  std::span<const std::uint8_t> part(std::size_t i) const {
    return std::span<const std::uint8_t>(bytes_.data() + parts_[i].first, parts_[i].second);
  }
  std::span<const std::uint8_t> all() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> parts_;
};

// One channel component. The registry of Tdatasockets owns them.
class DataChannel {
 public:
  DataChannel(Tdatasockets& owner, std::string name, ChannelRef::Kind kind, std::string key)
      : owner_(owner), name_(std::move(name)), kind_(kind), key_(std::move(key)), keyBlank_(isBlank(key_)) {}
  virtual ~DataChannel() = default;

  const std::string& componentName() const { return name_; }
  void setComponentName(std::string name) { name_ = std::move(name); }
  ChannelRef::Kind kind() const { return kind_; }
  const std::string& key() const { return key_; }

  // One message now.
  virtual SendResult send(std::span<const std::uint8_t> bytes) = 0;
  // Whether a reply queued now could be sent at the end of the batch.
  virtual bool canSend() const = 0;
  // The queued messages of a batch, in order, as few calls as it takes.
  virtual void sendQueued(const ReplyQueue& queue) = 0;
  // Last words before the module closes; true when they went out.
  virtual bool sendCloseNotice() = 0;
  // How the channel stands now.
  virtual ChannelStatus status() const = 0;

 protected:
  // A batch handed to the engine: a plain count, no lock, no signal.
  void countBatch(std::size_t records) {
    recordsTaken_ += records;
    lastRecordMs_ = wallClockMs();
  }
  ChannelStatus baseStatus() const {
    ChannelStatus s;
    s.name = name_;
    s.kind = kind_;
    s.records = recordsTaken_;
    s.lastRecordMs = lastRecordMs_;
    return s;
  }

  Tdatasockets& owner_;
  std::string name_;
  ChannelRef::Kind kind_;
  std::string key_;
  bool keyBlank_;
  std::uint64_t recordsTaken_ = 0;
  std::int64_t lastRecordMs_ = 0;
};

// The replies of one batch from one channel. Replies and alerts for that
// channel keep their order; alerts for the other server channels follow
// them. Everything leaves at Flush, once the engine has logged the batch.
class BatchReplies final : public ReplySink {
 public:
  BatchReplies(Tdatasockets& module, DataChannel& channel) : module_(module), channel_(channel) {}

  bool Reply(std::span<const std::uint8_t> bytes) override {
    if (!channel_.canSend()) return false;
    own_.add(bytes);
    return true;
  }
  void SendToAllServers(std::span<const std::uint8_t> bytes) override {
    if (channel_.kind() != ChannelRef::Kind::Loopback) own_.add(bytes);
    others_.add(bytes);
  }
  void Flush() override {
    channel_.sendQueued(own_);
    if (others_.empty()) return;
    for (const auto& channel : module_.channels_)
      if (channel.get() != &channel_ && channel->kind() != ChannelRef::Kind::Loopback) channel->sendQueued(others_);
  }

 private:
  Tdatasockets& module_;
  DataChannel& channel_;
  ReplyQueue own_, others_;
};

// Landmark alerts raised outside any batch go out at once.
class DirectSink final : public ReplySink {
 public:
  explicit DirectSink(Tdatasockets& module) : module_(module) {}
  bool Reply(std::span<const std::uint8_t>) override { return true; }
  void SendToAllServers(std::span<const std::uint8_t> bytes) override { module_.SendToAllServers(bytes); }
  void Flush() override {}

 private:
  Tdatasockets& module_;
};

class UdpChannel final : public DataChannel {
 public:
  UdpChannel(Tdatasockets& owner, std::string name, ChannelRef::Kind kind, std::string key)
      : DataChannel(owner, std::move(name), kind, std::move(key)), batchData_(kBatch) {
    for (int i = 0; i < kBatch; ++i) iov_[i] = {slot(i).data(), kDatagramBufferSize};
  }
  ~UdpChannel() override {
    notifier_.reset();
    socket_.close();
  }

  // Rebinds the local port (on all addresses, or loopback only) and points
  // the channel at its remote host and port.
  void configure(const std::string& host, std::uint16_t localPort, std::uint16_t remotePort, bool loopbackOnly) {
    ++socketGeneration_;
    notifier_.reset();
    socket_.close();
    wantedPort_ = localPort;
    const QHostAddress bindAddress = loopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
    // Exclusive: a port taken by another program leaves the channel unbound,
    // and the operator is told which.
    portBusy_ = !socket_.bind(bindAddress, localPort, QAbstractSocket::DontShareAddress);
    if (!portBusy_) {
      growReceiveBuffer(socket_.socketDescriptor(), kUdpReceiveBuffer);
      // Datagrams are read straight from the socket, so its readiness is
      // watched here, for as long as anything waits in it; the socket's own
      // notification would stop when a read it did not see emptied it.
      notifier_ = std::make_unique<QSocketNotifier>(socket_.socketDescriptor(), QSocketNotifier::Read);
      QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readPending(); });
    } else {
      owner_.notice("UDP port " + std::to_string(localPort) + " could not be bound for " + name_ + ": " +
                    socket_.errorString().toStdString());
    }
    remotePort_ = remotePort;
    setRemoteHost(host);
  }

  void setRemotePort(std::uint16_t port) {
    remotePort_ = port;
    updateDestination();
  }

  // A channel whose port is busy sends nothing: the system would bind it to
  // some free port on the first datagram, and what peers answer there would
  // never be read.
  SendResult send(std::span<const std::uint8_t> bytes) override {
    if (!canSend()) return SendResult::Failed;
    if (destinationLength_ > 0 && socket_.state() == QAbstractSocket::BoundState) {
      const ssize_t n = ::sendto(static_cast<int>(socket_.socketDescriptor()), bytes.data(), bytes.size(), MSG_DONTWAIT,
                                 reinterpret_cast<const sockaddr*>(&destination_), destinationLength_);
      return n == static_cast<ssize_t>(bytes.size()) ? SendResult::Sent : SendResult::Failed;
    }
    const qint64 n = socket_.writeDatagram(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<qint64>(bytes.size()), remoteAddress_, remotePort_);
    return n == static_cast<qint64>(bytes.size()) ? SendResult::Sent : SendResult::Failed;
  }

  bool canSend() const override { return resolved_ && !portBusy_; }

  // A reply per record is the hot path: a batch's replies go out together,
  // as many per system call as the socket takes.
  void sendQueued(const ReplyQueue& queue) override {
    if (queue.empty()) return;
    if (destinationLength_ == 0 || socket_.state() != QAbstractSocket::BoundState) {
      for (std::size_t i = 0; i < queue.count(); ++i) send(queue.part(i));
      return;
    }
    replyIov_.resize(queue.count());
    replyMsgs_.resize(queue.count());
    for (std::size_t i = 0; i < queue.count(); ++i) {
      const std::span<const std::uint8_t> part = queue.part(i);
      replyIov_[i] = {const_cast<std::uint8_t*>(part.data()), part.size()};
      replyMsgs_[i] = {};
      replyMsgs_[i].msg_hdr.msg_name = &destination_;
      replyMsgs_[i].msg_hdr.msg_namelen = destinationLength_;
      replyMsgs_[i].msg_hdr.msg_iov = &replyIov_[i];
      replyMsgs_[i].msg_hdr.msg_iovlen = 1;
    }
    std::size_t sent = 0;
    // Bounded: a socket that takes nothing drops the rest, as a datagram may be.
    for (int attempt = 0; sent < queue.count() && attempt < 4; ++attempt) {
      const int n = ::sendmmsg(static_cast<int>(socket_.socketDescriptor()), replyMsgs_.data() + sent,
                               static_cast<unsigned>(queue.count() - sent), MSG_DONTWAIT);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }

  bool sendCloseNotice() override {
    std::array<std::uint8_t, kCodeSize> notice{};
    encodeCodeOnly(MessageCode::CloseNotice, notice);
    return send(notice) == SendResult::Sent;
  }

  ChannelStatus status() const override {
    // A channel whose port was taken stays busy even when a send has since
    // given its socket a port of the system's choosing.
    ChannelStatus s = baseStatus();
    s.host = remoteHost_;
    s.port = portBusy_ ? wantedPort_ : socket_.localPort();
    s.remotePort = remotePort_;
    s.state = portBusy_ ? ChannelStatus::State::PortBusy : ChannelStatus::State::Listening;
    return s;
  }

  std::uint16_t localPort() const {
    return socket_.state() == QAbstractSocket::BoundState ? socket_.localPort() : 0;
  }
  std::string localAddress() const {
    return socket_.state() == QAbstractSocket::BoundState ? hostText(socket_.localAddress()) : std::string();
  }
  int receiveBufferBytes() const {
    if (socket_.state() != QAbstractSocket::BoundState) return 0;
    int value = 0;
    socklen_t len = sizeof value;
    if (::getsockopt(static_cast<int>(socket_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &value, &len) != 0) return 0;
    return value;
  }

 private:
  static constexpr int kBatch = 32;

  void setRemoteHost(const std::string& host) {
    remoteHost_ = host;
    ++lookupGeneration_;
    resolved_ = remoteAddress_.setAddress(QString::fromStdString(host));
    updateDestination();
    if (resolved_ || host.empty()) return;
    // A host name: look it up without blocking the UI thread. Until it is
    // known, nothing is sent and no datagram passes the source check.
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
      updateDestination();
    });
  }

  // The remote address in the socket's own family, for sends and for the
  // source check of datagrams read straight from the socket.
  void updateDestination() {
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

  bool fromRemote(const sockaddr_storage& sender) const {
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
    return same && (kind_ != ChannelRef::Kind::Loopback || port == remotePort_);
  }

  // Cuts a datagram received into `slot` and adds its record to the batch.
  void take(RecordBuffer& slot, std::size_t n, bool truncated, bool fromRemoteHost) {
    ++owner_.receivedDatagrams_;
    if (n == 0) return;
    ReceivedRecord record;
    if (!fromRemoteHost || keyBlank_ || truncated || n > kLargestDatagram || !cutDatagramInPlace(slot, n, record)) {
      ++owner_.ignoredDatagrams_;
      return;
    }
    records_.push_back(record);
  }

  void deliverBatch() {
    if (records_.empty()) return;
    countBatch(records_.size());
    const ChannelRef channel{kind_, key_, remoteHost_};
    if (kind_ == ChannelRef::Kind::Loopback) {
      NoReplies none;
      owner_.handler_.Process({RecordOrigin::Source::Replay, channel}, records_, none);
    } else {
      BatchReplies replies(owner_, *this);
      owner_.handler_.Process({RecordOrigin::Source::Server, channel}, records_, replies);
    }
    records_.clear();
  }

  RecordBuffer& slot(int i) { return batchData_[static_cast<std::size_t>(i)]; }

  void readPending() {
    if (socket_.state() != QAbstractSocket::BoundState) return;
    const int generation = socketGeneration_;
    // In batches, a bounded number per notification so a flood cannot
    // starve the UI; the notifier fires again for the rest.
    for (int taken = 0; taken < kMaxDatagramsPerNotification;) {
      if (generation != socketGeneration_ || socket_.state() != QAbstractSocket::BoundState) return;
      for (int i = 0; i < kBatch; ++i) {
        msgs_[i] = {};
        msgs_[i].msg_hdr.msg_name = &senders_[i];
        msgs_[i].msg_hdr.msg_namelen = sizeof senders_[i];
        msgs_[i].msg_hdr.msg_iov = &iov_[i];
        msgs_[i].msg_hdr.msg_iovlen = 1;
      }
      const int got = ::recvmmsg(static_cast<int>(socket_.socketDescriptor()), msgs_.data(), kBatch, MSG_DONTWAIT, nullptr);
      if (got <= 0) return;
      for (int i = 0; i < got; ++i)
        take(slot(i), msgs_[i].msg_len, (msgs_[i].msg_hdr.msg_flags & MSG_TRUNC) != 0, fromRemote(senders_[i]));
      deliverBatch();
      taken += got;
      if (got < kBatch) return;
    }
  }

  QUdpSocket socket_;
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
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<RecordBuffer> batchData_;  // one datagram each
  std::array<iovec, kBatch> iov_{};
  std::array<mmsghdr, kBatch> msgs_{};
  std::array<sockaddr_storage, kBatch> senders_{};
  std::vector<ReceivedRecord> records_;  // the batch being handed out
  std::vector<iovec> replyIov_;
  std::vector<mmsghdr> replyMsgs_;
};

class TcpChannel final : public DataChannel {
 public:
  TcpChannel(Tdatasockets& owner, std::string name, std::string key)
      : DataChannel(owner, std::move(name), ChannelRef::Kind::Tcp, std::move(key)) {
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Bounded: when the control falls behind, TCP flow control slows the
    // server instead of our memory growing.
    socket_.setReadBufferSize(256 * 1024);
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, [this] { connectNow(); });
    QObject::connect(&socket_, &QTcpSocket::connected, [this] { onConnected(); });
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { readPending(); });
    // Replies drained: take in what waited while the server was not reading.
    QObject::connect(&socket_, &QTcpSocket::bytesWritten, [this](qint64) {
      if (socket_.bytesToWrite() <= kMaxTcpBacklog / 2 && socket_.bytesAvailable() > 0) readPending();
    });
    QObject::connect(&socket_, &QAbstractSocket::stateChanged, [this](QAbstractSocket::SocketState s) {
      if (s == QAbstractSocket::UnconnectedState) scheduleRetry();
    });
    // Connection errors are not shown: the channel just tries again later.
    QObject::connect(&socket_, &QAbstractSocket::errorOccurred, [](QAbstractSocket::SocketError) {});
    tornRecord_.setSingleShot(true);
    QObject::connect(&tornRecord_, &QTimer::timeout, [this] { dropTornRecord(monotonicMs()); });
  }
  ~TcpChannel() override {
    active_ = false;
    retry_.stop();
    tornRecord_.stop();
    socket_.disconnect();
    socket_.abort();
  }

  // Deactivate, set host and port, activate: a fresh connection attempt.
  void configure(const std::string& host, std::uint16_t port) {
    active_ = false;
    retry_.stop();
    socket_.abort();
    host_ = host;
    port_ = port;
    backoffMs_ = owner_.reconnect_.firstMs;
    active_ = true;
    attempts_ = 0;
    connectNow();
  }

  bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  int connectionAttempts() const { return attempts_; }

  ChannelStatus status() const override {
    ChannelStatus s = baseStatus();
    s.host = host_;
    s.port = port_;
    if (connected()) {
      s.state = ChannelStatus::State::Connected;
    } else if (retry_.isActive()) {
      s.state = ChannelStatus::State::Reconnecting;
      s.retrySeconds = std::max(1, (retry_.remainingTime() + 999) / 1000);
    } else {
      s.state = ChannelStatus::State::Connecting;
    }
    return s;
  }

  SendResult send(std::span<const std::uint8_t> bytes) override {
    if (!canSend()) return SendResult::Failed;
    const qint64 n = socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return n == static_cast<qint64>(bytes.size()) ? SendResult::Sent : SendResult::Failed;
  }

  bool canSend() const override { return connected() && socket_.bytesToWrite() <= kHardTcpBacklog; }

  // The whole batch in one write; it leaves from the event loop.
  void sendQueued(const ReplyQueue& queue) override {
    if (!queue.empty()) send(queue.all());
  }

  bool sendCloseNotice() override {
    active_ = false;
    retry_.stop();
    if (!connected()) return false;
    std::array<std::uint8_t, kCodeSize> notice{};
    encodeCodeOnly(MessageCode::CloseNotice, notice);
    if (send(notice) != SendResult::Sent) return false;
    // Unread input at close would make the kernel reset the connection and
    // could cost the peer our notice; take it off first.
    socket_.readAll();
    socket_.flush();
    if (socket_.bytesToWrite() > 0) socket_.waitForBytesWritten(200);
    socket_.disconnectFromHost();
    return true;
  }

 private:
  void connectNow() {
    if (!active_ || owner_.closing_) return;
    if (socket_.state() != QAbstractSocket::UnconnectedState) return;
    cutter_.reset();
    tornRecord_.stop();
    ++attempts_;
    socket_.connectToHost(QString::fromStdString(host_), port_);
  }

  void scheduleRetry() {
    if (!active_ || owner_.closing_ || retry_.isActive()) return;
    retry_.start(backoffMs_);
    backoffMs_ = std::min(backoffMs_ * 2, owner_.reconnect_.maxMs);
  }

  void onConnected() {
    backoffMs_ = owner_.reconnect_.firstMs;
    peerHost_ = hostText(socket_.peerAddress());
    cutter_.reset();
    tornRecord_.stop();
    owner_.AnnounceMap(owner_.handler_.CurrentMapForAnnounce());
  }

  void readPending() {
    while (socket_.state() == QAbstractSocket::ConnectedState && socket_.bytesAvailable() > 0) {
      // A server that does not read our replies is not read either: TCP flow
      // control then slows it, and no reply is ever dropped. The backlog
      // stays within the limit plus the replies of one read.
      if (socket_.bytesToWrite() > kMaxTcpBacklog) break;
      const qint64 n = socket_.read(reinterpret_cast<char*>(readBuffer_.data()), static_cast<qint64>(readBuffer_.size()));
      if (n <= 0) break;
      owner_.receivedBytes_ += static_cast<std::uint64_t>(n);
      if (keyBlank_) continue;
      // One read is one batch.
      const std::int64_t now = monotonicMs();
      dropTornRecord(now);
      cutter_.feed(
          std::span<const std::uint8_t>(readBuffer_.data(), static_cast<std::size_t>(n)),
          [this](const ReceivedRecord& r) {
            records_.push_back(r);
            return true;
          },
          now);
      if (!records_.empty()) {
        countBatch(records_.size());
        BatchReplies replies(owner_, *this);
        owner_.handler_.Process({RecordOrigin::Source::Server, ChannelRef{ChannelRef::Kind::Tcp, key_, peerHost_}},
                                records_, replies);
        records_.clear();
      }
    }
    // A partial record waits a while for its rest, not for ever: a server
    // that tore a record must not have its next records taken for the rest.
    if (cutter_.heldBytes() > 0)
      tornRecord_.start(owner_.tornRecordWaitMs_ + 10);
    else
      tornRecord_.stop();
  }

  void dropTornRecord(std::int64_t now) {
    if (cutter_.dropIfStale(now, owner_.tornRecordWaitMs_))
      owner_.notice("Incomplete record from " + peerHost_ + " dropped on " + name_ + ": the rest did not come within " +
                    std::to_string(owner_.tornRecordWaitMs_) + " ms");
  }


  QTcpSocket socket_;
  QTimer retry_;
  std::string host_;
  std::uint16_t port_ = 0;
  std::string peerHost_;
  bool active_ = false;
  int backoffMs_ = 1000;
  int attempts_ = 0;
  StreamCutter cutter_;
  QTimer tornRecord_;
  std::vector<ReceivedRecord> records_;  // the read being handed out
  std::array<std::uint8_t, kRecordBufferSize> readBuffer_{};
};

Tdatasockets::Tdatasockets(RecordBatchHandler& handler, QObject* parent)
    : Tdatasockets(handler, LoopbackPorts{}, ReconnectDelays{}, parent) {}

Tdatasockets::Tdatasockets(RecordBatchHandler& handler, LoopbackPorts loopback, ReconnectDelays reconnect,
                           QObject* parent)
    : QObject(parent),
      handler_(handler),
      loopbackPorts_(loopback),
      reconnect_(reconnect),
      directReplies_(std::make_unique<DirectSink>(*this)) {
  setObjectName("datasockets");
}

ReplySink& Tdatasockets::DirectReplies() { return *directReplies_; }

void Tdatasockets::SetNoticeHandler(std::function<void(const std::string&)> handler) {
  noticeHandler_ = std::move(handler);
  if (!noticeHandler_) return;
  for (const std::string& line : std::exchange(pendingNotices_, {})) noticeHandler_(line);
}

void Tdatasockets::notice(const std::string& line) {
  if (noticeHandler_)
    noticeHandler_(line);
  else if (pendingNotices_.size() < 100)
    pendingNotices_.push_back(line);
}

Tdatasockets::~Tdatasockets() {
  // DataModuleDestroy: a CloseNotice on every channel in component order. A
  // channel that cannot send does not keep the others from theirs.
  closing_ = true;
  for (const auto& channel : channels_) {
    try {
      channel->sendCloseNotice();
    } catch (...) {
    }
  }
  channels_.clear();
}

namespace {
// The table's lines; a missing table is created with its default line first.
std::vector<std::string> channelTableLines(const std::string& path, const char* defaultLine) {
  std::vector<std::string> lines;
  if (!fileExists(path)) writeTextLines(path, {defaultLine});
  readTextLines(path, lines);
  return lines;
}
}  // namespace

void Tdatasockets::CreateChannels(const FilePaths& paths, bool tcpEnabled, bool udpEnabled) {
  const std::vector<std::string> tcpLines = channelTableLines(paths.TcpChannelsFile, kDefaultTcpLine);
  if (tcpEnabled)
    for (const ChannelConfig& c : ChannelConfigsFrom(tcpLines, ChannelKind::Tcp))
      ConfigureTcpChannel(c.key, c.host, c.port);
  EnsureLoopbackChannels();
  const std::vector<std::string> udpLines = channelTableLines(paths.UdpChannelsFile, kDefaultUdpLine);
  if (udpEnabled)
    for (const ChannelConfig& c : ChannelConfigsFrom(udpLines, ChannelKind::Udp))
      ConfigureUdpChannel(c.key, c.host, c.port, c.remotePort);
}

DataChannel* Tdatasockets::findByKey(const char* prefix, std::string_view key) const {
  lookupName_.assign(prefix);
  lookupName_.append(key);
  return channels_.find(lookupName_);
}

void Tdatasockets::ConfigureTcpChannel(const std::string& key, const std::string& host, std::uint16_t remotePort) {
  if (remotePort == 0) return;
  const std::string name = kTcpPrefix + key;
  DataChannel* found = findChannel(name);
  if (!found) found = &channels_.add(std::make_unique<TcpChannel>(*this, name, key));
  if (found->kind() == ChannelRef::Kind::Tcp) static_cast<TcpChannel*>(found)->configure(host, remotePort);
}

void Tdatasockets::ConfigureUdpChannel(const std::string& key, const std::string& host, std::uint16_t localPort,
                                       std::uint16_t remotePort) {
  if (remotePort == 0) return;
  const std::string name = kUdpPrefix + key;
  DataChannel* found = findChannel(name);
  if (!found) found = &channels_.add(std::make_unique<UdpChannel>(*this, name, ChannelRef::Kind::Udp, key));
  if (found->kind() == ChannelRef::Kind::Udp) static_cast<UdpChannel*>(found)->configure(host, localPort, remotePort, false);
}

void Tdatasockets::EnsureLoopbackChannels() {
  if (findChannel(kLoopback1) || findChannel(kLoopback2)) return;
  // Internal to the control: bound to the loopback interface only, each
  // sending to the other's port (the system's pick when the port is 0).
  auto& first = static_cast<UdpChannel&>(
      channels_.add(std::make_unique<UdpChannel>(*this, kLoopback1, ChannelRef::Kind::Loopback, "LOCAL1")));
  auto& second = static_cast<UdpChannel&>(
      channels_.add(std::make_unique<UdpChannel>(*this, kLoopback2, ChannelRef::Kind::Loopback, "LOCAL2")));
  first.configure("127.0.0.1", loopbackPorts_.first, loopbackPorts_.second, true);
  second.configure("127.0.0.1", loopbackPorts_.second, loopbackPorts_.first, true);
  if (loopbackPorts_.first == 0 || loopbackPorts_.second == 0) {
    loopbackPorts_ = {first.localPort(), second.localPort()};
    first.setRemotePort(loopbackPorts_.second);
    second.setRemotePort(loopbackPorts_.first);
  }
}

Tdatasockets::LoopbackPorts Tdatasockets::loopbackPorts() const { return loopbackPorts_; }

std::vector<ChannelStatus> Tdatasockets::ChannelStatuses() const {
  std::vector<ChannelStatus> statuses;
  for (const auto& channel : channels_)
    if (channel->kind() != ChannelRef::Kind::Loopback) statuses.push_back(channel->status());
  return statuses;
}

int Tdatasockets::tcpConnectionAttempts(std::string_view key) const {
  const DataChannel* channel = findByKey(kTcpPrefix, key);
  if (!channel || channel->kind() != ChannelRef::Kind::Tcp) return 0;
  return static_cast<const TcpChannel*>(channel)->connectionAttempts();
}

DataChannel* Tdatasockets::findUdp(std::string_view key) const {
  DataChannel* channel = nullptr;
  if (key == "LOCAL1")
    channel = findChannel(kLoopback1);
  else if (key == "LOCAL2")
    channel = findChannel(kLoopback2);
  else
    channel = findByKey(kUdpPrefix, key);
  return channel && channel->kind() != ChannelRef::Kind::Tcp ? channel : nullptr;
}

SendResult Tdatasockets::SendUdp(std::string_view key, std::span<const std::uint8_t> bytes) {
  DataChannel* channel = findUdp(key);
  return channel ? channel->send(bytes) : SendResult::NoChannel;
}

SendResult Tdatasockets::SendUdpBatch(std::string_view key, std::span<const std::span<const std::uint8_t>> datagrams) {
  DataChannel* channel = findUdp(key);
  if (!channel) return SendResult::NoChannel;
  if (!channel->canSend()) return SendResult::Failed;
  ReplyQueue queue;
  for (const auto& datagram : datagrams) queue.add(datagram);
  channel->sendQueued(queue);
  return SendResult::Sent;
}

SendResult Tdatasockets::SendTcp(std::string_view key, std::span<const std::uint8_t> bytes) {
  DataChannel* channel = findByKey(kTcpPrefix, key);
  if (!channel || channel->kind() != ChannelRef::Kind::Tcp) return SendResult::NoChannel;
  return channel->send(bytes);
}

void Tdatasockets::AnnounceMap(const std::string& mapName) {
  RecordBuffer buffer{};
  for (const auto& channel : channels_) {
    if (channel->kind() == ChannelRef::Kind::Loopback) continue;
    const std::size_t n = encodeRecord(makeIdentifyReply(channel->key(), mapName), buffer);
    // A channel that cannot take it (not connected yet) is skipped; the
    // others still hear of the map.
    channel->send(std::span<const std::uint8_t>(buffer.data(), n));
  }
}

void Tdatasockets::SendToAllServers(std::span<const std::uint8_t> bytes) {
  for (const auto& channel : channels_)
    if (channel->kind() != ChannelRef::Kind::Loopback) channel->send(bytes);
}

std::string Tdatasockets::channelName(std::size_t index) const {
  return index < channels_.size() ? channels_.at(index).componentName() : std::string();
}

bool Tdatasockets::isTcpConnected(std::string_view key) const {
  const DataChannel* channel = findByKey(kTcpPrefix, key);
  return channel && channel->kind() == ChannelRef::Kind::Tcp && static_cast<const TcpChannel*>(channel)->connected();
}

std::uint16_t Tdatasockets::udpLocalPort(const std::string& componentName) const {
  const DataChannel* channel = findChannel(componentName);
  if (!channel || channel->kind() == ChannelRef::Kind::Tcp) return 0;
  return static_cast<const UdpChannel*>(channel)->localPort();
}

std::string Tdatasockets::udpLocalAddress(const std::string& componentName) const {
  const DataChannel* channel = findChannel(componentName);
  if (!channel || channel->kind() == ChannelRef::Kind::Tcp) return std::string();
  return static_cast<const UdpChannel*>(channel)->localAddress();
}

int Tdatasockets::udpReceiveBufferBytes(const std::string& componentName) const {
  const DataChannel* channel = findChannel(componentName);
  if (!channel || channel->kind() == ChannelRef::Kind::Tcp) return 0;
  return static_cast<const UdpChannel*>(channel)->receiveBufferBytes();
}

}  // namespace orvanta
