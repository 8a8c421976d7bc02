// The socket module against real loopback sockets: a test server plays the
// tracking server, the module hands complete records to a recording handler.
#include "channels/datasockets.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "base/data_folder.h"
#include "base/files.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "tracking/wire_records.h"

namespace orvanta {
namespace {

using namespace test;

// Owns copies of the key, host and payload, so a test can look at a record long after the Process
// call that delivered it has returned.
struct Seen {
  ChannelRef::Kind kind;
  std::string key;
  std::string host;
  std::int32_t code;
  Bytes payload;
};

// Keeps every record handed over, and answers positions through the
// batch's sink when asked to.
class RecordingHandler final : public RecordBatchHandler {
 public:
  // Sorts records by origin. Replay records only go to their own list, while live ones are stored,
  // answered if a test asked for it, and flushed at the end. The order of store, reply, look at
  // the watched server and Flush matters, because the check for early replies has to sit between
  // the last Reply and the Flush.
  void Process(const RecordOrigin& origin, std::span<const ReceivedRecord> records, ReplySink& replies) override {
    if (origin.source == RecordOrigin::Source::Replay) {
      for (const ReceivedRecord& r : records)
        replay.push_back({ChannelRef::Kind::Loopback, "", "", r.code, Bytes(r.payload.begin(), r.payload.end())});
      return;
    }
    const ChannelRef& ch = origin.channel;
    ++batches;
    for (const ReceivedRecord& r : records) {
      live.push_back({ch.kind, std::string(ch.key), std::string(ch.host), r.code, Bytes(r.payload.begin(), r.payload.end())});
      if (r.code != MessageCode::PositionRecord) continue;
      if (acknowledge) {
        RecordBuffer reply{};
        const std::size_t n = encodeRecord(objectAckFor(decodePositionRecord(r.payload)), reply);
        if (!replies.Reply(std::span<const std::uint8_t>(reply.data(), n))) ++failedReplies;
      }
      if (bulkyReplies) {
        // A reply of kBulkyReply bytes that starts with the position's id.
        Bytes reply(kBulkyReply, 0x5A);
        const int id = decodePositionRecord(r.payload).id;
        // The id is stored in the machine's own byte order and read back the same way by the test
        // that checks the order of the replies.
        std::memcpy(reply.data(), &id, sizeof id);
        if (!replies.Reply(reply)) ++failedReplies;
      }
    }
    // Nothing this batch replied may be on the wire before its Flush.
    while (watchedServer && watchedServer->hasPendingDatagrams()) {
      // hasPendingDatagrams asks the socket directly, so it needs no turn of the event loop, which
      // is busy with this call. The 64 bytes leave room to spare for a 16-byte ObjectAck, and the
      // resize cuts the array to what was read.
      QByteArray ack(64, '\0');
      ack.resize(static_cast<int>(watchedServer->readDatagram(ack.data(), ack.size())));
      const int id = decodeObjectAck(spanOf(ack).subspan(4)).id;
      acksSeen.push_back(id);
      // Ids must count up from 0 in sending order, so that an id equals the record's index in
      // live. With 40 records flushed earlier, repliedBefore is 40: an ack for 39 is from a
      // finished batch, while one for 40 belongs to this batch and came too soon.
      if (id >= repliedBefore) ++earlyReplies;
    }
    replies.Flush();
    // Moves only after the Flush, since from here on the acks of this batch may rightly be on the
    // wire.
    repliedBefore = static_cast<int>(live.size());
  }
  std::string CurrentMapForAnnounce() override { return currentMap; }

  std::vector<Seen> live;
  std::vector<Seen> replay;
  std::string currentMap;
  int batches = 0;
  bool acknowledge = false;  // ObjectAck per position, as the control does
  static constexpr std::size_t kBulkyReply = 1024;
  bool bulkyReplies = false;  // large replies per position
  int failedReplies = 0;
  // Replies seen at the server while their batch was still being handled.
  int repliedBefore = 0, earlyReplies = 0;
  // Borrowed, and null unless a test sets it. It must be cleared before that socket goes away.
  QUdpSocket* watchedServer = nullptr;
  std::vector<int> acksSeen;
};

PositionRecord position(int id, const char* x) { return positionRecord(id, 101, x, "20.5"); }

DataRecord data(int id) { return dataRecord(id, 102, "100", "200", "Ambulance 7"); }

// A loopback pair on ports the system picks.
constexpr Tdatasockets::LoopbackPorts kAnyLoopbackPorts{0, 0};

// Googletest builds a new fixture for each test, so the module's counters start afresh. Some tests
// rely on that and compare them with absolute numbers, such as 200 ignored datagrams.
class ChannelsTest : public ::testing::Test {
 protected:
  // Has to stay above module: the module is constructed with it, and members are destroyed in
  // reverse order, so the module goes first.
  RecordingHandler handler;
  std::unique_ptr<Tdatasockets> module =
      std::make_unique<Tdatasockets>(handler, kAnyLoopbackPorts, Tdatasockets::ReconnectDelays{50, 400});

  // A UDP channel "127001" bound to a port the system picks, answering to
  // `server`; returns that port.
  quint16 udpChannelFor(QUdpSocket& server, const std::string& key = "127001", const std::string& host = "127.0.0.1") {
    // The local port comes before the remote one. Zero leaves the choice to the system, so tests
    // running side by side do not fight over a port.
    module->ConfigureUdpChannel(key, host, 0, server.localPort());
    return module->udpLocalPort("UDP_ZEL_" + key);
  }

  // The connection of channel "127001" to a listening test server, once the
  // channel's IdentifyReply has arrived on it; null when either fails.
  std::unique_ptr<QTcpSocket> connectedServer(QTcpServer& server) {
    if (!server.listen(QHostAddress::LocalHost, 0)) return nullptr;
    module->ConfigureTcpChannel("127001", "127.0.0.1", server.serverPort());
    std::unique_ptr<QTcpSocket> peer = acceptOne(server);
    // The 277 bytes are the 4-byte code and the 273 bytes of the IdentifyReply. Reading them here
    // leaves the stream empty, so the next bytes a test reads are answers to its own traffic.
    if (!peer || readExactly(*peer, 277).size() != 277) return nullptr;
    return peer;
  }
};

// --- TCP ---------------------------------------------------------------

TEST_F(ChannelsTest, TcpChannelAnnouncesTheMapOnConnect) {
  struct Case {
    std::string currentMap;
    std::string announced;
  };
  for (const Case& c : {Case{"", "NINGUNO"}, Case{"/maps/city.dxf", "/maps/city.dxf"}}) {
    // Has to be set before the channel connects, because the announcement is made at that moment.
    handler.currentMap = c.currentMap;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // The second round configures the same key for a new server. That redirects the existing
    // channel, which is why the count after the loop is still 1.
    module->ConfigureTcpChannel("127001", "127.0.0.1", server.serverPort());
    std::unique_ptr<QTcpSocket> peer = acceptOne(server);
    ASSERT_TRUE(peer);
    const QByteArray reply = readExactly(*peer, 277);
    ASSERT_EQ(reply.size(), 277);
    EXPECT_EQ(readRecordCode(spanOf(reply)), MessageCode::IdentifyReply);
    const IdentifyReply r = decodeIdentifyReply(spanOf(reply).subspan(4));
    EXPECT_EQ(r.channelKey.view(), "127001");
    EXPECT_EQ(r.mapName.view(), c.announced);
    EXPECT_TRUE(QTest::qWaitFor([&] { return module->isTcpConnected("127001"); }, 5000));
  }
  EXPECT_TRUE(module->hasChannel("TCP_ZEL_127001"));
  EXPECT_EQ(module->channelCount(), 1u);
}

TEST_F(ChannelsTest, TcpRecordsReachTheHandlerOnceHoweverTheStreamIsSplit) {
  Bytes stream;
  // On a stream this request takes 8 bytes, the code and 4 more, so a reader that took it for a
  // bare code would start the next record 4 bytes early. The payload size of 4 is checked below.
  Bytes identify(8);
  encodeCodeOnly(MessageCode::IdentifyRequest, identify, true);
  const std::vector<Bytes> records = {encoded(data(1)), encoded(position(1, "10.5")), identify,
                                      encoded(position(2, "-3"))};
  for (const Bytes& r : records) stream.insert(stream.end(), r.begin(), r.end());

  struct Split {
    const char* name;
    std::vector<std::size_t> chunkSizes;  // the last chunk takes the rest
  };
  // The cuts fall at awkward places. A first chunk of 2 bytes, for example, leaves half of a
  // 4-byte code waiting for the next read, so the module has to keep the unfinished part between
  // reads.
  const std::vector<Split> splits = {
      {"whole", {}},
      {"inside the first payload", {100}},
      {"inside a code", {2, 752, 1}},
      {"in small pieces", {7, 7, 7, 300, 5, 500, 13}},
  };
  QTcpServer server;
  std::unique_ptr<QTcpSocket> peer = connectedServer(server);
  ASSERT_TRUE(peer);

  for (const Split& split : splits) {
    SCOPED_TRACE(split.name);
    handler.live.clear();
    const std::uint64_t received = module->receivedBytes();
    std::size_t pos = 0;
    // The wait inside the loop is what makes the split real: chunks written back to back could be
    // joined by TCP and read at once.
    for (std::size_t size : split.chunkSizes) {
      peer->write(reinterpret_cast<const char*>(stream.data() + pos), static_cast<qint64>(size));
      peer->flush();
      pos += size;
      // Each chunk arrives as a read of its own.
      ASSERT_TRUE(QTest::qWaitFor([&] { return module->receivedBytes() == received + pos; }, 5000));
    }
    peer->write(reinterpret_cast<const char*>(stream.data() + pos), static_cast<qint64>(stream.size() - pos));
    peer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->receivedBytes() == received + stream.size(); }, 5000));
    // There is no further wait here, so the module has to hand over a record in the same turn of
    // the event loop in which it counts the record's last bytes.
    ASSERT_EQ(handler.live.size(), 4u);
    const std::vector<std::int32_t> codes = {702, 704, 700, 704};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(handler.live[i].code, codes[i]);
      EXPECT_EQ(handler.live[i].kind, ChannelRef::Kind::Tcp);
      EXPECT_EQ(handler.live[i].key, "127001");
      EXPECT_EQ(handler.live[i].host, "127.0.0.1");
    }
    EXPECT_EQ(decodeDataRecord(handler.live[0].payload), data(1));
    EXPECT_EQ(decodePositionRecord(handler.live[1].payload), position(1, "10.5"));
    EXPECT_EQ(handler.live[2].payload.size(), 4u);
    EXPECT_EQ(decodePositionRecord(handler.live[3].payload), position(2, "-3"));
  }
}

TEST_F(ChannelsTest, TcpChannelReachesAServerThatStartsLateAndComesBackAfterALoss) {
  HeldTcpPort port;
  module->ConfigureTcpChannel("127001", "127.0.0.1", port.port());
  // Three attempts prove that failing does not end the retries: one is the first try, and at least
  // two follow failed ones.
  ASSERT_TRUE(QTest::qWaitFor([&] { return module->tcpConnectionAttempts("127001") >= 3; }, 5000));
  EXPECT_FALSE(module->isTcpConnected("127001"));

  QTcpServer server;
  ASSERT_TRUE(port.listenOn(server));
  std::unique_ptr<QTcpSocket> first = acceptOne(server);
  ASSERT_TRUE(first);
  EXPECT_EQ(readExactly(*first, 277).size(), 277);

  // The server drops the connection: the channel connects again and
  // announces itself again.
  first->abort();
  std::unique_ptr<QTcpSocket> second = acceptOne(server);
  ASSERT_TRUE(second);
  const QByteArray reply = readExactly(*second, 277);
  ASSERT_EQ(reply.size(), 277);
  EXPECT_EQ(readRecordCode(spanOf(reply)), MessageCode::IdentifyReply);

  // And records flow on the new connection.
  second->write(toQ(encoded(position(9, "1"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.live.empty(); }, 5000));
  EXPECT_EQ(decodePositionRecord(handler.live.back().payload).id, 9);
}

// A server that stops reading its replies is not read either: its records
// wait in the network (TCP flow control slows it) instead of our replies
// piling up or being dropped. Once it reads again, every reply arrives.
TEST_F(ChannelsTest, AServerThatStopsReadingIsNotReadEitherAndLosesNoReply) {
  QTcpServer server;
  std::unique_ptr<QTcpSocket> peer = connectedServer(server);
  ASSERT_TRUE(peer);
  handler.bulkyReplies = true;
  // The server's side takes in no more than this until it reads.
  peer->setReadBufferSize(64 * 1024);

  constexpr int kRecords = 40000;  // 40 MB of replies, far beyond any buffer on the way
  QByteArray stream;
  for (int i = 0; i < kRecords; ++i) stream += toQ(encoded(position(i, "1")));
  peer->write(stream);
  // The replies pile up past the limit, and the control stops taking
  // records in: more than 4 MB of replies waiting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return module->tcpBacklogBytes("127001") > 4 * 1024 * 1024; }, 10000));
  const std::size_t seen = handler.live.size();
  // One more turn of the event loop gives the module the chance to read on. The count must not
  // move although records are still waiting.
  QCoreApplication::processEvents();
  EXPECT_EQ(handler.live.size(), seen) << "nothing more is read";
  EXPECT_GT(seen, 0u);
  // Each record costs 1024 bytes of reply, so 4 MB of backlog stands for 4096 replies, and the
  // sockets on the way hold some more. The limit of 20000, half of the records, leaves room for
  // both.
  EXPECT_LT(seen, static_cast<std::size_t>(kRecords) / 2) << "records are still read while replies pile up";
  EXPECT_EQ(handler.failedReplies, 0);

  // Reading again: every reply, in order, and every record processed once.
  peer->setReadBufferSize(0);
  QByteArray replies;
  const qint64 expected = static_cast<qint64>(kRecords) * static_cast<qint64>(RecordingHandler::kBulkyReply);
  {
    // Read as the data comes (a polling wait would pace the transfer).
    QEventLoop loop;
    // Ends the loop if replies go missing, so the test fails at the size check instead of hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    auto take = [&] {
      replies += peer->readAll();
      if (replies.size() >= expected) loop.quit();
    };
    // Naming the loop as context object ends the connection with this block, so the lambda cannot
    // run later with a reference to a loop that is gone.
    QObject::connect(peer.get(), &QTcpSocket::readyRead, &loop, take);
    // Data may already be buffered, and readyRead comes only for new data. A quit before exec has
    // no effect, hence the size check ahead of exec.
    take();
    if (replies.size() < expected) loop.exec();
  }
  ASSERT_EQ(replies.size(), expected);
  EXPECT_EQ(handler.live.size(), static_cast<std::size_t>(kRecords));
  EXPECT_EQ(handler.failedReplies, 0);
  // Samples every 997th reply by its fixed place: reply 997 starts at byte 1020928. A reply lost
  // or sent twice would shift the ids behind it, even if the total size came out right.
  for (int i = 0; i < kRecords; i += 997) {
    int id = -1;
    std::memcpy(&id, replies.constData() + static_cast<qsizetype>(i) * RecordingHandler::kBulkyReply, sizeof id);
    EXPECT_EQ(id, i);
  }
}

TEST_F(ChannelsTest, AnyBytesOnAConnectionNeverHurt) {
  QTcpServer server;
  std::unique_ptr<QTcpSocket> peer = connectedServer(server);
  ASSERT_TRUE(peer);
  std::mt19937 rng(42);
  QByteArray junk(200000, '\0');
  for (char& c : junk) c = static_cast<char>(rng());
  // Valid codes sprinkled in, so records of every kind get cut from junk.
  for (int i = 0; i + 4 < junk.size(); i += 997) {
    const Bytes code = codeOnly(700 + static_cast<int>(rng() % 6));
    std::copy(code.begin(), code.end(), junk.begin() + i);
  }
  const std::uint64_t received = module->receivedBytes();
  peer->write(junk);
  peer->flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return module->receivedBytes() == received + junk.size(); }, 5000));
  // How many records the junk yields is left open. What must hold is that each one handed over has
  // exactly the payload size of its code.
  for (const Seen& s : handler.live) {
    EXPECT_EQ(static_cast<int>(s.payload.size()), payloadSizeForCode(s.code));
  }
  EXPECT_TRUE(module->isTcpConnected("127001"));
}

// --- UDP ---------------------------------------------------------------

TEST_F(ChannelsTest, UdpChannelTakesDatagramsOnlyFromItsRemoteHost) {
  struct Case {
    const char* senderAddress;
    const char* configuredHost;
    bool accepted;
  };
  // The second case changes the sender and the third the configured host, so a mismatch is tried
  // from either side.
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.2", "127.0.0.1", false},
      {"127.0.0.1", "127.0.0.3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.senderAddress) + " to channel of " + c.configuredHost);
    handler.live.clear();
    const quint64 ignoredBefore = module->ignoredDatagrams();
    QUdpSocket server;
    ASSERT_TRUE(server.bind(QHostAddress(c.senderAddress), 0));
    const quint16 local = udpChannelFor(server, "k", c.configuredHost);
    ASSERT_NE(local, 0);
    const Bytes record = encoded(position(5, "7.25"));
    server.writeDatagram(toQ(record), QHostAddress::LocalHost, local);
    (void)QTest::qWaitFor([&] { return !handler.live.empty() || module->ignoredDatagrams() > ignoredBefore; }, 5000);
    if (c.accepted) {
      ASSERT_EQ(handler.live.size(), 1u);
      EXPECT_EQ(handler.live[0].kind, ChannelRef::Kind::Udp);
      EXPECT_EQ(handler.live[0].key, "k");
      EXPECT_EQ(handler.live[0].host, c.configuredHost);
      EXPECT_EQ(decodePositionRecord(handler.live[0].payload), position(5, "7.25"));
    } else {
      EXPECT_TRUE(handler.live.empty());
      EXPECT_EQ(module->ignoredDatagrams(), ignoredBefore + 1);
    }
  }
}

TEST_F(ChannelsTest, ABurstFromTwoSourcesKeepsOnlyTheRemoteHostsRecords) {
  QUdpSocket server, intruder;
  ASSERT_TRUE(server.bind(QHostAddress("127.0.0.1"), 0));
  ASSERT_TRUE(intruder.bind(QHostAddress("127.0.0.2"), 0));
  const quint16 local = udpChannelFor(server);
  // Sent without pausing, so most are read in batches.
  for (int i = 0; i < 200; ++i) {
    // Ids below 1000 come from the configured host and those from 1000 up from the other address,
    // so a record let through by mistake is easy to tell.
    server.writeDatagram(toQ(encoded(position(i, "1"))), QHostAddress::LocalHost, local);
    intruder.writeDatagram(toQ(encoded(position(1000 + i, "1"))), QHostAddress::LocalHost, local);
  }
  // Each datagram ends up in one of the two counts, so a sum of 400 means that the whole burst has
  // been dealt with.
  ASSERT_TRUE(QTest::qWaitFor([&] { return handler.live.size() + module->ignoredDatagrams() >= 400; }, 5000));
  ASSERT_EQ(handler.live.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(decodePositionRecord(handler.live[static_cast<std::size_t>(i)].payload).id, i);
  EXPECT_EQ(module->ignoredDatagrams(), 200u);
  // Replies made during a batch all arrive, in order.
  handler.acknowledge = true;
  for (int i = 0; i < 100; ++i) server.writeDatagram(toQ(encoded(position(i, "1"))), QHostAddress::LocalHost, local);
  for (int i = 0; i < 100; ++i) {
    const QByteArray ack = readDatagram(server);
    ASSERT_EQ(ack.size(), 16) << i;
    EXPECT_EQ(decodeObjectAck(spanOf(ack).subspan(4)), (ObjectAck{i, 101, 3}));
  }
}

// The replies of a batch leave when the handler flushes them, never while it
// is still handling the batch (and writing its log).
TEST_F(ChannelsTest, RepliesLeaveOnlyWhenTheirBatchIsFlushed) {
  QUdpSocket server;
  ASSERT_TRUE(server.bind(QHostAddress("127.0.0.1"), 0));
  const quint16 local = udpChannelFor(server);
  handler.acknowledge = true;
  handler.watchedServer = &server;
  // The ids start at 0 and live is still empty, which the handler's check for early replies
  // depends on.
  for (int i = 0; i < 300; ++i) server.writeDatagram(toQ(encoded(position(i, "1"))), QHostAddress::LocalHost, local);
  ASSERT_TRUE(QTest::qWaitFor([&] { return handler.live.size() >= 300; }, 5000));
  // From here on the test reads the socket itself. The acks that Process did not catch are
  // appended to those it did, which keeps them in order of arrival.
  handler.watchedServer = nullptr;
  while (handler.acksSeen.size() < 300) {
    const QByteArray ack = readDatagram(server);
    ASSERT_EQ(ack.size(), 16);
    handler.acksSeen.push_back(decodeObjectAck(spanOf(ack).subspan(4)).id);
  }
  EXPECT_EQ(handler.earlyReplies, 0);
  EXPECT_GT(handler.batches, 0);
  EXPECT_LT(handler.batches, 300) << "datagrams that wait together are handled as one batch";
  for (int i = 0; i < 300; ++i) EXPECT_EQ(handler.acksSeen[static_cast<std::size_t>(i)], i);
}

TEST_F(ChannelsTest, OneRecordPerDatagramWhateverItsLength) {
  QUdpSocket server;
  ASSERT_TRUE(server.bind(QHostAddress::LocalHost, 0));
  const quint16 local = udpChannelFor(server);

  // Two whole records in one datagram: only the first is taken here, unlike on the loopback pair,
  // which unpacks them all.
  Bytes twoRecords = encoded(position(1, "1"));
  const Bytes second = encoded(position(2, "2"));
  twoRecords.insert(twoRecords.end(), second.begin(), second.end());
  // A real data record filled up with 0xAB, so the code at its start stays valid and only the
  // length decides.
  auto longData = [](std::size_t length) {
    Bytes b = encoded(data(4));
    b.resize(length, 0xAB);
    return b;
  };
  Bytes shortPosition = encoded(position(3, "3"));
  shortPosition.resize(20);

  struct Case {
    const char* name;
    Bytes datagram;
    std::int32_t code;  // 0: ignored
  };
  // A datagram of 2048 bytes is still taken, and one byte more gets it ignored. One shorter than
  // its record is accepted, with the missing bytes read as zero: BC 02 00 becomes 0x000002BC,
  // which is 700.
  const std::vector<Case> cases = {
      {"code alone", codeOnly(702), 702},
      {"two records", twoRecords, 704},
      {"longer than any record", longData(2000), 702},
      {"2048 bytes", longData(2048), 702},
      {"2049 bytes: not a record of ours", longData(2049), 0},
      {"longer than the read buffer", longData(9000), 0},
      {"cut short", shortPosition, 704},
      {"close notice", codeOnly(701), 0},
      {"unknown code", codeOnly(999), 0},
      {"three bytes, the missing one read as zero", Bytes{0xBC, 0x02, 0x00}, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handler.live.clear();
    const quint64 ignoredBefore = module->ignoredDatagrams();
    server.writeDatagram(toQ(c.datagram), QHostAddress::LocalHost, local);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.live.empty() || module->ignoredDatagrams() > ignoredBefore; }, 5000));
    if (c.code == 0) {
      // The wait above ended because a record came or the ignored count rose. With live empty, it
      // was the count.
      EXPECT_TRUE(handler.live.empty());
      continue;
    }
    ASSERT_EQ(handler.live.size(), 1u);
    EXPECT_EQ(handler.live[0].code, c.code);
    // Holds for short and overlong datagrams alike: the payload is brought to the exact size that
    // belongs to the code.
    EXPECT_EQ(static_cast<int>(handler.live[0].payload.size()), payloadSizeForCode(c.code));
  }
  // The code alone: every field reads as zero.
  server.writeDatagram(toQ(codeOnly(702)), QHostAddress::LocalHost, local);
  // Clearing after the send loses nothing: the module reads the datagram only when the event loop
  // runs, which happens in the wait below.
  handler.live.clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.live.empty(); }, 5000));
  EXPECT_EQ(decodeDataRecord(handler.live[0].payload), DataRecord{});
}

TEST_F(ChannelsTest, RecordsForABlankKeyAreIgnored) {
  QUdpSocket server;
  ASSERT_TRUE(server.bind(QHostAddress::LocalHost, 0));
  // The sender is the configured host and the record is valid, so the blank key alone is the
  // reason for ignoring it.
  const quint16 local = udpChannelFor(server, "  ");
  server.writeDatagram(toQ(encoded(position(1, "1"))), QHostAddress::LocalHost, local);
  ASSERT_TRUE(QTest::qWaitFor([&] { return module->ignoredDatagrams() == 1; }, 5000));
  EXPECT_TRUE(handler.live.empty());
}

TEST_F(ChannelsTest, RandomDatagramsNeverHurt) {
  QUdpSocket server;
  ASSERT_TRUE(server.bind(QHostAddress::LocalHost, 0));
  const quint16 local = udpChannelFor(server);
  std::mt19937 rng(7);
  const std::uint64_t received = module->receivedDatagrams();
  for (int i = 0; i < 500; ++i) {
    // Up to twice the read buffer: longer datagrams arrive cut to it.
    QByteArray d(static_cast<qsizetype>(1 + rng() % 9000), '\0');
    for (char& c : d) c = static_cast<char>(rng());
    // Every second datagram that is long enough gets a code from 700 to 705, so the noise is also
    // tried behind plausible codes and not only behind random ones.
    if (d.size() >= 4 && i % 2 == 0) {
      const Bytes code = codeOnly(700 + static_cast<int>(rng() % 6));
      std::copy(code.begin(), code.end(), d.begin());
    }
    server.writeDatagram(d, QHostAddress::LocalHost, local);
    // In steps, so the socket's buffer never overflows.
    if (i % 50 == 49) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return module->receivedDatagrams() == received + i + 1; }, 5000));
    }
  }
  // A known record after the noise shows that the channel still works. The code is tested before
  // decoding, since the last record seen may be of another kind.
  server.writeDatagram(toQ(encoded(position(77, "1"))), QHostAddress::LocalHost, local);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !handler.live.empty() && handler.live.back().code == 704 &&
                   decodePositionRecord(handler.live.back().payload).id == 77; },
      5000));
  for (const Seen& s : handler.live) EXPECT_EQ(static_cast<int>(s.payload.size()), payloadSizeForCode(s.code));
}

TEST_F(ChannelsTest, UdpSocketsGetALargeReceiveBuffer) {
  module->ConfigureUdpChannel("127001", "127.0.0.1", 0, 5555);
  // Without root rights the system may grant a smaller buffer than the module wants, so the test
  // is skipped there rather than failed.
  if (::geteuid() != 0) GTEST_SKIP() << "the system cap on receive buffers applies to ordinary users";
  EXPECT_GE(module->udpReceiveBufferBytes("UDP_ZEL_127001"), 4 * 1024 * 1024);
}

// --- Sending -------------------------------------------------------------

TEST_F(ChannelsTest, SendsGoToTheConfiguredRemoteByKey) {
  QUdpSocket server;
  ASSERT_TRUE(server.bind(QHostAddress::LocalHost, 0));
  ASSERT_NE(udpChannelFor(server), 0);

  const Bytes ack = encoded(ObjectAck{5, 101, 3});
  EXPECT_EQ(module->SendUdp("127001", ack), SendResult::Sent);
  QHostAddress from;
  const QByteArray got = readDatagram(server, &from);
  EXPECT_EQ(got, toQ(ack));
  EXPECT_EQ(module->SendUdp("nochannel", ack), SendResult::NoChannel);
  // TCP and UDP keys are looked up apart: 127001 exists here as a UDP channel only.
  EXPECT_EQ(module->SendTcp("127001", ack), SendResult::NoChannel);
}

TEST_F(ChannelsTest, AnnounceAndAlertsReachEveryServerChannelButNotTheLoopback) {
  // Set up first, so that the pair is there to be reached by mistake when the announcements and
  // alerts go out.
  module->EnsureLoopbackChannels();
  QUdpSocket udpServer;
  ASSERT_TRUE(udpServer.bind(QHostAddress::LocalHost, 0));
  module->ConfigureUdpChannel("127001", "127.0.0.1", 0, udpServer.localPort());
  QTcpServer tcpServer;
  ASSERT_TRUE(tcpServer.listen(QHostAddress::LocalHost, 0));
  handler.currentMap = "first.dxf";
  module->ConfigureTcpChannel("127001", "127.0.0.1", tcpServer.serverPort());
  std::unique_ptr<QTcpSocket> peer = acceptOne(tcpServer);
  ASSERT_TRUE(peer);
  // The connect announced the map on both channels.
  EXPECT_EQ(decodeIdentifyReply(spanOf(readExactly(*peer, 277)).subspan(4)).mapName.view(), "first.dxf");
  // The UDP server gets its announcement because the TCP channel connected. Reading it here clears
  // the socket for the comparisons that follow.
  EXPECT_EQ(decodeIdentifyReply(spanOf(readDatagram(udpServer)).subspan(4)).mapName.view(), "first.dxf");

  // The argument decides, not the handler: currentMap is still first.dxf, yet the empty name goes
  // out as NINGUNO.
  module->AnnounceMap("");
  const IdentifyReply viaTcp = decodeIdentifyReply(spanOf(readExactly(*peer, 277)).subspan(4));
  const IdentifyReply viaUdp = decodeIdentifyReply(spanOf(readDatagram(udpServer)).subspan(4));
  EXPECT_EQ(viaTcp, makeIdentifyReply("127001", "NINGUNO"));
  EXPECT_EQ(viaUdp, makeIdentifyReply("127001", "NINGUNO"));

  const Bytes alert = encoded(makeLandmarkAlert(data(1), data(2)));
  module->SendToAllServers(alert);
  EXPECT_EQ(readExactly(*peer, 88), toQ(alert));
  EXPECT_EQ(readDatagram(udpServer), toQ(alert));
  // The loopback pair got nothing: the first thing it carries is ours.
  ASSERT_EQ(module->SendUdp("LOCAL1", encoded(position(1, "1"))), SendResult::Sent);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.replay.empty(); }, 5000));
  EXPECT_EQ(handler.replay.size(), 1u);
  EXPECT_EQ(handler.replay[0].code, MessageCode::PositionRecord);
}

// --- Loopback ------------------------------------------------------------

TEST(LoopbackChannels, CarryRecordsFromOneToTheOtherIntoReplay) {
  RecordingHandler handler;
  Tdatasockets module(handler, kAnyLoopbackPorts, {});
  module.EnsureLoopbackChannels();
  module.EnsureLoopbackChannels();  // once only
  const Tdatasockets::LoopbackPorts ports = module.loopbackPorts();
  EXPECT_NE(ports.first, 0);
  EXPECT_NE(ports.second, 0);
  ASSERT_EQ(module.channelCount(), 2u);
  EXPECT_EQ(module.channelName(0), "UDP_LOCAL_ZEL1");
  EXPECT_EQ(module.channelName(1), "UDP_LOCAL_ZEL2");
  EXPECT_EQ(module.udpLocalPort("UDP_LOCAL_ZEL1"), ports.first);
  EXPECT_EQ(module.udpLocalPort("UDP_LOCAL_ZEL2"), ports.second);

  // A send on one channel of the pair arrives at the other, and both directions count as replay,
  // which is why live stays empty.
  EXPECT_EQ(module.SendUdp("LOCAL1", encoded(position(3, "9"))), SendResult::Sent);
  EXPECT_EQ(module.SendUdp("LOCAL2", encoded(data(4))), SendResult::Sent);
  ASSERT_TRUE(QTest::qWaitFor([&] { return handler.replay.size() == 2; }, 5000));
  EXPECT_TRUE(handler.live.empty());

  // Another local program cannot inject records into a replay.
  QUdpSocket intruder;
  ASSERT_TRUE(intruder.bind(QHostAddress::LocalHost, 0));
  // This socket sends from the same loopback address as the pair, so the address alone cannot tell
  // them apart. The sender's port has to be checked as well.
  intruder.writeDatagram(toQ(encoded(position(66, "6"))), QHostAddress::LocalHost, ports.second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return module.ignoredDatagrams() == 1; }, 5000));
  EXPECT_EQ(handler.replay.size(), 2u);

  // A replay's records go packed, many whole records to a datagram, and
  // arrive whole and in order; a torn record ends its datagram.
  std::vector<Bytes> records;
  // Every seventh record is a data record, so the receiver has to find the end of each record from
  // its code and cannot assume one length.
  for (int i = 0; i < 300; ++i) records.push_back(i % 7 == 0 ? encoded(data(100 + i)) : encoded(position(100 + i, "5")));
  const std::vector<std::span<const std::uint8_t>> spans(records.begin(), records.end());
  const std::uint64_t datagramsBefore = module.receivedDatagrams();
  EXPECT_EQ(module.SendLoopbackRecords(spans), SendResult::Sent);
  // The 302 are the two records sent singly plus these 300, so the loop below starts at index 2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return handler.replay.size() == 302; }, 5000));
  for (int i = 0; i < 300; ++i) {
    const auto& r = handler.replay[2 + static_cast<std::size_t>(i)];
    EXPECT_EQ(r.code == MessageCode::DataRecord ? decodeDataRecord(r.payload).id : decodePositionRecord(r.payload).id,
              100 + i);
  }
  // At most 39 datagrams for 300 records means more than seven in each on average, so sending them
  // one by one would fail here.
  EXPECT_LT(module.receivedDatagrams() - datagramsBefore, 40u);
  Bytes torn = encoded(position(7, "1"));
  const Bytes second = encoded(position(8, "1"));
  torn.insert(torn.end(), second.begin(), second.begin() + 20);
  EXPECT_EQ(module.SendUdp("LOCAL1", torn), SendResult::Sent);
  // The first ignored datagram was the foreign one above, and the second count is for the torn
  // tail. The whole record before the tear is still delivered, hence 303.
  ASSERT_TRUE(QTest::qWaitFor([&] { return module.ignoredDatagrams() == 2; }, 5000));
  ASSERT_EQ(handler.replay.size(), 303u);
  EXPECT_EQ(decodePositionRecord(handler.replay.back().payload).id, 7);

  // Internal: bound to the loopback interface only.
  EXPECT_EQ(module.udpLocalAddress("UDP_LOCAL_ZEL1"), "127.0.0.1");
  EXPECT_EQ(module.udpLocalAddress("UDP_LOCAL_ZEL2"), "127.0.0.1");
}

// --- Closing -------------------------------------------------------------

TEST(Closing, EveryChannelGetsACloseNotice) {
  RecordingHandler handler;
  auto module = std::make_unique<Tdatasockets>(handler, kAnyLoopbackPorts, Tdatasockets::ReconnectDelays{});
  QTcpServer tcpServer;
  ASSERT_TRUE(tcpServer.listen(QHostAddress::LocalHost, 0));
  module->ConfigureTcpChannel("127001", "127.0.0.1", tcpServer.serverPort());
  QUdpSocket udpServer;
  ASSERT_TRUE(udpServer.bind(QHostAddress::LocalHost, 0));
  module->ConfigureUdpChannel("127001", "127.0.0.1", 0, udpServer.localPort());
  // A second TCP channel whose server is not there must not keep the rest
  // from their notices.
  HeldTcpPort nobody;
  module->ConfigureTcpChannel("dead", "127.0.0.1", nobody.port());
  std::unique_ptr<QTcpSocket> peer = acceptOne(tcpServer);
  ASSERT_TRUE(peer);
  ASSERT_EQ(readExactly(*peer, 277).size(), 277);
  // The UDP server is announced to as well when the TCP channel connects. Both announcements are
  // read first, as they would otherwise stand ahead of the close notices.
  ASSERT_EQ(readDatagram(udpServer).size(), 277);

  // The destructor sends the notices. Once it returns, no module is left to finish a write, so
  // they must be on their way by then, and the channel without a server must not hold it up.
  module.reset();
  EXPECT_EQ(readExactly(*peer, 4), toQ(codeOnly(701)));
  EXPECT_EQ(readDatagram(udpServer), toQ(codeOnly(701)));
}

// --- Set-up from the channel tables ------------------------------------------

std::vector<std::string> channelNames(const Tdatasockets& module) {
  std::vector<std::string> names;
  // Index order is the order of creation, which the expected lists rely on.
  for (std::size_t i = 0; i < module.channelCount(); ++i) names.push_back(module.channelName(i));
  return names;
}

TEST(CreateChannels, AFirstStartWritesTheDefaultTablesAndSetsUpTheEnabledKinds) {
  struct Case {
    bool tcp, udp;
    std::vector<std::string> channels;
  };
  // The loopback pair comes with each combination, whatever kinds are enabled. The key 127001 is
  // the host from the table with its dots taken out.
  const Case cases[] = {
      {true, true, {"TCP_ZEL_127001", "UDP_LOCAL_ZEL1", "UDP_LOCAL_ZEL2", "UDP_ZEL_127001"}},
      {false, true, {"UDP_LOCAL_ZEL1", "UDP_LOCAL_ZEL2", "UDP_ZEL_127001"}},
      {true, false, {"TCP_ZEL_127001", "UDP_LOCAL_ZEL1", "UDP_LOCAL_ZEL2"}},
      {false, false, {"UDP_LOCAL_ZEL1", "UDP_LOCAL_ZEL2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tcp) + std::to_string(c.udp));
    // A fresh folder for each case means that neither table exists yet, which is what makes it a
    // first start.
    test::TempDir dir;
    const FilePaths paths = MakeFilePaths(dir.path());
    RecordingHandler handler;
    Tdatasockets module(handler, kAnyLoopbackPorts, {});
    module.CreateChannels(paths, c.tcp, c.udp);
    EXPECT_EQ(channelNames(module), c.channels);
    std::string tcpFile, udpFile;
    // Both tables are written whichever kinds are enabled, so the one for a kind turned off is
    // there too.
    ASSERT_TRUE(readWholeFile(paths.TcpChannelsFile, tcpFile));
    ASSERT_TRUE(readWholeFile(paths.UdpChannelsFile, udpFile));
    EXPECT_EQ(tcpFile, "127.0.0.1#6666@0\r\n");
    EXPECT_EQ(udpFile, "127.0.0.1#4444@5555\r\n");
  }
}

TEST(CreateChannels, ReconfiguresByKeyAndKeepsChannelsWhoseLineIsGone) {
  test::TempDir dir;
  const FilePaths paths = MakeFilePaths(dir.path());
  QUdpSocket firstServer, secondServer;
  ASSERT_TRUE(firstServer.bind(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(secondServer.bind(QHostAddress::LocalHost, 0));
  RecordingHandler handler;
  Tdatasockets module(handler, kAnyLoopbackPorts, {});
  // Port 0: the system picks the channels' local ports.
  module.ConfigureUdpChannel("127001", "127.0.0.1", 0, firstServer.localPort());
  module.ConfigureUdpChannel("127002", "127.0.0.2", 0, 5556);
  // The system picked this port, so finding the same number at the end is the sign that the
  // channel was left in place and not opened anew.
  const quint16 kept = module.udpLocalPort("UDP_ZEL_127002");
  EXPECT_NE(kept, 0);
  ASSERT_EQ(module.SendUdp("127001", codeOnly(MessageCode::MessageAck)), SendResult::Sent);
  EXPECT_EQ(readDatagram(firstServer).size(), 4);

  // The same key answers to another server; the other channel stays.
  module.ConfigureUdpChannel("127001", "127.0.0.1", 0, secondServer.localPort());
  ASSERT_EQ(module.SendUdp("127001", codeOnly(MessageCode::MessageAck)), SendResult::Sent);
  EXPECT_EQ(readDatagram(secondServer).size(), 4);

  // A set-up from tables that no longer list them, or with the kind off,
  // closes nothing.
  writeTextLines(paths.TcpChannelsFile, {"10.0.0.5#7000", "junk", "#1@2"});
  writeTextLines(paths.UdpChannelsFile, {"x#y@z"});
  // None of the lines just written makes a channel: they lack the @ part, the separators or the
  // host, or have letters where the ports belong. So the first call adds just the loopback pair,
  // and the second, with UDP off, changes nothing.
  module.CreateChannels(paths, true, true);
  module.CreateChannels(paths, true, false);
  EXPECT_EQ(channelNames(module),
            (std::vector<std::string>{"UDP_ZEL_127001", "UDP_ZEL_127002", "UDP_LOCAL_ZEL1", "UDP_LOCAL_ZEL2"}));
  EXPECT_EQ(module.udpLocalPort("UDP_ZEL_127002"), kept);
}

}  // namespace
}  // namespace orvanta
