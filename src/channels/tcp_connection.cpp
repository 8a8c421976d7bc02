#include "channels/tcp_connection.h"

#include <QHostAddress>
#include <QNetworkProxy>

namespace orvanta {

namespace {

// A server that stops reading its socket must not make our unsent replies
// grow without bound: beyond this much pending output we stop reading its
// records until it catches up, so its own replies are never dropped. Alerts
// caused by other channels can still pile up; past the hard limit they are.
constexpr qint64 kMaxTcpBacklog = 4 * 1024 * 1024;
constexpr qint64 kHardTcpBacklog = 4 * kMaxTcpBacklog;

std::string hostText(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return (isV4 ? QHostAddress(v4) : address).toString().toStdString();
}

}  // namespace

TcpConnection::TcpConnection(Handlers handlers, ReconnectDelays delays)
    : handlers_(std::move(handlers)), delays_(delays), backoffMs_(delays.firstMs) {
  // Straight to the server: no proxy is ever asked for.
  socket_.setProxy(QNetworkProxy::NoProxy);
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // Bounded: when the control falls behind, TCP flow control slows the
  // server instead of our memory growing.
  socket_.setReadBufferSize(256 * 1024);
  retry_.setSingleShot(true);
  QObject::connect(&retry_, &QTimer::timeout, [this] { ConnectNow(); });
  QObject::connect(&socket_, &QTcpSocket::connected, [this] {
    backoffMs_ = delays_.firstMs;
    peerHost_ = hostText(socket_.peerAddress());
    if (handlers_.connected) handlers_.connected(peerHost_);
  });
  QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { ReadPending(); });
  // Replies drained: take in what waited while the server was not reading.
  QObject::connect(&socket_, &QTcpSocket::bytesWritten, [this](qint64) {
    if (socket_.bytesToWrite() <= kMaxTcpBacklog / 2 && socket_.bytesAvailable() > 0) ReadPending();
  });
  QObject::connect(&socket_, &QAbstractSocket::stateChanged, [this](QAbstractSocket::SocketState s) {
    if (s == QAbstractSocket::UnconnectedState) ScheduleRetry();
  });
  // Connection errors are not shown: the channel just tries again later.
  QObject::connect(&socket_, &QAbstractSocket::errorOccurred, [](QAbstractSocket::SocketError) {});
}

TcpConnection::~TcpConnection() {
  active_ = false;
  retry_.stop();
  socket_.disconnect();
  socket_.abort();
}

void TcpConnection::Configure(const std::string& host, std::uint16_t port) {
  active_ = false;
  retry_.stop();
  socket_.abort();
  host_ = host;
  port_ = port;
  backoffMs_ = delays_.firstMs;
  active_ = true;
  attempts_ = 0;
  ConnectNow();
}

void TcpConnection::Deactivate() {
  active_ = false;
  retry_.stop();
}

void TcpConnection::ConnectNow() {
  if (!active_ || socket_.state() != QAbstractSocket::UnconnectedState) return;
  ++attempts_;
  socket_.connectToHost(QString::fromStdString(host_), port_);
}

void TcpConnection::ScheduleRetry() {
  if (!active_ || retry_.isActive()) return;
  retry_.start(backoffMs_);
  backoffMs_ = std::min(backoffMs_ * 2, delays_.maxMs);
}

void TcpConnection::ReadPending() {
  while (Connected() && socket_.bytesAvailable() > 0) {
    // The backlog stays within the limit plus the replies of one read.
    if (socket_.bytesToWrite() > kMaxTcpBacklog) break;
    const qint64 n = socket_.read(reinterpret_cast<char*>(readBuffer_.data()), static_cast<qint64>(readBuffer_.size()));
    if (n <= 0) break;
    received_ += static_cast<std::uint64_t>(n);
    handlers_.received(std::span<const std::uint8_t>(readBuffer_.data(), static_cast<std::size_t>(n)));
  }
}

bool TcpConnection::CanSend() const { return Connected() && socket_.bytesToWrite() <= kHardTcpBacklog; }

SendResult TcpConnection::Send(std::span<const std::uint8_t> bytes) {
  if (!CanSend()) return SendResult::Failed;
  const qint64 n = socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return n == static_cast<qint64>(bytes.size()) ? SendResult::Sent : SendResult::Failed;
}

bool TcpConnection::SendAndClose(std::span<const std::uint8_t> bytes) {
  Deactivate();
  if (!Connected() || Send(bytes) != SendResult::Sent) return false;
  // Unread input at close would make the kernel reset the connection and
  // could cost the peer our last words; take it off first.
  socket_.readAll();
  socket_.flush();
  if (socket_.bytesToWrite() > 0) socket_.waitForBytesWritten(200);
  socket_.disconnectFromHost();
  return true;
}

}  // namespace orvanta
