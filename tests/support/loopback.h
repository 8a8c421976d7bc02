// Playing a tracking server over real loopback sockets: waiting for bytes,
// datagrams and connections while the event loop runs (the channels live on
// the test's thread), and a TCP port that refuses until the server starts.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "support/records.h"

namespace orvanta::test {

inline QByteArray toQ(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

inline std::span<const std::uint8_t> spanOf(const QByteArray& a) {
  return {reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size())};
}

inline std::int32_t codeOf(const QByteArray& record) { return record.size() >= 4 ? readRecordCode(spanOf(record)) : -1; }

// Exactly n bytes from a connection, or what came before the deadline.
inline QByteArray readExactly(QTcpSocket& socket, qint64 n, int deadlineMs = 5000) {
  QByteArray out;
  (void)QTest::qWaitFor(
      [&] {
        out += socket.read(n - out.size());
        return out.size() >= n;
      },
      deadlineMs);
  return out;
}

// The next datagram, or an empty one after the deadline.
inline QByteArray readDatagram(QUdpSocket& socket, QHostAddress* from = nullptr, int deadlineMs = 5000) {
  if (!QTest::qWaitFor([&] { return socket.hasPendingDatagrams(); }, deadlineMs)) return {};
  QByteArray d(static_cast<qsizetype>(socket.pendingDatagramSize()), '\0');
  socket.readDatagram(d.data(), d.size(), from);
  return d;
}

// The next connection to a test server, or null after the deadline.
inline std::unique_ptr<QTcpSocket> acceptOne(QTcpServer& server, int deadlineMs = 5000) {
  if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, deadlineMs)) return nullptr;
  return std::unique_ptr<QTcpSocket>(server.nextPendingConnection());
}

// A TCP socket bound to a loopback port the system picks, not listening;
// -1 when that fails. `port` receives the port.
inline int bindLoopbackTcp(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (fd >= 0 && (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)) {
    ::close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// A loopback TCP port of our own that is bound but not listening: whoever
// connects is refused, until listenOn hands it to a server. The port is
// never free for another program in between.
class HeldTcpPort {
 public:
  HeldTcpPort() { fd_ = bindLoopbackTcp(port_); }
  ~HeldTcpPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldTcpPort(const HeldTcpPort&) = delete;
  HeldTcpPort& operator=(const HeldTcpPort&) = delete;

  std::uint16_t port() const { return port_; }
  // Starts listening and gives the socket to `server`.
  bool listenOn(QTcpServer& server) {
    if (fd_ < 0 || ::listen(fd_, 8) != 0 || !server.setSocketDescriptor(fd_)) return false;
    fd_ = -1;
    return true;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A loopback TCP port where connecting never completes: it listens with the
// smallest accept queue, connections of our own fill it and nobody accepts,
// so the system drops every further handshake and a connector waits until
// it gives up. Nothing leaves the machine.
class StalledTcpPort {
 public:
  StalledTcpPort() {
    fd_ = bindLoopbackTcp(port_);
    if (fd_ < 0 || ::listen(fd_, 0) != 0) return;
    // Fill the queue until a connection hangs; how many fit is the kernel's
    // business.
    for (int i = 0; i < 8 && !stalled_; ++i) {
      auto filler = std::make_unique<QTcpSocket>();
      filler->connectToHost(QHostAddress::LocalHost, port_);
      stalled_ = !QTest::qWaitFor([&] { return filler->state() == QAbstractSocket::ConnectedState; }, 500);
      fillers_.push_back(std::move(filler));
    }
  }
  ~StalledTcpPort() {
    fillers_.clear();
    if (fd_ >= 0) ::close(fd_);
  }
  StalledTcpPort(const StalledTcpPort&) = delete;
  StalledTcpPort& operator=(const StalledTcpPort&) = delete;

  std::uint16_t port() const { return port_; }
  // True once a connection is known to hang.
  bool stalled() const { return stalled_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  bool stalled_ = false;
  std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};

}  // namespace orvanta::test
