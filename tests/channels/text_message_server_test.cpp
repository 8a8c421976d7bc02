// The communicate window's server against real loopback peers, well-behaved
// and not: what each message shows, and the bounds on what a peer can make
// the server hold.
#include "channels/text_message_server.h"

#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/loopback.h"

namespace orvanta {
namespace {

const std::string kEnd = "      End of message";

class TextMessageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name of 127.0.0.1 always arrives in these tests; the address
    // stands in when the system has none.
    server.limits.lookupMs = 60000;
    ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, nullptr));
  }

  // The server accepts on this thread: connecting waits with the event
  // loop running.
  std::unique_ptr<QTcpSocket> startPeer() {
    auto peer = std::make_unique<QTcpSocket>();
    peer->connectToHost(QHostAddress::LocalHost, server.Port());
    return peer;
  }
  std::unique_ptr<QTcpSocket> connectPeer() {
    auto peer = startPeer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::ConnectedState; }, 5000));
    return peer;
  }

  // The lines of the messages shown so far, once `messages` have ended.
  bool waitForMessages(int messages, int deadlineMs = 10000) {
    return QTest::qWaitFor([&] { return ended() >= messages; }, deadlineMs);
  }
  int ended() const { return static_cast<int>(std::count(shown.begin(), shown.end(), kEnd)); }

  static std::string header() {
    static const std::string line = [] {
      const QHostInfo info = QHostInfo::fromName("127.0.0.1");
      const bool named = info.error() == QHostInfo::NoError && !info.hostName().isEmpty();
      return IncomingTextMessage::HeaderLine(named ? info.hostName().toStdString() : "127.0.0.1", "127.0.0.1");
    }();
    return line;
  }

  std::vector<std::string> shown;
  TextMessageServer server{[this](const std::string& line) { shown.push_back(line); }};
};

TEST_F(TextMessageServerTest, WhatPeersSendIsShownLineByLine) {
  struct Case {
    const char* name;
    QByteArray sent;  // then the peer closes
    std::vector<std::string> lines;
  };
  const std::string cut(4096, 'x');
  const std::vector<Case> cases = {
      {"two lines", "first\r\nsecond\r\n", {"      first", "      second"}},
      {"nothing", "", {}},
      {"an empty line ends the message", "one\r\n\r\ntwo\r\n", {"      one"}},
      {"unfinished last line", "one\r\ntwo", {"      one", "      two"}},
      {"binary junk and NUL", QByteArray("a\0b\x01\xff\x1b[0m\r\n", 11), {"      a?b?\xff?[0m"}},
      {"lone LF inside a line", "up\ndown\r\n", {"      up?down"}},
      {"1 MB line", QByteArray(1 << 20, 'x') + "\r\nafter\r\n", {"      " + cut, "      after"}},
      {"1 MB never ended", QByteArray(1 << 20, 'x'), {"      " + cut}},
  };
  for (const Case& c : cases) {
    shown.clear();
    auto peer = connectPeer();
    peer->write(c.sent);
    peer->disconnectFromHost();
    ASSERT_TRUE(waitForMessages(1)) << c.name;
    std::vector<std::string> expected = {header()};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.insert(expected.end(), {kEnd, ""});
    EXPECT_EQ(shown, expected) << c.name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.OpenConnections() == 0; })) << c.name;
  }
}

TEST_F(TextMessageServerTest, AMessageStopsAtAThousandLines) {
  auto peer = connectPeer();
  QByteArray lines;
  for (int i = 1; i <= 10000; ++i) lines += "line " + QByteArray::number(i) + "\r\n";
  peer->write(lines);
  ASSERT_TRUE(waitForMessages(1));
  ASSERT_EQ(shown.size(), 1u + 1000 + 3);
  EXPECT_EQ(shown[1], "      line 1");
  EXPECT_EQ(shown[1000], "      line 1000");
  EXPECT_EQ(shown[1001], "..... Message cut after 1000 lines");
  EXPECT_EQ(shown[1002], kEnd);
  // The server closed the connection; the peer's remaining lines went nowhere.
  EXPECT_TRUE(QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(server.OpenConnections(), 0);
}

TEST_F(TextMessageServerTest, ASilentPeerIsClosedAfterTheIdleTime) {
  server.limits.idleMs = 200;
  auto peer = connectPeer();
  peer->write("half a line");
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_EQ(shown, (std::vector<std::string>{header(), "      half a line", kEnd, ""}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

// A peer that sends one byte at a time: the line still comes whole.
TEST_F(TextMessageServerTest, ASlowPeerIsReadAsItComes) {
  auto peer = connectPeer();
  const QByteArray text = "slow\r\n\r\n";
  int next = 0;
  QTimer pace;
  QObject::connect(&pace, &QTimer::timeout, [&] {
    if (next < text.size()) peer->write(text.mid(next++, 1));
  });
  pace.start(5);
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_EQ(shown, (std::vector<std::string>{header(), "      slow", kEnd, ""}));
}

TEST_F(TextMessageServerTest, AtMostSixtyFourConnectionsAreOpen) {
  std::vector<std::unique_ptr<QTcpSocket>> peers;
  for (int i = 0; i < 100; ++i) peers.push_back(startPeer());
  auto count = [&](QAbstractSocket::SocketState state) {
    return static_cast<int>(
        std::count_if(peers.begin(), peers.end(), [&](const auto& p) { return p->state() == state; }));
  };
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return count(QAbstractSocket::UnconnectedState) == 36 && count(QAbstractSocket::ConnectedState) == 64;
  }));
  EXPECT_EQ(server.OpenConnections(), 64);
  // The operator hears of it once, not once per connection.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "..... Connections refused: 64 are open already"), 1);

  for (auto& peer : peers)
    if (peer->state() == QAbstractSocket::ConnectedState) {
      peer->write("hello\r\n");
      peer->disconnectFromHost();
    }
  ASSERT_TRUE(waitForMessages(64));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "      hello"), 64);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.OpenConnections() == 0; }));

  // Places free again: the next peer is heard.
  auto late = connectPeer();
  late->write("late\r\n");
  late->disconnectFromHost();
  ASSERT_TRUE(waitForMessages(65));
  EXPECT_EQ(shown[shown.size() - 3], "      late");
}

TEST_F(TextMessageServerTest, ABusyPortLeavesTheServerWhereItWas) {
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
  const quint16 before = server.Port();
  std::string why;
  EXPECT_FALSE(server.Listen(QHostAddress::LocalHost, other.serverPort(), &why));
  EXPECT_EQ(why, "local port " + std::to_string(other.serverPort()) + " is in use");
  EXPECT_EQ(server.Port(), before);
  EXPECT_TRUE(server.IsListening());
  // Asking for the port it has changes nothing.
  EXPECT_TRUE(server.Listen(QHostAddress::LocalHost, before, nullptr));
  EXPECT_EQ(server.Port(), before);
}

}  // namespace
}  // namespace orvanta
