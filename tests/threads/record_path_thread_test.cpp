// Records arrive on the record thread while the screen's thread copies the
// objects for its frames, creates landmarks and reads the session log's
// name: every record is answered, and nothing is shared unguarded.
#include "control/record_path.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/records.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

class CountingScreen final : public RecordPath::Screen {
 public:
  int messages = 0, scenes = 0;
  void PostMessage(const std::string&, bool) override { ++messages; }
  void MapRequested(const MapRequest&) override {}
  void OpenReplayMap(const std::string&, std::int32_t) override {}
  void SceneChanged() override { ++scenes; }
  void GeofenceCrossed(const GeofenceCrossing&) override {}
};

TEST(RecordPath, RecordsAndFramesSideBySide) {
  test::TempDir dir;
  CountingScreen screen;
  RecordPath path(screen, dir.path(), {0, 0}, {});
  {
    auto engine = path.Lock();
    engine->SetMapOnShow("/maps/city.dxf");
    ASSERT_TRUE(engine->BeginSessionLog());
  }

  // A server with a plain socket, on a thread of its own.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
  socklen_t len = sizeof server;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&server), &len);
  path.WithChannels([&](Tdatasockets& ch) { ch.ConfigureUdpChannel("127001", "127.0.0.1", 0, ntohs(server.sin_port)); });
  const std::uint16_t port = path.WithChannels([](Tdatasockets& ch) { return ch.udpLocalPort("UDP_ZEL_127001"); });
  ASSERT_NE(port, 0);

  constexpr int kObjects = 200, kPositions = 4000;
  std::atomic<int> acks{0};
  std::thread feed([&] {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    auto send = [&](const test::Bytes& b) {
      ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    auto takeAcks = [&](int waitMs) {
      pollfd readable{fd, POLLIN, 0};
      std::uint8_t ack[64];
      if (::poll(&readable, 1, waitMs) > 0)
        while (::recv(fd, ack, sizeof ack, MSG_DONTWAIT) > 0) ++acks;
    };
    // No more than a hundred records unanswered at a time, so that no
    // socket's buffer ever overflows.
    for (int i = 0; i < kObjects + kPositions; ++i) {
      for (int guard = 0; i - acks >= 100 && guard < 2000; ++guard) takeAcks(5);
      if (i < kObjects)
        send(test::encoded(test::dataRecord(i, 101, std::to_string(i), "10")));
      else
        send(test::encoded(test::positionRecord(i % kObjects, 101, std::to_string(i % 500), "20")));
    }
    for (int guard = 0; guard < 2000 && acks < kObjects + kPositions; ++guard) takeAcks(5);
  });

  // The screen's side meanwhile: frames, a landmark, the log's name.
  SceneSnapshot snapshot;
  int frames = 0;
  for (; acks < kObjects + kPositions && frames < 100000; ++frames) {
    path.TakeSnapshot(snapshot);
    {
      auto engine = path.Lock();
      if (frames == 10) {
        DataRecord gate = test::dataRecord(1001, 100, "50", "10", "gate");
        gate.distance = 5;
        engine->AddUserLandmark(gate);
      }
      EXPECT_FALSE(engine->SessionLog.FileName().empty());
    }
    QCoreApplication::processEvents();
  }
  feed.join();
  ::close(fd);
  EXPECT_EQ(acks, kObjects + kPositions);
  path.DeliverEvents();
  path.TakeSnapshot(snapshot);
  EXPECT_EQ(snapshot.objects.size(), static_cast<std::size_t>(kObjects + 1));
  // The screen heard of the changes, and no more than once a frame.
  EXPECT_GT(screen.scenes, 0);
  EXPECT_LE(screen.scenes, frames + 1);
}

}  // namespace
}  // namespace orvanta
