// Records per second through the socket module alone: a sender thread plays
// the tracking server over loopback UDP or TCP, the module cuts the records
// and hands them to a counting handler that answers each with an ObjectAck,
// as the control does. Prints one line per run.
//
//   bench_channels           the measured runs
//   bench_channels --serve   a module with the default channels (UDP 4444 to
//                            5555, TCP to 6666) that acknowledges every
//                            record, for orvanta-feed to measure against
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <ctime>

#include "channels/datasockets.h"
#include "support/answering_handler.h"
#include "tracking/wire_records.h"

using namespace orvanta;
using Clock = std::chrono::steady_clock;

namespace {

using AckingHandler = test::AnsweringHandler;

std::uint16_t boundPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

int loopbackSocket(int type) {
  int fd = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int size = 8 * 1024 * 1024;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size);
  return fd;
}

struct Run {
  const char* transport;
  bool ack;
  double rate;  // 0: as fast as the sender can
  std::uint64_t count;
};

struct SenderState {
  std::atomic<std::uint64_t> sent{0}, acks{0};
  std::atomic<bool> done{false}, stop{false};
};

// Sends `count` position records (paced when rate > 0) and counts the acks.
void sendRecords(int fd, bool tcp, const sockaddr_in* to, const Run& run, SenderState& st, std::uint16_t objects) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
  PositionRecord p;
  p.type = 101;
  p.status = 1;
  p.x = "1234.56";
  p.y = "-789.01";
  p.z = "0";
  p.velocity = "50 km/h";
  std::uint8_t record[84];
  std::uint8_t in[65536];
  std::size_t heldIn = 0;
  const auto start = Clock::now();
  auto readAcks = [&] {
    for (;;) {
      const ssize_t n = tcp ? recv(fd, in + heldIn, sizeof in - heldIn, 0) : recv(fd, in, sizeof in, 0);
      if (n <= 0) return;
      if (!tcp) {
        st.acks += 1;
        continue;
      }
      heldIn += static_cast<std::size_t>(n);
      std::size_t whole = heldIn / 16 * 16;  // only ObjectAcks come back after the IdentifyReply
      st.acks += whole / 16;
      std::memmove(in, in + whole, heldIn - whole);
      heldIn -= whole;
    }
  };
  std::uint64_t i = 0;
  std::size_t partial = 0;  // TCP: bytes of the current record already written
  while (i < run.count && !st.stop) {
    if (run.rate > 0) {
      const double due = std::chrono::duration<double>(Clock::now() - start).count() * run.rate;
      if (static_cast<double>(i) >= due) {
        readAcks();
        continue;
      }
    }
    if (partial == 0) {
      p.id = static_cast<std::int32_t>(i % objects);
      encodeRecord(p, record);
    }
    ssize_t n = tcp ? send(fd, record + partial, sizeof record - partial, MSG_NOSIGNAL)
                    : sendto(fd, record, sizeof record, 0, reinterpret_cast<const sockaddr*>(to), sizeof *to);
    if (n < 0) {
      readAcks();
      pollfd pf{fd, POLLOUT, 0};
      poll(&pf, 1, 1);
      continue;
    }
    if (tcp && static_cast<std::size_t>(n) + partial < sizeof record) {
      partial += static_cast<std::size_t>(n);
      continue;
    }
    partial = 0;
    ++i;
    st.sent = i;
    if ((i & 127) == 0) readAcks();
  }
  st.done = true;
  const auto end = Clock::now() + std::chrono::seconds(3);
  while (run.ack && st.acks < st.sent && Clock::now() < end && !st.stop) {
    pollfd pf{fd, POLLIN, 0};
    poll(&pf, 1, 10);
    readAcks();
  }
}

// CPU time of the calling thread: on a shared machine wall time says more
// about the neighbours than about the module.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void measure(const Run& run) {
  const double cpuStart = threadCpuSeconds();
  AckingHandler handler;
  handler.acknowledge = run.ack;
  Tdatasockets module(handler, Tdatasockets::LoopbackPorts{0, 0}, {});
  SenderState st;
  std::thread sender;
  int fd = -1;
  const bool tcp = std::strcmp(run.transport, "TCP") == 0;
  sockaddr_in to{};
  if (!tcp) {
    fd = loopbackSocket(SOCK_DGRAM);
    // The channel: our local port is found once bound.
    module.ConfigureUdpChannel("127001", "127.0.0.1", 0, boundPort(fd));
    const std::uint16_t local = module.udpLocalPort("UDP_ZEL_127001");
    to.sin_family = AF_INET;
    to.sin_port = htons(local);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sender = std::thread([&] { sendRecords(fd, false, &to, run, st, 10000); });
  } else {
    const int listener = loopbackSocket(SOCK_STREAM);
    listen(listener, 1);
    module.ConfigureTcpChannel("127001", "127.0.0.1", boundPort(listener));
    sender = std::thread([&, listener] {
      fd = accept(listener, nullptr, nullptr);
      close(listener);
      const int yes = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      std::uint8_t identify[277];
      recv(fd, identify, sizeof identify, MSG_WAITALL);
      sendRecords(fd, true, nullptr, run, st, 10000);
    });
  }
  // The module runs on this thread's event loop until every record is in,
  // or nothing has come for two seconds after the sender finished.
  QEventLoop loop;
  QTimer check;
  std::uint64_t lastCount = 0;
  auto lastProgress = Clock::now();
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (handler.records != lastCount) {
      lastCount = handler.records;
      lastProgress = Clock::now();
    }
    const bool allIn = st.done && handler.records >= st.sent;
    const bool stalled = Clock::now() - lastProgress > std::chrono::seconds(2);
    if ((allIn && (!run.ack || st.acks >= st.sent)) || (st.done && stalled)) loop.quit();
    if (stalled && Clock::now() - lastProgress > std::chrono::seconds(10)) loop.quit();
  });
  check.start(5);
  loop.exec();
  const double cpu = threadCpuSeconds() - cpuStart;
  st.stop = true;
  if (!st.done) QCoreApplication::processEvents();
  sender.join();
  // Late acks still in flight are counted by the sender before it returns.
  const double seconds = std::chrono::duration<double>(handler.last - handler.first).count();
  const std::uint64_t sent = st.sent;
  std::printf("%-4s  %-3s  %9s  %9llu  %9llu  %7llu  %9llu  %7.2f  %10.0f  %12.0f\n", run.transport, run.ack ? "yes" : "no",
              run.rate > 0 ? std::to_string(static_cast<long>(run.rate)).c_str() : "max",
              static_cast<unsigned long long>(sent), static_cast<unsigned long long>(handler.records),
              static_cast<unsigned long long>(sent > handler.records ? sent - handler.records : 0),
              static_cast<unsigned long long>(st.acks.load()), seconds,
              seconds > 0 ? static_cast<double>(handler.records) / seconds : 0.0,
              cpu > 0 ? static_cast<double>(handler.records) / cpu : 0.0);
  std::fflush(stdout);
  if (fd >= 0) close(fd);
}

int serve() {
  AckingHandler handler;
  Tdatasockets module(handler);
  module.EnsureLoopbackChannels();
  module.ConfigureUdpChannel("127001", "127.0.0.1", 4444, 5555);
  module.ConfigureTcpChannel("127001", "127.0.0.1", 6666);
  std::printf("serving: UDP 4444 (answers to 5555), TCP to 127.0.0.1:6666; receive buffer %d bytes\n",
              module.udpReceiveBufferBytes("UDP_ZEL_127001"));
  std::fflush(stdout);
  QTimer report;
  std::uint64_t last = 0;
  QObject::connect(&report, &QTimer::timeout, [&] {
    if (handler.records != last) std::printf("%llu records\n", static_cast<unsigned long long>(handler.records));
    last = handler.records;
    std::fflush(stdout);
  });
  report.start(1000);
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) return serve();
  std::printf("Socket module alone: position records (84 bytes) into a handler that acknowledges each\n");
  std::printf("records/s: wall clock, first to last record; per CPU-s: records per second of the module's thread\n");
  std::printf("%-4s  %-3s  %9s  %9s  %9s  %7s  %9s  %7s  %10s  %12s\n", "kind", "ack", "asked/s", "sent", "processed",
              "lost", "acks", "seconds", "records/s", "per CPU-s");
  const Run runs[] = {
      {"UDP", false, 0, 1000000},  {"UDP", true, 0, 1000000},  {"UDP", true, 100000, 500000},
      {"TCP", false, 0, 2000000},  {"TCP", true, 0, 2000000},  {"TCP", true, 100000, 500000},
  };
  for (const Run& run : runs) measure(run);
  return 0;
}
