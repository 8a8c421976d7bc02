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
#include <array>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "settings/config_data.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "base/files.h"
#include "support/loopback.h"
#include "platform/qt_text.h"
#include "support/qt_test_support.h"
#include "windows/messages_center.h"
#include "tracking/session_reader.h"
#include "tracking/wire_records.h"
#include "base/cp1252.h"

using namespace orvanta;

namespace {

using namespace test;

QByteArray encodedQ(const auto& record) { return toQ(encoded(record)); }

std::span<const uint8_t> payloadOf(const QByteArray& b) { return spanOf(b).subspan(4); }

DataRecord data(int id, int type, const char* x, const char* y, const char* description) {
  return dataRecord(id, type, x, y, description);
}

}  // namespace

TEST(LiveTracking, TcpServerThatStartsLateIsServedAndLogged) {
  test::ScopedDataDir dir;
  HeldTcpPort tcpPort;
  ASSERT_TRUE(writeTextLines(dir.file("map.tcp"), {"127.0.0.1#" + std::to_string(tcpPort.port()) + "@0"}));
  ASSERT_TRUE(writeTextLines(dir.file("map.udp"), {}));

  auto map = std::make_unique<Tzelmap>(nullptr);
  ASSERT_TRUE(map->SessionLogActive());
  std::string logFile = map->SessionFileName();
  QUdpSocket udp;
  ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
  map->WithChannels([&](Tdatasockets& ch) { ch.ConfigureUdpChannel("127001", "127.0.0.1", 0, udp.localPort()); });
  const quint16 udpLocal = map->WithChannels([&](Tdatasockets& ch) { return ch.udpLocalPort("UDP_ZEL_127001"); });

  // The server starts after the control: the channel comes to it.
  QTcpServer server;
  ASSERT_TRUE(tcpPort.listenOn(server));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
  std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
  ASSERT_TRUE(peer);

  QByteArray hello = readExactly(*peer, 277);
  ASSERT_EQ(codeOf(hello), MessageCode::IdentifyReply);
  IdentifyReply identify = decodeIdentifyReply(payloadOf(hello));
  EXPECT_EQ(identify.channelKey.view(), "127001");
  EXPECT_EQ(identify.mapName.view(), "NINGUNO");

  // A DataRecord earns an ObjectAck and creates the object; a position moves it.
  DataRecord car = data(7, 101, "100", "200", "car seven");
  peer->write(encodedQ(car));
  QByteArray ack = readExactly(*peer, 16);
  ASSERT_EQ(codeOf(ack), MessageCode::ObjectAck);
  EXPECT_EQ(decodeObjectAck(payloadOf(ack)), (ObjectAck{7, 101, 5}));
  ASSERT_NE(map->Engine()->FindObject("OBJZEL_101_e7"), nullptr);

  PositionRecord move;
  move.id = 7;
  move.type = 101;
  move.status = 6;
  move.x = "150";
  move.y = "250";
  move.z = "0";
  move.velocity = "31";
  // Split across two writes: still one record.
  QByteArray moveBytes = encodedQ(move);
  const std::uint64_t received = map->WithChannels([&](Tdatasockets& ch) { return ch.receivedBytes(); });
  peer->write(moveBytes.left(30));
  peer->flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return map->WithChannels([&](Tdatasockets& ch) { return ch.receivedBytes(); }) == received + 30; }, 5000));
  peer->write(moveBytes.mid(30));
  EXPECT_EQ(decodeObjectAck(payloadOf(readExactly(*peer, 16))), (ObjectAck{7, 101, 6}));
  EXPECT_EQ(map->Engine()->FindObject("OBJZEL_101_e7")->Data.x.view(), "150");

  // A message earns a MessageAck and shows in the messages center.
  MessageRecord message;
  message.sender = "srv";
  message.text = "hello";
  peer->write(encodedQ(message));
  EXPECT_EQ(codeOf(readExactly(*peer, 4)), MessageCode::MessageAck);
  EXPECT_TRUE(map->MessagesCenter()->isVisible());
  EXPECT_EQ(map->MessagesCenter()->lastLine(), "IP: srv  hello");

  // A server landmark and an object inside its distance: one line on screen
  // and one LandmarkAlert per update.
  DataRecord gate = data(1, 100, "0", "0", "gate");
  gate.distance = 50;
  peer->write(encodedQ(gate));
  readExactly(*peer, 16);
  EXPECT_EQ(map->Engine()->PlacedObjects().count("OBJZEL_100_e1"), 1u);
  for (int update = 0; update < 2; ++update) {
    DataRecord near = data(8, 102, "10", "10", "ambulance");
    peer->write(encodedQ(near));
    EXPECT_EQ(codeOf(readExactly(*peer, 16)), MessageCode::ObjectAck);
    QByteArray alert = readExactly(*peer, 88);
    ASSERT_EQ(codeOf(alert), MessageCode::LandmarkAlert);
    LandmarkAlert a = decodeLandmarkAlert(payloadOf(alert));
    EXPECT_EQ(a.landmarkId, 1);
    EXPECT_EQ(a.objectId, 8);
    EXPECT_EQ(a.x.view(), "10");
  }
  EXPECT_EQ(map->MessagesCenter()->lastLine(), "Overtaking: ambulance - gate");
  EXPECT_EQ(map->MessagesCenter()->lineCount(), 2);

  // With SILENT on only IdentifyReply is sent.
  struct_CONFIG_DATA silent = map->Settings();
  silent.Silent = true;
  map->Engine()->SetSettings(silent);
  peer->write(encodedQ(data(9, 101, "500", "500", "quiet")));
  QByteArray request(8, '\0');
  int32_t code700 = MessageCode::IdentifyRequest;
  std::memcpy(request.data(), &code700, 4);
  peer->write(request);
  EXPECT_EQ(codeOf(readExactly(*peer, 277)), MessageCode::IdentifyReply);
  ASSERT_NE(map->Engine()->FindObject("OBJZEL_101_e9"), nullptr);
  map->Engine()->SetSettings(map->Settings());

  // UDP: a datagram from the configured remote host earns its ack there.
  udp.writeDatagram(encodedQ(data(3, 104, "500", "600", "bus")), QHostAddress::LocalHost, udpLocal);
  // Before its ack: the announcement on connect and the alerts of the TCP
  // records, which every server channel hears.
  QByteArray datagram = readDatagram(udp);
  while (codeOf(datagram) == MessageCode::IdentifyReply || codeOf(datagram) == MessageCode::LandmarkAlert)
    datagram = readDatagram(udp);
  ASSERT_EQ(codeOf(datagram), MessageCode::ObjectAck);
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
  ASSERT_TRUE(map.SessionLogActive());
  std::string first = map.SessionFileName();
  std::vector<std::string> shown;
  int asked = 0;
  test::ScriptedDialogs script([&](QDialog& d) {
    shown.push_back(d.findChild<QLabel*>("lblMsg")->text().toStdString());
    return test::pressButton(d, ++asked == 1 ? "cancelarBtn" : "okBtn");
  });
  map.Button("cutSessionBtn")->click();  // "No": nothing changes
  EXPECT_EQ(map.SessionFileName(), first);
  map.Button("cutSessionBtn")->click();
  std::string second = map.SessionFileName();
  EXPECT_NE(second, first);
  EXPECT_TRUE(map.SessionLogActive());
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
  EXPECT_EQ(lines.back().rfind("ORVANTA END SESSION:   ", 0), 0u);
}

namespace {

// A control with a TCP server and a UDP server of the test's, both
// connected, on a data folder with a session log.
struct LiveControl {
  test::ScopedDataDir dir;
  std::unique_ptr<Tzelmap> map;
  QTcpServer tcpServer;
  std::unique_ptr<QTcpSocket> peer;
  QUdpSocket udp;
  quint16 udpLocal = 0;

  LiveControl() {
    writeTextLines(dir.file("map.tcp"), {});
    writeTextLines(dir.file("map.udp"), {});
    map = std::make_unique<Tzelmap>(nullptr);
    if (!tcpServer.listen(QHostAddress::LocalHost, 0) || !udp.bind(QHostAddress::LocalHost, 0)) return;
    map->WithChannels([&](Tdatasockets& ch) { ch.ConfigureTcpChannel("127001", "127.0.0.1", tcpServer.serverPort()); });
    map->WithChannels([&](Tdatasockets& ch) { ch.ConfigureUdpChannel("127001", "127.0.0.1", 0, udp.localPort()); });
    udpLocal = map->WithChannels([&](Tdatasockets& ch) { return ch.udpLocalPort("UDP_ZEL_127001"); });
    peer = acceptOne(tcpServer);
    if (peer && readExactly(*peer, 277).size() != 277) peer.reset();
    // The UDP server hears the announcement of a later map load too; it
    // starts from a clean slate.
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const QString& l : map->MessagesCenter()->Text().split('\n'))
      if (!l.isEmpty()) out.push_back(fromQString(l));
    return out;
  }
};

// Object ids in the order their entries stand in the session log.
std::vector<int32_t> loggedIds(const std::string& logFile) {
  std::vector<std::string> lines;
  readTextLines(logFile, lines);
  std::vector<int32_t> ids;
  ReadSessionEntries(lines, [&](const SessionEntry& e) {
    if (e.kind == SessionEntry::Kind::Position) ids.push_back(e.position.id);
    if (e.kind == SessionEntry::Kind::Data) ids.push_back(e.data.id);
    return true;
  });
  return ids;
}

}  // namespace

// A server asks for a map that cannot be shown while records keep coming:
// the load runs beside them, every record is answered and logged in order,
// and the map's failure is told in the messages center without a box.
TEST(LiveTracking, ABadMapRequestMidStreamLosesAndDelaysNothing) {
  LiveControl c;
  ASSERT_TRUE(c.peer);
  // A drawing of nothing but bad entities, and an image cut short.
  std::string bad = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (int i = 0; i < 2000; ++i) bad += "0\r\nLINE\r\n8\r\nA\r\n10\r\nnot-a-number\r\n";
  bad += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  ASSERT_TRUE(writeFileAtomic(c.dir.file("bad.dxf"), bad));
  ASSERT_TRUE(writeFileAtomic(c.dir.file("cut.jpg"), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)));
  int failures = 0;
  test::ScriptedDialogs boxes([&](QDialog&) {
    ++failures;  // no box may open on the record path
    return 0;
  });

  for (const auto& [name, type] : {std::pair{"bad.dxf", 1}, std::pair{"cut.jpg", 2}}) {
    SCOPED_TRACE(name);
    const std::vector<int32_t> before = loggedIds(c.map->SessionFileName());
    MapRecord request;
    request.mapType = type;
    request.mapName = name;
    constexpr int kRecords = 200;
    int udpAcks = 0;
    std::vector<int32_t> sent;
    for (int i = 0; i < kRecords; ++i) {
      const int id = 1000 * type + i;
      const QByteArray record = encodedQ(positionRecord(id));
      if (i == kRecords / 2) {
        c.peer->write(encodedQ(request));
        c.udp.writeDatagram(encodedQ(request), QHostAddress::LocalHost, c.udpLocal);
      }
      c.peer->write(record);
      c.udp.writeDatagram(record, QHostAddress::LocalHost, c.udpLocal);
      sent.push_back(id);
      sent.push_back(id);
    }
    c.peer->flush();
    // Every record answered, in order, on each channel.
    QByteArray tcpReplies;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          tcpReplies += c.peer->readAll();
          while (c.udp.hasPendingDatagrams()) {
            QByteArray d(static_cast<qsizetype>(c.udp.pendingDatagramSize()), '\0');
            c.udp.readDatagram(d.data(), d.size());
            if (codeOf(d) == MessageCode::ObjectAck) {
              EXPECT_EQ(decodeObjectAck(payloadOf(d)).id, 1000 * type + udpAcks++);
            }
          }
          return tcpReplies.size() >= 16 * kRecords + 277 && udpAcks == kRecords && !c.map->MapLoading();
        },
        10000));
    // The acks in order; the map's announcement may come between them.
    std::vector<int32_t> tcpAcks;
    for (qsizetype at = 0; at + 4 <= tcpReplies.size();) {
      const QByteArray reply = tcpReplies.mid(at);
      if (codeOf(reply) == MessageCode::IdentifyReply) {
        at += 277;
        continue;
      }
      ASSERT_EQ(codeOf(reply), MessageCode::ObjectAck);
      tcpAcks.push_back(decodeObjectAck(spanOf(reply).subspan(4, 12)).id);
      at += 16;
    }
    std::vector<int32_t> expectedAcks;
    for (int i = 0; i < kRecords; ++i) expectedAcks.push_back(1000 * type + i);
    EXPECT_EQ(tcpAcks, expectedAcks);
    // Every record logged once per channel, each channel's in the order sent
    // (the two channels interleave as their reads come).
    std::vector<int32_t> logged = loggedIds(c.map->SessionFileName());
    logged.erase(logged.begin(), logged.begin() + static_cast<std::ptrdiff_t>(before.size()));
    ASSERT_EQ(logged.size(), sent.size());
    std::map<int32_t, int> seen;
    std::vector<int32_t> firsts, seconds, expected;
    for (int32_t id : logged) (seen[id]++ == 0 ? firsts : seconds).push_back(id);
    for (int i = 0; i < kRecords; ++i) expected.push_back(1000 * type + i);
    EXPECT_EQ(firsts, expected);
    EXPECT_EQ(seconds, expected);
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(static_cast<int32_t>(c.map->Scene().Kind()), 0);
  const std::vector<std::string> lines = c.messages();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Map can\xB4t be loaded: " + cp1252::shownName(c.dir.file("cut.jpg"))), lines.end())
      << ::testing::PrintToString(lines);
}

// A server that tears a record (part of it, then nothing for a while, then
// whole records) loses only the torn one: no phantom record is made of the
// bytes that follow.
// Records go on while a requested map loads: a landmark reported after the
// request belongs to the new map, one reported before it does not.
TEST(LiveTracking, ALandmarkReportedAfterAMapRequestStaysOnTheNewMap) {
  LiveControl c;
  ASSERT_TRUE(c.peer);
  ASSERT_TRUE(copyFile(test::kPlanDrawing, c.dir.file("plan.dxf")));
  auto landmark = [](int id) {
    DataRecord d = data(id, 100, "10", "10", "gate");
    d.landmark = true;
    return d;
  };
  MapRecord request;
  request.mapType = 1;
  request.mapName = "plan.dxf";
  c.peer->write(encodedQ(landmark(1)) + encodedQ(request) + encodedQ(landmark(2)));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return c.map->MapOnShow() == c.dir.file("plan.dxf") && !c.map->MapLoading(); }, 10000));
  ASSERT_NE(c.map->Engine()->FindObject("OBJZEL_100_e2"), nullptr);
  EXPECT_EQ(c.map->Engine()->PlacedObjects().count("OBJZEL_100_e1"), 0u);
  EXPECT_EQ(c.map->Engine()->PlacedObjects().count("OBJZEL_100_e2"), 1u);
}

// Map names cross into code page 1252 at the wire and back at the file
// system: a server names a map with an accented letter and the file of that
// name opens; the servers hear the map's path in code page 1252, or, where
// it has letters that code page lacks, with "?" for them and a line saying so.
TEST(LiveTracking, MapNamesBeyondAsciiCrossTheWireInCodePage1252) {
  LiveControl c;
  ASSERT_TRUE(c.peer);
  const std::string accented = c.dir.file("plano señal.dxf"), foreign = c.dir.file("地图.dxf");
  ASSERT_TRUE(copyFile(test::kPlanDrawing, accented));
  ASSERT_TRUE(copyFile(test::kPlanDrawing, foreign));
  // The maps announced to the UDP server, up to the one expected.
  auto heard = [&](const std::string& expected) {
    std::string all;
    while (c.udp.hasPendingDatagrams() || c.udp.waitForReadyRead(5000)) {
      QByteArray datagram(static_cast<int>(c.udp.pendingDatagramSize()), '\0');
      c.udp.readDatagram(datagram.data(), datagram.size());
      if (codeOf(datagram) != MessageCode::IdentifyReply) continue;
      const std::string map = decodeIdentifyReply(payloadOf(datagram)).mapName.str();
      if (map == expected) return map;
      all += map + " | ";
    }
    return all;
  };
  MapRecord request;
  request.mapType = 1;
  request.mapName = "plano se\xF1" "al.dxf";
  c.peer->write(encodedQ(request));
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.map->MapOnShow() == accented && !c.map->MapLoading(); }, 10000));
  std::string inCodePage;
  ASSERT_TRUE(cp1252::fromUtf8(accented, inCodePage));
  EXPECT_EQ(heard(inCodePage), inCodePage);

  c.map->OpenMap(foreign, 1, -1, false);
  c.map->WaitForMapLoad();
  ASSERT_EQ(c.map->MapOnShow(), foreign);
  EXPECT_EQ(heard(cp1252::shownName(foreign)), cp1252::shownName(c.dir.path()) + "??.dxf");
  EXPECT_EQ(c.messages().back(),
            "The map's name has letters that servers can't be told; they hear it as " + cp1252::shownName(foreign));
}

TEST(LiveTracking, ATornTcpRecordIsDroppedAfterItsWait) {
  LiveControl c;
  ASSERT_TRUE(c.peer);
  c.map->WithChannels([&](Tdatasockets& ch) { ch.setTornRecordWait(300); });
  const QByteArray data = encodedQ(dataRecord(1, 101, "5", "5", "torn"));
  c.peer->write(data.left(100));
  c.peer->flush();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::vector<std::string> lines = c.messages();
        return !lines.empty() && lines.back().find("Incomplete record from 127.0.0.1") == 0;
      },
      5000));
  for (int i = 0; i < 10; ++i) {
    c.peer->write(encodedQ(positionRecord(i)));
    c.peer->flush();
  }
  const QByteArray acks = readExactly(*c.peer, 16 * 10);
  ASSERT_EQ(acks.size(), 160);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(decodeObjectAck(spanOf(acks.mid(16 * i, 16)).subspan(4)).id, i);
  EXPECT_EQ(c.map->Engine()->FindObject("OBJZEL_101_e1"), nullptr);
  EXPECT_EQ(loggedIds(c.map->SessionFileName()), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(LiveTracking, AUdpPortInUseIsNamedInTheMessagesCenter) {
  test::ScopedDataDir dir;
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
  const std::string port = std::to_string(holder.localPort());
  writeTextLines(dir.file("map.tcp"), {});
  writeTextLines(dir.file("map.udp"), {"127.0.0.1#" + port + "@5555"});
  Tzelmap map(nullptr);
  EXPECT_EQ(map.WithChannels([&](Tdatasockets& ch) { return ch.udpLocalPort("UDP_ZEL_127001"); }), 0);
  EXPECT_TRUE(map.MessagesCenter()->isVisible());
  EXPECT_EQ(map.MessagesCenter()->lastLine().find("UDP port " + port + " could not be bound"), 0u)
      << map.MessagesCenter()->lastLine();
  // Nothing goes out of it, so the system never binds it to some other port
  // whose answers nobody reads.
  const std::array<uint8_t, 4> bytes{1, 2, 3, 4};
  EXPECT_EQ(map.WithChannels([&](Tdatasockets& ch) { return ch.SendUdp("127001", bytes); }), SendResult::Failed);
  map.WithChannels([&](Tdatasockets& ch) { ch.AnnounceMap("town.dxf"); });
  EXPECT_EQ(map.WithChannels([&](Tdatasockets& ch) { return ch.udpLocalPort("UDP_ZEL_127001"); }), 0);
}

namespace {

// A tracking server on a thread of its own, with plain sockets so that
// nothing it does waits for the control's screen: it sends a position every
// millisecond (its status numbers it), asks for a map once, and notes when
// each acknowledgement comes back.
class PacedServer {
 public:
  PacedServer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t len = sizeof local;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len);
    port_ = ntohs(local.sin_port);
  }
  ~PacedServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  std::uint16_t Port() const { return port_; }

  // Streams to the control's port, asking for `map` after half a second,
  // until Stop(), which then waits up to 2 s for the replies on their way.
  void Start(std::uint16_t controlPort, const std::string& map) {
    thread_ = std::thread([this, controlPort, map] { Run(controlPort, map); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Once stopped: sent, answered, and answered later than `ms`.
  int Sent() const { return static_cast<int>(sent_.size()); }
  int Answered() const { return answered_; }
  int LaterThan(std::chrono::milliseconds ms) const {
    int late = 0;
    for (std::size_t i = 0; i < sent_.size(); ++i)
      if (!acked_[i] || *acked_[i] - sent_[i] > ms) ++late;
    return late;
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Run(std::uint16_t controlPort, const std::string& map) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(controlPort);
    auto send = [&](const Bytes& bytes) {
      ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    const Clock::time_point start = Clock::now();
    bool asked = false;
    std::optional<Clock::time_point> drainUntil;
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (stop_ && !drainUntil) drainUntil = now + std::chrono::seconds(2);
      if (drainUntil && (answered_ == static_cast<int>(sent_.size()) || now > *drainUntil)) break;
      // One position a millisecond, whenever the last was due.
      while (!drainUntil && Clock::now() - start >= std::chrono::milliseconds(sent_.size())) {
        PositionRecord p = positionRecord(1, 101, "5", "5");
        p.status = static_cast<int>(sent_.size());
        send(encoded(p));
        sent_.push_back(Clock::now());
        acked_.emplace_back();
      }
      if (!asked && now - start > std::chrono::milliseconds(500)) {
        MapRecord request;
        request.mapType = 1;
        request.mapName = map;
        send(encoded(request));
        asked = true;
      }
      pollfd readable{fd_, POLLIN, 0};
      if (::poll(&readable, 1, 1) <= 0) continue;
      std::array<std::uint8_t, 64> ack{};
      const ssize_t n = ::recv(fd_, ack.data(), ack.size(), MSG_DONTWAIT);
      if (n != 16 || readRecordCode(ack) != MessageCode::ObjectAck) continue;
      const int number = decodeObjectAck(std::span<const std::uint8_t>(ack).subspan(4, 12)).status;
      if (number >= 0 && static_cast<std::size_t>(number) < acked_.size() && !acked_[number]) {
        acked_[static_cast<std::size_t>(number)] = Clock::now();
        ++answered_;
      }
    }
  }

  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<Clock::time_point> sent_;
  std::vector<std::optional<Clock::time_point>> acked_;
  std::atomic<int> answered_{0};
};

}  // namespace

// A server streams positions and asks for a large drawing: reading it,
// building its paint tree, painting its first picture and freeing the map
// before it keep the screen busy, and no reply waits for any of it.
TEST(LiveTracking, AMapSwitchUnderLoadDelaysNoReply) {
  test::ScopedDataDir dir;
  writeTextLines(dir.file("orvanta.cfg"), {"[ORVANTA]", "TCP=0", "UDP=0", "SESIONLOG=1"});
  writeTextLines(dir.file("map.tcp"), {});
  writeTextLines(dir.file("map.udp"), {});
  test::WriteCrossedDrawing(dir.file("large.dxf"), 60000);
  ASSERT_TRUE(copyFile(test::kPlanDrawing, dir.file("plan.dxf")));
  auto map = std::make_unique<Tzelmap>(nullptr);
  map->show();
  map->OpenMap("plan.dxf", 1, -1, true);
  map->WaitForMapLoad();

  PacedServer server;
  map->WithChannels([&](Tdatasockets& ch) { ch.ConfigureUdpChannel("127001", "127.0.0.1", 0, server.Port()); });
  const std::uint16_t port = map->WithChannels([](Tdatasockets& ch) { return ch.udpLocalPort("UDP_ZEL_127001"); });
  ASSERT_NE(port, 0);
  server.Start(port, "large.dxf");
  ASSERT_TRUE(QTest::qWaitFor([&] { return map->MapOnShow() == dir.file("large.dxf"); }, 60000));
  // The first picture of the new map is painted, then some more records.
  QCoreApplication::processEvents();
  const int shown = server.Answered();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Answered() > shown + 200; }, 10000));
  server.Stop();

  EXPECT_GT(server.Sent(), 500);
  EXPECT_EQ(server.Answered(), server.Sent()) << "every position answered";
  EXPECT_EQ(server.LaterThan(std::chrono::milliseconds(100)), 0) << "of " << server.Sent() << " replies";
}

// A server that reports its landmarks the moment the control connects: they
// count on the start-up map, however early they came.
TEST(LiveTracking, LandmarksReportedAsTheControlStartsCountOnTheStartUpMap) {
  test::ScopedDataDir dir;
  ASSERT_TRUE(copyFile(test::kPlanDrawing, dir.file("plan.dxf")));
  std::uint16_t port = 0;
  const int listener = bindLoopbackTcp(port);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  writeTextLines(dir.file("orvanta.cfg"), {"[ORVANTA]", "DEFMAP=plan.dxf", "TYPEMAP=1"});
  writeTextLines(dir.file("map.tcp"), {"127.0.0.1#" + std::to_string(port) + "@0"});
  writeTextLines(dir.file("map.udp"), {});

  // The server on a thread of its own, so that it answers the connection at
  // once, whatever the control's screen is doing.
  int peer = -1;
  std::thread server([&] {
    pollfd incoming{listener, POLLIN, 0};
    if (::poll(&incoming, 1, 10000) != 1) return;
    peer = ::accept(listener, nullptr, nullptr);
    DataRecord gate = data(1, 100, "0", "0", "gate");
    gate.distance = 50;
    const Bytes bytes = encoded(gate);
    if (peer >= 0) ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  });
  auto map = std::make_unique<Tzelmap>(nullptr);
  server.join();
  ASSERT_GE(peer, 0);
  map->WaitForMapLoad();
  ASSERT_EQ(map->MapOnShow(), dir.file("plan.dxf"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return map->Engine()->FindObject("OBJZEL_100_e1") != nullptr; }, 5000));
  EXPECT_EQ(map->Engine()->PlacedObjects().count("OBJZEL_100_e1"), 1u);
  map.reset();
  ::close(peer);
  ::close(listener);
}
