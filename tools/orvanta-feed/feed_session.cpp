/*
 * Runs one feeding session against a control over UDP or TCP: it announces landmarks and objects,
 * sends messages and maps, streams positions at a set rate, and measures how the replies come
 * back. Everything happens in one thread, so sending and reading take turns: the waits for a turn,
 * for buffer space and for late replies all go through pump(), which reads what has arrived.
 * Replies update the shared counters, and these in turn steer the send window, the end of the
 * final wait and the exit code. Timing ties a position to its reply through a ring of send times,
 * whose slot number travels in the record's status.
 */
#include "feed_session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <sys/uio.h>

#include "georeference/crs_transform.h"
#include "georeference/map_crs.h"
#include "tracking/wire_records.h"

namespace orvanta::feed {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so pacing and timeouts do not jump when the system time is set.
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Tries the host as a dotted IPv4 address first and asks the resolver only if that fails, taking
// its first IPv4 result. The port is stored in network byte order.
bool makeAddress(const std::string& host, std::uint16_t port, sockaddr_in& out) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

// Reads the flags first so that the others set on the descriptor are kept.
void nonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// The FORCE variants may go past the system's buffer limit but need a privilege. Without it the
// plain options are used, and the kernel may grant less than the 8 MiB asked for.
void bigBuffers(int fd) {
  const int size = 8 * 1024 * 1024;
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// Payload sizes of what a control sends.
int replyPayloadSize(std::int32_t code) {
  // The sizes leave out the 4-byte code in front, so an ObjectAck takes 16 bytes on the stream. -1
  // marks a code of unknown length.
  switch (code) {
    case MessageCode::IdentifyReply: return 273;
    case MessageCode::MessageAck: return 0;
    case MessageCode::ObjectAck: return 12;
    case MessageCode::LandmarkAlert: return 84;
    case MessageCode::CloseNotice: return 0;
    default: return -1;
  }
}

// The same steady clock as a plain integer, so that a send time fits the ring, where 0 means an
// empty slot.
std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What an object of a predefined type is called on the map, as a fleet
// would call it; other types are plain feed objects.
std::string objectName(std::int32_t type, std::int32_t id) {
  // The order follows the type numbers from 101: type 103 with id 7 becomes "Fire engine 7". The
  // table and the range test below must change together, or the index runs off the table.
  static const char* const kNames[] = {"Car",   "Ambulance", "Fire engine", "Bus",  "Lorry", "Van",
                                       "Walker", "Plane",    "Ship",        "Train", "Tram",  "Patrol car"};
  const bool named = type >= 101 && type <= 112;
  return std::string(named ? kNames[type - 101] : "Feed object") + " " + std::to_string(id);
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

FeedSession::FeedSession(const Options& options) : o_(options), tcp_(options.transport == Options::Transport::Tcp) {}

// With TCP two descriptors can be open, the listener and the accepted connection; a negative value
// means not opened.
FeedSession::~FeedSession() {
  if (fd_ >= 0) close(fd_);
  if (listenFd_ >= 0) close(listenFd_);
}

// Creates the local socket, and leaves an open one alone. For UDP this socket carries the data
// itself; for TCP it only listens.
bool FeedSession::bindLocal() {
  if ((tcp_ ? listenFd_ : fd_) >= 0) return true;
  sockaddr_in local{};
  if (!makeAddress(o_.bindHost, o_.localPort, local)) {
    std::fprintf(stderr, "orvanta-feed: cannot use local address %s\n", o_.bindHost.c_str());
    return false;
  }
  // A reference, so that the new descriptor lands in the right member. With TCP fd_ stays free for
  // the accepted connection.
  int& fd = tcp_ ? listenFd_ : fd_;
  fd = socket(AF_INET, tcp_ ? SOCK_STREAM : SOCK_DGRAM, 0);
  const int yes = 1;
  // Lets a new run listen on the port while connections of the last run are still in TIME_WAIT.
  if (tcp_) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || (tcp_ && listen(fd, 4) != 0)) {
    std::fprintf(stderr, "orvanta-feed: cannot %s port %u: %s\n", tcp_ ? "listen on TCP" : "bind UDP", o_.localPort,
                 std::strerror(errno));
    return false;
  }
  socklen_t length = sizeof local;
  // Reads back the port really in use. With port 0 the kernel picks one, and the messages printed
  // later would otherwise show 0.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) o_.localPort = ntohs(local.sin_port);
  return true;
}

// Leaves fd_ ready for use: for UDP straight away, for TCP once a control has connected.
bool FeedSession::openTransport() {
  if (!bindLocal()) return false;
  if (!tcp_) {
    sockaddr_in control{};
    if (!makeAddress(o_.controlHost, o_.controlPort, control)) {
      std::fprintf(stderr, "orvanta-feed: cannot resolve %s\n", o_.controlHost.c_str());
      return false;
    }
    // The UDP socket is not connected, so the raw address is kept and handed to the kernel with
    // every datagram.
    destination_.assign(reinterpret_cast<std::uint8_t*>(&control), reinterpret_cast<std::uint8_t*>(&control) + sizeof control);
    bigBuffers(fd_);
    nonBlocking(fd_);
    std::printf("UDP: sending to %s:%u from port %u\n", o_.controlHost.c_str(), o_.controlPort, o_.localPort);
    return true;
  }
  const int yes = 1;
  std::printf("TCP: waiting for the control on port %u (up to %s s)\n", o_.localPort, number(o_.connectSeconds).c_str());
  // The wait below can be long. Without the flush, the line would stay in the buffer when the
  // output goes to a pipe or file.
  std::fflush(stdout);
  pollfd p{listenFd_, POLLIN, 0};
  // The timeout is in milliseconds, so 60 s becomes 60000. Zero means that the time ran out and a
  // negative result that the poll failed; both end the session.
  if (poll(&p, 1, static_cast<int>(o_.connectSeconds * 1000)) <= 0) {
    std::fprintf(stderr, "orvanta-feed: no control connected\n");
    return false;
  }
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  fd_ = accept(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len);
  if (fd_ < 0) {
    std::fprintf(stderr, "orvanta-feed: accept failed: %s\n", std::strerror(errno));
    return false;
  }
  char host[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
  std::printf("TCP: control connected from %s:%u\n", host, ntohs(peer.sin_port));
  // Sends small records at once. Nagle's algorithm could hold them back to join them with later
  // ones, which would distort the measured reply delay.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  bigBuffers(fd_);
  // From here on a full send buffer must not block the thread, since the same thread has to read
  // the acknowledgements.
  nonBlocking(fd_);
  return true;
}

// Both transports end up here, with the payload after the 4-byte code. It sends nothing itself, so
// it can run in the middle of a flush.
void FeedSession::handleReply(std::int32_t code, const std::uint8_t* payload, std::size_t size) {
  const std::span<const std::uint8_t> p(payload, size);
  switch (code) {
    case MessageCode::IdentifyReply: {
      ++counts_.identifyReplies;
      const IdentifyReply r = decodeIdentifyReply(p);
      std::printf("IdentifyReply: channel key \"%s\", map \"%s\"\n", r.channelKey.str().c_str(), r.mapName.str().c_str());
      break;
    }
    case MessageCode::MessageAck:
      ++counts_.messageAcks;
      if (o_.verbose) std::printf("MessageAck\n");
      break;
    case MessageCode::ObjectAck: {
      ++counts_.objectAcks;
      const ObjectAck a = decodeObjectAck(p);
      if (o_.verbose) std::printf("ObjectAck: id %d type %d status %d\n", a.id, a.type, a.status);
      // A status from kTimedStatusBase up belongs to a position record, and the offset from the
      // base is the slot with its send time.
      if (a.status >= kTimedStatusBase) {
        const std::size_t slot = static_cast<std::size_t>(a.status - kTimedStatusBase) % kTimedRing;
        // The slot is cleared once it has been timed, so a second ack for it is still counted in
        // objectAcks but adds no second delay.
        if (sentAtNs_[slot] != 0) {
          const double ms = static_cast<double>(nowNs() - sentAtNs_[slot]) / 1e6;
          if (ms > Counts::kLateAckMs) {
            // Late replies are filed under the second their position was sent in, not the one they
            // arrived in. One sent 3.4 s after the start of movement goes to index 3, and the list
            // grows as needed.
            const auto second = static_cast<std::size_t>(std::max<std::int64_t>(0, sentAtNs_[slot] - moveStartNs_) / 1000000000);
            if (counts_.lateAcksBySecond.size() <= second) counts_.lateAcksBySecond.resize(second + 1);
            ++counts_.lateAcksBySecond[second];
          }
          sentAtNs_[slot] = 0;
          ++counts_.timedAcks;
          counts_.slowestAckMs = std::max(counts_.slowestAckMs, ms);
          // Buckets are whole milliseconds, rounded down: 12.7 ms counts in bucket 12. Everything
          // from 2000 ms up shares bucket 2000, while slowestAckMs keeps the exact maximum.
          ++counts_.ackMsHistogram[std::min<std::size_t>(static_cast<std::size_t>(ms), 2000)];
        }
      }
      break;
    }
    case MessageCode::LandmarkAlert: {
      ++counts_.landmarkAlerts;
      // Without verbose the first ten alerts are printed in full, and the tenth is followed by the
      // note that the rest are only counted.
      if (o_.verbose || alertsPrinted_ < 10) {
        const LandmarkAlert a = decodeLandmarkAlert(p);
        std::printf("LandmarkAlert: object %d (type %d) at %s, %s near landmark %d (type %d)\n", a.objectId,
                    a.objectType, a.x.str().c_str(), a.y.str().c_str(), a.landmarkId, a.landmarkType);
        if (++alertsPrinted_ == 10 && !o_.verbose) std::printf("(further LandmarkAlerts are only counted)\n");
      }
      break;
    }
    case MessageCode::CloseNotice:
      ++counts_.closeNotices;
      std::printf("CloseNotice: the control is closing\n");
      break;
    default:
      ++counts_.unknown;
      std::printf("unexpected record code %d\n", code);
  }
}

// A TCP stream has no record borders, so they are found from the code and its known length. If 20
// bytes are waiting and begin with an ObjectAck, 16 are handled and 4 stay in in_ until more
// arrive.
void FeedSession::cutStream() {
  std::size_t pos = 0;
  while (in_.size() - pos >= 4) {
    const std::int32_t code = readRecordCode(std::span<const std::uint8_t>(in_.data() + pos, 4));
    const int size = replyPayloadSize(code);
    // Without a length there is no telling where the next record begins, so nothing after this
    // point can be read.
    if (size < 0) {
      ++counts_.unknown;
      std::printf("unexpected record code %d: the rest of the stream is dropped\n", code);
      in_.clear();
      return;
    }
    if (in_.size() - pos < 4u + static_cast<std::size_t>(size)) break;
    handleReply(code, in_.data() + pos + 4, static_cast<std::size_t>(size));
    pos += 4 + static_cast<std::size_t>(size);
  }
  // The handled bytes are removed in one go after the loop, which saves moving the rest of the
  // buffer for every record.
  in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(pos));
}

// Reads until nothing is waiting. The bound on the rounds keeps a steady flow of replies from
// holding up the sending for good.
void FeedSession::readIncoming() {
  // Serves both transports. For UDP it is split into 64 slots of 1024 bytes, which fill its 65536
  // bytes exactly, so neither number can grow without the buffer.
  static std::uint8_t buffer[65536];
  for (int i = 0; i < 100000; ++i) {
    if (!tcp_) {
      // Replies are small: many per call.
      constexpr int kReplies = 64;
      constexpr std::size_t kSlot = 1024;
      mmsghdr msgs[kReplies] = {};
      iovec iov[kReplies];
      for (int k = 0; k < kReplies; ++k) {
        iov[k] = {buffer + k * kSlot, kSlot};
        msgs[k].msg_hdr.msg_iov = &iov[k];
        msgs[k].msg_hdr.msg_iovlen = 1;
      }
      const int got = recvmmsg(fd_, msgs, kReplies, MSG_DONTWAIT, nullptr);
      if (got <= 0) return;
      for (int k = 0; k < got; ++k) {
        const std::size_t n = msgs[k].msg_len;
        // Too short to hold a record code.
        if (n < 4) continue;
        const std::uint8_t* d = buffer + k * kSlot;
        handleReply(readRecordCode(std::span<const std::uint8_t>(d, 4)), d + 4, n - 4);
      }
      // A call that does not fill all its slots has emptied the socket, so another one is saved.
      if (got < kReplies) return;
      continue;
    }
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    // For TCP a read of 0 bytes means that the other side closed. Complete records received before
    // were already handled, because cutStream() runs after every read.
    if (n == 0) {
      if (!connectionLost_) std::printf("TCP: the control closed the connection\n");
      connectionLost_ = true;
      return;
    }
    if (n < 0) {
      // The errors listed only mean that nothing can be read just now; others end the session
      // through connectionLost_, which the sending and waiting loops check.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) connectionLost_ = true;
      return;
    }
    in_.insert(in_.end(), buffer, buffer + n);
    cutStream();
  }
}

// Sends the queued records, one datagram each, in as few calls as possible. What is still unsent
// after a hard error or the last attempt is given up, and its replies then count as missing in the
// summary.
bool FeedSession::flushUdp() {
  int sentAt = 0;
  for (int attempt = 0; sentAt < udpQueued_ && attempt < 10000; ++attempt) {
    mmsghdr msgs[kBatch] = {};
    iovec iov[kBatch];
    for (int k = sentAt; k < udpQueued_; ++k) {
      // The queue has a fixed 800 bytes per record, but only the record's own length is sent.
      iov[k] = {udpQueue_.data() + static_cast<std::size_t>(k) * 800, udpQueueLength_[k]};
      msgs[k - sentAt].msg_hdr.msg_iov = &iov[k];
      msgs[k - sentAt].msg_hdr.msg_iovlen = 1;
      msgs[k - sentAt].msg_hdr.msg_name = destination_.data();
      msgs[k - sentAt].msg_hdr.msg_namelen = static_cast<socklen_t>(destination_.size());
    }
    const int n = sendmmsg(fd_, msgs, static_cast<unsigned>(udpQueued_ - sentAt), 0);
    if (n > 0) {
      // The kernel may take just a part of the batch; the next round starts at the first record it
      // left.
      sentAt += n;
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS && errno != EINTR) break;
    // Waits up to 1 ms for room, and for replies too, so that the receive buffer is emptied while
    // the send buffer is full.
    pollfd p{fd_, POLLIN | POLLOUT, 0};
    poll(&p, 1, 1);
    if (p.revents & POLLIN) readIncoming();
  }
  udpQueued_ = 0;
  return true;
}

// For TCP the result tells whether everything queued has been handed to the kernel.
bool FeedSession::flushOutput() {
  if (!tcp_) return flushUdp();
  while (outStart_ < out_.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the process before the summary.
    const ssize_t n = send(fd_, out_.data() + outStart_, out_.size() - outStart_, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) connectionLost_ = true;
      break;
    }
    // A partial send only moves the start mark. The bytes stay in place until all are out, and
    // then the buffer is reset.
    outStart_ += static_cast<std::size_t>(n);
  }
  if (outStart_ == out_.size()) {
    out_.clear();
    outStart_ = 0;
  }
  return out_.empty();
}

// One round of input and output, lasting at most about the timeout when there is nothing to do.
// Queued UDP records go out first, so that none sits in a part-filled batch during the wait.
void FeedSession::pump(int timeoutMs) {
  if (fd_ < 0 || connectionLost_) return;
  if (!tcp_ && udpQueued_ > 0) flushUdp();
  // POLLOUT is asked for only with output waiting. A socket is nearly always writable, so poll
  // would otherwise return at once and the waiting loops would spin.
  pollfd p{fd_, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
  if (poll(&p, 1, timeoutMs) > 0) {
    // Errors and hang-ups are read as well, since it is the read that finds out about a closed
    // connection.
    if (p.revents & (POLLIN | POLLERR | POLLHUP)) readIncoming();
    if (p.revents & POLLOUT) flushOutput();
  }
}

// Queues a copy of the bytes, so the caller can reuse its buffer right away. After the connection
// is lost the record is dropped.
void FeedSession::sendRecord(const std::uint8_t* bytes, std::size_t n) {
  if (connectionLost_) return;
  if (tcp_) {
    out_.insert(out_.end(), bytes, bytes + n);
    // Keep at most a little queued here; the kernel holds the rest.
    if (out_.size() - outStart_ > 256 * 1024) {
      flushOutput();
      // Waits through pump(), which also reads. If the feed only wrote, both sides could end up
      // blocked with full buffers, each waiting for the other to read.
      for (int i = 0; i < 10000 && !connectionLost_ && out_.size() - outStart_ > 256 * 1024; ++i) pump(10);
    }
    return;
  }
  // Keeps the copy inside the record's 800-byte slot.
  n = std::min<std::size_t>(n, 800);
  std::memcpy(udpQueue_.data() + static_cast<std::size_t>(udpQueued_) * 800, bytes, n);
  udpQueueLength_[udpQueued_++] = n;
  // Sending a full batch at once keeps udpQueued_ below kBatch on entry, so there is always a free
  // slot for the copy above.
  if (udpQueued_ == kBatch) flushUdp();
}

// Returns early on the first IdentifyReply or when the connection is lost; the result is true only
// if a reply came.
bool FeedSession::waitForIdentify(double seconds) {
  const auto start = Clock::now();
  while (counts_.identifyReplies == 0 && secondsSince(start) < seconds && !connectionLost_) {
    flushOutput();
    pump(20);
  }
  return counts_.identifyReplies > 0;
}

// Returns 0 when the session went through, 1 when the drawing or the connection failed, and 2 when
// the coordinate systems cannot be set up or acknowledgements are missing.
int FeedSession::run() {
  Routes routes(o_.objects, o_.extent, o_.step, o_.seed);
  if (o_.drive) routes.setDriving(o_.driving);
  if (!o_.dxf.empty()) {
    std::string error;
    if (!routes.loadDxf(o_.dxf, error, o_.dxfLayer)) {
      std::fprintf(stderr, "orvanta-feed: %s: %s\n", o_.dxf.c_str(), error.c_str());
      return 1;
    }
    std::printf("DXF: %zu paths to follow in %s\n", routes.pathCount(), o_.dxf.c_str());
  }
  // Positions leave in the coordinate system asked for.
  std::unique_ptr<CrsTransform> toSent;
  bool sentInDegrees = false;
  if (!o_.crs.empty()) {
    std::string error, mapCrs = o_.mapCrs;
    if (mapCrs.empty() && !o_.dxf.empty()) mapCrs = ReadPrjBeside(o_.dxf, error);
    if (mapCrs.empty()) {
      std::fprintf(stderr, "orvanta-feed: --crs needs the map's coordinate system: --map-crs, or a .prj beside --dxf\n");
      return 2;
    }
    toSent = CrsTransform::Create(mapCrs, o_.crs, error);
    if (!toSent) {
      std::fprintf(stderr, "orvanta-feed: %s\n", error.c_str());
      return 2;
    }
    sentInDegrees = toSent->TargetIsGeographic();
  }
  // Comes after the drawing and coordinate checks, so a wrong option is reported before any
  // waiting for a control.
  if (!openTransport()) return 1;

  RecordBuffer buffer{};
  // Over UDP the feed asks the control to identify itself; over TCP it just waits for the reply.
  if (!tcp_) {
    const std::size_t n = encodeCodeOnly(MessageCode::IdentifyRequest, buffer, true);
    sendRecord(buffer.data(), n);
  }
  if (!waitForIdentify(3))
    std::printf("no IdentifyReply yet: check that the control has a channel for this host and port\n");

  // Everything goes out at the asked rate, creation included.
  const auto phaseStart = Clock::now();
  // Counts the turns taken, whatever they were used for. Comparing it with elapsed time times rate
  // keeps the average right even after a delay.
  std::uint64_t paced = 0;
  auto waitTurn = [&] {
    // A window: wait for the acks to come back (a second without one lets
    // the feed go on, so a lost ack shows as missing instead of a hang).
    auto lastAck = Clock::now();
    // With a window of 10, 50 acks expected and 40 received, ten records are open and the loop
    // waits for the next ack.
    for (std::uint64_t acks = counts_.objectAcks;
         o_.window > 0 && !connectionLost_ && expectedObjectAcks() >= counts_.objectAcks + o_.window &&
         secondsSince(lastAck) < 1.0;) {
      flushOutput();
      pump(1);
      if (counts_.objectAcks != acks) {
        acks = counts_.objectAcks;
        lastAck = Clock::now();
      }
    }
    for (;;) {
      const double due = secondsSince(phaseStart) * o_.rate;
      // At a rate of 1000, 2500 turns are due after 2.5 s. A feed that has taken 2400 goes on at
      // once until it has caught up.
      if (static_cast<double>(paced) < due) break;
      flushOutput();
      // Sleeps for a millisecond only when more than a millisecond's worth of turns ahead. Closer
      // than that it polls without waiting, since a sleep would overshoot.
      pump(static_cast<double>(paced) - due > o_.rate / 1000.0 ? 1 : 0);
    }
    ++paced;
    // A feed that is behind never enters the wait above, so replies are read here at least every
    // 256 turns.
    if ((paced & 255) == 0) {
      flushOutput();
      pump(0);
    }
  };

  // A separate generator for the displayed speeds, so that drawing them does not change the routes
  // a seed gives.
  std::mt19937 rng(o_.seed + 1);
  auto text = [](double v, int decimals = 2) {
    char t[24];
    std::snprintf(t, sizeof t, "%.*f", decimals, v);
    return std::string(t);
  };
  // A map point as the control hears it; degrees need 7 decimals for a centimetre.
  auto place = [&](Point at, auto& x, auto& y) {
    if (toSent) {
      double xs[1] = {at.x}, ys[1] = {at.y};
      toSent->Transform(xs, ys);
      at = {xs[0], ys[0]};
    }
    x = text(at.x, sentInDegrees ? 7 : 2);
    y = text(at.y, sentInDegrees ? 7 : 2);
  };
  for (int i = 0; i < o_.landmarks; ++i) {
    DataRecord d;
    // Landmark ids follow those of the objects: with firstId 1 and 100 objects the first landmark
    // is 101, so the two never share an id.
    d.id = o_.firstId + o_.objects + i;
    d.type = 100;
    d.landmark = true;
    d.distance = o_.distance;
    d.description = "Feed landmark " + std::to_string(d.id);
    d.map = o_.objectMap;
    // Twice the alert distance from other paths, where such a place is found: with a distance of
    // 50, traffic 100 units away on another street stays out of range.
    const Point at = routes.randomPathPoint(2.0 * o_.distance);
    place(at, d.x, d.y);
    d.z = "0";
    waitTurn();
    sendRecord(buffer.data(), encodeRecord(d, buffer));
    ++counts_.landmarksSent;
  }
  // Kept for the whole run, because the movement loop takes the id and type of each position from
  // here.
  std::vector<DataRecord> objects(static_cast<std::size_t>(o_.objects));
  for (int i = 0; i < o_.objects; ++i) {
    DataRecord& d = objects[static_cast<std::size_t>(i)];
    d.id = o_.firstId + i;
    // The types are dealt out in turn: 101 and 104 give 101, 104, 101 and so on. The list must not
    // be empty, as its size is the divisor.
    d.type = o_.types[static_cast<std::size_t>(i) % o_.types.size()];
    d.status = 1;
    d.description = objectName(d.type, d.id);
    d.map = o_.objectMap;
    // Sets up the object's walker, which the next() and drive() calls of the movement loop
    // continue from.
    const Point at = routes.start(i);
    place(at, d.x, d.y);
    d.z = "0";
    d.velocity = "0 km/h";
    waitTurn();
    sendRecord(buffer.data(), encodeRecord(d, buffer));
    ++counts_.dataSent;
  }
  for (const std::string& m : o_.messages) {
    MessageRecord r;
    r.sender = "orvanta-feed";
    r.text = m;
    waitTurn();
    sendRecord(buffer.data(), encodeRecord(r, buffer));
    ++counts_.messagesSent;
  }
  // Maps take a turn like any other record, so they count towards the rate.
  auto sendMap = [&](const MapChange& m) {
    MapRecord r;
    r.mapType = m.type;
    r.mapName = m.name;
    waitTurn();
    sendRecord(buffer.data(), encodeRecord(r, buffer));
    ++counts_.mapsSent;
  };
  for (const MapChange& m : o_.maps) sendMap(m);

  // Movement.
  const auto moveStart = Clock::now();
  // The same moment as moveStart, in the form handleReply() needs to find the second a late reply
  // belongs to.
  moveStartNs_ = nowNs();
  auto lastReport = moveStart;
  std::uniform_int_distribution<int> speed(0, 120);
  double nextMap = o_.mapEvery;
  std::size_t mapTurn = 0;
  // k counts turns and passes over the objects in order. With 100 objects and 1000 turns a second,
  // each object comes up every 0.1 s.
  for (std::uint64_t k = 0; o_.objects > 0 && !connectionLost_; ++k) {
    if (secondsSince(moveStart) >= o_.seconds) break;
    if (o_.mapEvery > 0 && !o_.maps.empty() && secondsSince(moveStart) >= nextMap) {
      sendMap(o_.maps[mapTurn++ % o_.maps.size()]);
      // Added to the planned time rather than the present one, so small delays do not add up.
      nextMap += o_.mapEvery;
    }
    const int i = static_cast<int>(k % static_cast<std::uint64_t>(o_.objects));
    const DataRecord& d = objects[static_cast<std::size_t>(i)];
    // Taken before the position is worked out, so that a driven object is placed where it is when
    // its turn comes, not where it was before the wait.
    waitTurn();
    Report r;
    if (o_.drive) {
      r = routes.drive(i, secondsSince(moveStart));
      if (r.quiet) continue;  // its turn goes by unused
    } else {
      r.at = routes.next(i);
      // Only for display: in step mode the speed sent is random from 0 to 120 and has no link to
      // the distance moved.
      r.kmh = speed(rng);
    }
    const Point at = r.at;
    PositionRecord p;
    p.id = d.id;
    p.type = d.type;
    const std::size_t slot = static_cast<std::size_t>(k % kTimedRing);
    p.status = kTimedStatusBase + static_cast<std::int32_t>(slot);
    place(at, p.x, p.y);
    p.z = "0";
    char velocity[16];
    std::snprintf(velocity, sizeof velocity, "%.0f km/h", r.kmh);
    p.velocity = velocity;
    // Stored before sending, because sendRecord() may flush and read replies itself. The delay
    // therefore includes the time a record waits in the feed's own queue.
    sentAtNs_[slot] = nowNs();
    sendRecord(buffer.data(), encodeRecord(p, buffer));
    ++counts_.positionsSent;
    if (secondsSince(lastReport) >= 1.0) {
      lastReport = Clock::now();
      std::printf("%6.1f s: %llu positions sent, %llu ObjectAcks\n", secondsSince(moveStart),
                  static_cast<unsigned long long>(counts_.positionsSent),
                  static_cast<unsigned long long>(counts_.objectAcks));
      std::fflush(stdout);
    }
  }
  // Taken before the final wait, so that the wait does not lower the reported rate.
  counts_.moveSeconds = secondsSince(moveStart);

  // Late replies.
  const auto drainStart = Clock::now();
  // Ends early once the expected replies are in and the TCP output is empty. When no acks are
  // expected, only the sending has to finish.
  while (secondsSince(drainStart) < o_.drainSeconds && !connectionLost_) {
    flushOutput();
    pump(20);
    const bool answered = !o_.expectAcks || (counts_.objectAcks >= expectedObjectAcks() &&
                                             counts_.messageAcks >= counts_.messagesSent);
    if (answered && out_.empty()) break;
  }
  printSummary();
  if (!o_.expectAcks) return 0;
  return counts_.objectAcks >= expectedObjectAcks() && counts_.messageAcks >= counts_.messagesSent ? 0 : 2;
}

void FeedSession::printSummary() const {
  const Counts& c = counts_;
  auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
  std::printf("\nsent: %llu landmarks and %llu objects (DataRecords), %llu PositionRecords, %llu MessageRecords, "
              "%llu MapRecords\n",
              u(c.landmarksSent), u(c.dataSent), u(c.positionsSent), u(c.messagesSent), u(c.mapsSent));
  // Without movement the time can be zero, and the rate is then shown as 0.
  const double achieved = c.moveSeconds > 0 ? static_cast<double>(c.positionsSent) / c.moveSeconds : 0;
  std::printf("rate: %llu positions in %s s = %.0f records/s (asked %.0f)\n", u(c.positionsSent),
              number(c.moveSeconds).c_str(), achieved, o_.rate);
  std::printf("received: %llu IdentifyReply, %llu ObjectAcks, %llu MessageAcks, %llu LandmarkAlerts, "
              "%llu CloseNotices, %llu unexpected\n",
              u(c.identifyReplies), u(c.objectAcks), u(c.messageAcks), u(c.landmarkAlerts), u(c.closeNotices),
              u(c.unknown));
  if (!o_.expectAcks) {
    std::printf("missing: not counted (the control is silent)\n");
    return;
  }
  const std::uint64_t expected = expectedObjectAcks();
  // The counters are unsigned, so the comparison comes first: with more acks than expected, a
  // plain subtraction would wrap to a huge number.
  std::printf("missing: %llu of %llu ObjectAcks, %llu of %llu MessageAcks\n",
              u(expected > c.objectAcks ? expected - c.objectAcks : 0), u(expected),
              u(c.messagesSent > c.messageAcks ? c.messagesSent - c.messageAcks : 0), u(c.messagesSent));
  if (c.timedAcks > 0)
    std::printf("reply delay: median %.0f ms, 99.9%% within %.0f ms, slowest %.1f ms (%llu positions timed)\n",
                c.ackPercentileMs(0.5), c.ackPercentileMs(0.999), c.slowestAckMs, u(c.timedAcks));
  // Builds a list such as "3 s: 12, 7 s: 4", leaving out seconds without late replies, so that
  // stalls can be placed in the run.
  std::string late;
  std::uint64_t lateAcks = 0;
  for (std::size_t second = 0; second < c.lateAcksBySecond.size(); ++second) {
    if (c.lateAcksBySecond[second] == 0) continue;
    lateAcks += c.lateAcksBySecond[second];
    late += (late.empty() ? "" : ", ") + std::to_string(second) + " s: " + std::to_string(c.lateAcksBySecond[second]);
  }
  if (lateAcks > 0)
    std::printf("replies over %.0f ms: %llu, by the second their position was sent in (%s)\n", Counts::kLateAckMs,
                u(lateAcks), late.c_str());
}

// Adds up the buckets until more than the wanted share of replies is covered. With 10 timed
// replies and a share of 0.5 it stops at the bucket holding the sixth. The result is that bucket's
// upper edge, so bucket 12 gives 13 ms.
double Counts::ackPercentileMs(double share) const {
  const auto wanted = static_cast<std::uint64_t>(share * static_cast<double>(timedAcks));
  std::uint64_t seen = 0;
  for (std::size_t ms = 0; ms < ackMsHistogram.size(); ++ms) {
    seen += ackMsHistogram[ms];
    if (seen > wanted) return static_cast<double>(ms + 1);
  }
  return static_cast<double>(ackMsHistogram.size());
}

}  // namespace orvanta::feed
