// The control against a tracking server played by the test over real
// loopback sockets: replies, objects, messages, landmark alerts, the session
// log, and a server that starts after the control.
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <regex>

#include "config/config_data.h"
#include "control/zelmap.h"
#include "platform/files.h"
#include "support/qt_test_support.h"
#include "tracking/messages_center.h"
#include "tracking/wire_records.h"

using namespace orvanta;

namespace {

using Bytes = QByteArray;

// The buffer has room to spare, so only the n bytes that encodeRecord reports are sent.
template <class R>
Bytes encoded(const R& record) {
  RecordBuffer buffer{};
  size_t n = encodeRecord(record, buffer);
  return Bytes(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(n));
}

// Binding to port 0 lets the system choose a free port. The probe closes on return, which leaves
// the number for the control or the test to bind.
uint16_t freePort(QAbstractSocket::SocketType type) {
  if (type == QAbstractSocket::TcpSocket) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
  }
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// Reads exactly n bytes from the connection, running the event loop (the
// control lives in this thread) while it waits.
Bytes readExactly(QTcpSocket& socket, qsizetype n) {
  // Asks only for the bytes still missing, so that a following record stays in the socket for the
  // next call. After five seconds it returns what has come, and the caller sees a short result.
  Bytes out;
  (void)QTest::qWaitFor(
      [&] {
        out += socket.read(n - out.size());
        return out.size() >= n;
      },
      5000);
  return out;
}

// Fewer than four bytes hold no code; the -1 makes the caller's comparison fail instead of reading
// past the end.
int32_t codeOf(const Bytes& b) { return b.size() >= 4 ? readRecordCode({reinterpret_cast<const uint8_t*>(b.data()), 4}) : -1; }

// Needs at least the four bytes of the code. The span only points into b, so a temporary must be
// decoded within the same expression.
std::span<const uint8_t> payloadOf(const Bytes& b) {
  return {reinterpret_cast<const uint8_t*>(b.data()) + 4, static_cast<size_t>(b.size() - 4)};
}

// The status is 5 throughout, which the tests look for again in the acknowledgements and in the
// log.
DataRecord data(int id, int type, const char* x, const char* y, const char* description) {
  DataRecord r;
  r.id = id;
  r.type = type;
  r.status = 5;
  r.description = description;
  r.x = x;
  r.y = y;
  r.z = "0";
  r.velocity = "30";
  return r;
}

}  // namespace

TEST(LiveTracking, TcpServerThatStartsLateIsServedAndLogged) {
  qputenv("ORVANTA_NO_PAUSES", "1");
  test::ScopedDataDir dir;
  uint16_t tcpPort = freePort(QAbstractSocket::TcpSocket);
  uint16_t udpLocal = freePort(QAbstractSocket::UdpSocket);
  uint16_t udpRemote = freePort(QAbstractSocket::UdpSocket);
  // Both tables must be on disk before the control is built, as its channels come from them.
  ASSERT_TRUE(writeTextLines(dir.file("map.tcp"), {"127.0.0.1#" + std::to_string(tcpPort) + "@0"}));
  ASSERT_TRUE(writeTextLines(dir.file("map.udp"),
                             {"127.0.0.1#" + std::to_string(udpLocal) + "@" + std::to_string(udpRemote)}));

  auto map = std::make_unique<Tzelmap>(nullptr);
  ASSERT_TRUE(map->SessionLogActive);
  std::string logFile = map->SessionFileName();

  // The server starts after the control: the channel comes to it.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, tcpPort));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
  std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
  ASSERT_TRUE(peer);

  // The control speaks first: this reply comes without a request. Its 277 bytes are the four of
  // the code and 273 of payload.
  Bytes hello = readExactly(*peer, 277);
  ASSERT_EQ(codeOf(hello), MessageCode::IdentifyReply);
  IdentifyReply identify = decodeIdentifyReply(payloadOf(hello));
  EXPECT_EQ(identify.channelKey.view(), "127001");
  EXPECT_EQ(identify.mapName.view(), "NINGUNO");

  // A DataRecord earns an ObjectAck and creates the object; a position moves it.
  DataRecord car = data(7, 101, "100", "200", "car seven");
  peer->write(encoded(car));
  // An ObjectAck is the code and three four-byte integers, 16 bytes, and it repeats the record's
  // id, type and status.
  Bytes ack = readExactly(*peer, 16);
  ASSERT_EQ(codeOf(ack), MessageCode::ObjectAck);
  EXPECT_EQ(decodeObjectAck(payloadOf(ack)), (ObjectAck{7, 101, 5}));
  // Objects are named by type and id, so type 101 with id 7 gives this name.
  ASSERT_NE(map->FindObject("OBJZEL_101_e7"), nullptr);

  PositionRecord move;
  move.id = 7;
  move.type = 101;
  move.status = 6;
  move.x = "150";
  move.y = "250";
  move.z = "0";
  move.velocity = "31";
  // Split across two writes: still one record.
  Bytes moveBytes = encoded(move);
  // The flush and the short wait, which also runs the control's event loop, let the first 30 bytes
  // arrive alone, so the control has to keep them until the rest comes.
  peer->write(moveBytes.left(30));
  peer->flush();
  QTest::qWait(20);
  peer->write(moveBytes.mid(30));
  EXPECT_EQ(decodeObjectAck(payloadOf(readExactly(*peer, 16))), (ObjectAck{7, 101, 6}));
  EXPECT_EQ(map->FindObject("OBJZEL_101_e7")->Data.x.view(), "150");

  // A message earns a MessageAck and shows in the messages center.
  MessageRecord message;
  message.sender = "srv";
  message.text = "hello";
  peer->write(encoded(message));
  EXPECT_EQ(codeOf(readExactly(*peer, 4)), MessageCode::MessageAck);
  EXPECT_TRUE(map->MessagesCenter->isVisible());
  EXPECT_EQ(map->MessagesCenter->lastLine(), "IP: srv  hello");

  // A server landmark and an object inside its distance: one line on screen
  // and one LandmarkAlert per update.
  DataRecord gate = data(1, 100, "0", "0", "gate");
  gate.distance = 50;
  peer->write(encoded(gate));
  // This acknowledgement is read only to clear it from the stream; left there, it would be taken
  // for the next reply.
  readExactly(*peer, 16);
  EXPECT_EQ(map->PlacedObjects.count("OBJZEL_100_e1"), 1u);
  for (int update = 0; update < 2; ++update) {
    // The point (10, 10) lies about 14.1 from the landmark at the origin, well inside its distance
    // of 50.
    DataRecord near = data(8, 102, "10", "10", "ambulance");
    peer->write(encoded(near));
    EXPECT_EQ(codeOf(readExactly(*peer, 16)), MessageCode::ObjectAck);
    // The alert follows the acknowledgement on the same connection, so the two must be read in
    // this order.
    Bytes alert = readExactly(*peer, 88);
    ASSERT_EQ(codeOf(alert), MessageCode::LandmarkAlert);
    LandmarkAlert a = decodeLandmarkAlert(payloadOf(alert));
    EXPECT_EQ(a.landmarkId, 1);
    EXPECT_EQ(a.objectId, 8);
    EXPECT_EQ(a.x.view(), "10");
  }
  EXPECT_EQ(map->MessagesCenter->lastLine(), "Overtaking: ambulance - gate");
  // The message from srv and one overtaking line: the second update sent its alert but added no
  // line.
  EXPECT_EQ(map->MessagesCenter->lineCount(), 2);

  // With SILENT on only IdentifyReply is sent.
  ConfigData.Silent = true;
  // No acknowledgement may come for this record. If one did, it would be the first thing in the
  // stream and the check for IdentifyReply below would meet its code. The request comes after it
  // on the same connection, so its answer also shows that the record has been handled.
  peer->write(encoded(data(9, 101, "500", "500", "quiet")));
  Bytes request(8, '\0');
  int32_t code700 = MessageCode::IdentifyRequest;
  std::memcpy(request.data(), &code700, 4);
  peer->write(request);
  EXPECT_EQ(codeOf(readExactly(*peer, 277)), MessageCode::IdentifyReply);
  ASSERT_NE(map->FindObject("OBJZEL_101_e9"), nullptr);
  // The setting is global, and the UDP part below waits for an acknowledgement that silence would
  // hold back.
  ConfigData.Silent = false;

  // UDP: a datagram from the configured remote host earns its ack there.
  QUdpSocket udp;
  // The test must own this port before it sends, because the acknowledgement goes to the
  // configured remote port.
  ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, udpRemote));
  udp.writeDatagram(encoded(data(3, 104, "500", "600", "bus")), QHostAddress::LocalHost, udpLocal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return udp.hasPendingDatagrams(); }, 3000));
  QByteArray datagram(64, '\0');
  // Cut to the bytes received, so that the decoder is not given the zeros that fill the buffer.
  datagram.resize(udp.readDatagram(datagram.data(), datagram.size()));
  EXPECT_EQ(decodeObjectAck(payloadOf(datagram)), (ObjectAck{3, 104, 5}));
  std::string logged;
  ASSERT_TRUE(readWholeFile(logFile, logged));
  EXPECT_NE(logged.find("\r\nbus\r\n"), std::string::npos) << "the record is logged before it is acknowledged";

  // Closing the control: a CloseNotice on the connection and the log's footer.
  map.reset();
  EXPECT_EQ(codeOf(readExactly(*peer, 4)), MessageCode::CloseNotice);

  std::vector<std::string> lines;
  ASSERT_TRUE(readTextLines(logFile, lines));
  const std::regex stamp("\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d");
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0].rfind("ORVANTA BEGIN SESSION: ", 0), 0u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "DATA #127.0.0.1");
  EXPECT_TRUE(std::regex_match(lines[3], stamp));
  std::vector<std::string> carEntry(lines.begin() + 4, lines.begin() + 21);
  EXPECT_EQ(carEntry, (std::vector<std::string>{"7", "101", "5", "0", "0", "car seven", "", "100", "200", "0", "30",
                                                "0", "0", "0", "", "", ""}));
  EXPECT_EQ(lines[21], "POSITION #127.0.0.1");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 23, lines.begin() + 30),
            (std::vector<std::string>{"7", "101", "6", "150", "250", "0", "31"}));
  EXPECT_EQ(lines[30], "MSG #127.0.0.1");
  EXPECT_EQ(lines[32], "hello");
  // The footer is counted from the end, because the number of entries before it depends on all the
  // records sent above.
  size_t n = lines.size();
  EXPECT_EQ(lines[n - 4], "");
  EXPECT_EQ(lines[n - 3].rfind("TIME: ", 0), 0u);
  EXPECT_EQ(lines[n - 2], "");
  EXPECT_EQ(lines[n - 1].rfind("ORVANTA END SESSION:   ", 0), 0u);
  EXPECT_EQ(lines[n - 5], "");  // the last UDP entry's user text 3
}

TEST(LiveTracking, CuttingTheSessionOpensTheNextLog) {
  test::ScopedDataDir dir;
  ASSERT_TRUE(writeTextLines(dir.file("orvanta.cfg"), {"[ORVANTA]", "TCP=0", "UDP=0"}));
  Tzelmap map(nullptr);
  ASSERT_TRUE(map.SessionLogActive);
  std::string first = map.SessionFileName();
  std::vector<std::string> shown;
  int asked = 0;
  // Answers each dialog as it opens, so it must exist before the first click. The first question
  // gets "No" and everything after it gets OK.
  test::ScriptedDialogs script([&](QDialog& d) {
    shown.push_back(d.findChild<QLabel*>("lblMsg")->text().toStdString());
    return test::pressButton(d, ++asked == 1 ? "cancelarBtn" : "okBtn");
  });
  map.cutSessionBtn->click();  // "No": nothing changes
  EXPECT_EQ(map.SessionFileName(), first);
  map.cutSessionBtn->click();
  std::string second = map.SessionFileName();
  EXPECT_NE(second, first);
  EXPECT_TRUE(map.SessionLogActive);
  // One question refused, one accepted, and the notice that names both files.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "Do you want to cut the active session?");
  // The box wraps long paths; compare without line breaks and blanks.
  auto squeeze = [](std::string t) {
    std::erase_if(t, [](char c) { return c == '\n' || c == ' '; });
    return t;
  };
  EXPECT_EQ(squeeze(shown[2]), squeeze("Saved session: " + first + "Active session: " + second));
  std::vector<std::string> lines;
  ASSERT_TRUE(readTextLines(first, lines));
  // The first file was closed with its footer when the second was opened, not left open until the
  // control ends.
  EXPECT_EQ(lines.back().rfind("ORVANTA END SESSION:   ", 0), 0u);
}
