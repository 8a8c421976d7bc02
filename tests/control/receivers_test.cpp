// GPS and AIS receivers through a real gpsd: the test runs gpsd on a UDP
// source it feeds with NMEA and AIS sentences, as a receiver on the
// network would, and watches the objects appear, move and reach the log.
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "base/files.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "support/nmea.h"
#include "windows/messages_center.h"

using namespace orvanta;

namespace {

using namespace test;

constexpr std::uint32_t kMmsi = 224123456;

quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// gpsd reading NMEA over UDP and serving its JSON on a TCP port.
class Gpsd {
 public:
  Gpsd() : port_(FreePort()), source_(FreePort()) {}
  ~Gpsd() { Stop(); }

  bool Start() {
    process_.start("/usr/sbin/gpsd", {"-N", "-n", "-b", "-S", QString::number(port_),
                                      QString("udp://127.0.0.1:%1").arg(source_)});
    if (!process_.waitForStarted(5000)) return false;
    return QTest::qWaitFor(
        [&] {
          QTcpSocket probe;
          probe.connectToHost(QHostAddress::LocalHost, port_);
          return probe.waitForConnected(200);
        },
        10000);
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }
  // What a receiver sends, as one datagram a sentence.
  void Send(const std::string& sentences) {
    std::size_t begin = 0;
    while (begin < sentences.size()) {
      std::size_t end = sentences.find('\n', begin);
      end = end == std::string::npos ? sentences.size() : end + 1;
      feed_.writeDatagram(sentences.data() + begin, static_cast<qint64>(end - begin), QHostAddress::LocalHost, source_);
      begin = end;
    }
  }
  quint16 Port() const { return port_; }

 private:
  quint16 port_, source_;
  QProcess process_;
  QUdpSocket feed_;
};

struct Seen {
  bool exists = false;
  std::string description, x, y;
};

Seen Look(Tzelmap& map, const std::string& name) {
  auto engine = map.Engine();
  const TObjetoEscena* o = engine->FindObject(name);
  if (!o) return {};
  return {true, o->Data.description.str(), o->Data.x.str(), o->Data.y.str()};
}

ChannelStatus::State GpsdState(Tzelmap& map) {
  const auto statuses = map.WithChannels([](Tdatasockets& ch) { return ch.ChannelStatuses(); });
  for (const ChannelStatus& s : statuses)
    if (s.name == "GPSD") return s.state;
  return ChannelStatus::State::PortBusy;  // no such channel
}

TEST(Receivers, GpsAndAisObjectsAppearMoveAndAreLogged) {
  Gpsd gpsd;
  ASSERT_TRUE(gpsd.Start()) << "gpsd does not run: install gpsd";
  ControlOnMap c("plan.dxf", {"GPS=1", "GPSD=127.0.0.1:" + std::to_string(gpsd.Port())});
  ASSERT_TRUE(c.map->BeginSessionLog());
  ASSERT_TRUE(QTest::qWaitFor([&] { return GpsdState(*c.map) == ChannelStatus::State::Connected; }, 10000));
  const std::string receiver = "OBJZEL_101_e1", vessel = "OBJZEL_109_e" + std::to_string(kMmsi);

  // What a receiver and a decoder get wrong comes first: none of it may
  // stop what follows.
  std::string bad = Fix(10, 10, QDateTime::currentDateTimeUtc());
  bad[bad.find('*') + 1] ^= 1;  // a wrong checksum
  gpsd.Send(bad + "$GPRMC,1235\r\n" + "$GPGGA," + std::string(10 * 1024, '7') + "\r\n" + AisPosition(0, 40, -3) +
            AisPosition(224000009, 91, 181) + AisStatic(224000010, "GHOST", 70, 4, true));

  // A fix and a vessel every 200 ms until both show.
  double lat = 40.4167754;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        gpsd.Send(Fix(lat, -3.7037902, QDateTime::currentDateTimeUtc()) + AisPosition(kMmsi, 40.4, -3.7));
        QTest::qWait(200);
        return Look(*c.map, receiver).exists && Look(*c.map, vessel).exists;
      },
      20000));
  EXPECT_EQ(Look(*c.map, receiver).description.rfind("GPS ", 0), 0u);
  EXPECT_EQ(Look(*c.map, vessel).description, "MMSI " + std::to_string(kMmsi));
  EXPECT_NEAR(std::stod(Look(*c.map, vessel).y), 40.4, 1e-6);

  // Its static data names the vessel; the receiver moves north.
  lat += 0.001;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        gpsd.Send(AisStatic(kMmsi, "SANTA MARIA", 70, 1) + Fix(lat, -3.7037902, QDateTime::currentDateTimeUtc()));
        QTest::qWait(200);
        return Look(*c.map, vessel).description == "SANTA MARIA" &&
               std::fabs(std::stod(Look(*c.map, receiver).y) - lat) < 1e-6;
      },
      20000));
  EXPECT_FALSE(Look(*c.map, "OBJZEL_109_e224000010").exists) << "the parts out of order make no message";
  EXPECT_FALSE(Look(*c.map, "OBJZEL_109_e224000009").exists);
  EXPECT_FALSE(Look(*c.map, "OBJZEL_109_e0").exists);

  // The records are logged as a server's, with GPSD as their host.
  const std::string logFile = c.map->SessionFileName();
  c.map->EndSessionLog();
  std::string log;
  ASSERT_TRUE(readWholeFile(logFile, log));
  EXPECT_NE(log.find("GPSD"), std::string::npos);
  EXPECT_NE(log.find("SANTA MARIA"), std::string::npos);
  EXPECT_NE(log.find(std::to_string(kMmsi)), std::string::npos);

  // gpsd stops and comes back: the channel connects again by itself.
  gpsd.Stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return GpsdState(*c.map) != ChannelStatus::State::Connected; }, 10000));
  ASSERT_TRUE(gpsd.Start());
  lat += 0.001;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        gpsd.Send(Fix(lat, -3.7037902, QDateTime::currentDateTimeUtc()));
        QTest::qWait(200);
        return std::fabs(std::stod(Look(*c.map, receiver).y) - lat) < 1e-6;
      },
      30000));
  EXPECT_EQ(GpsdState(*c.map), ChannelStatus::State::Connected);
}

TEST(Receivers, WithoutTheSwitchThereIsNoChannelAndABadAddressIsSaid) {
  ControlOnMap off("plan.dxf", {"GPSD=127.0.0.1:1"});
  EXPECT_FALSE(off.map->WithChannels([](Tdatasockets& ch) { return ch.HasGpsd(); }));
  ControlOnMap bad("plan.dxf", {"GPS=1", "GPSD=localhost:99999"});
  EXPECT_FALSE(bad.map->WithChannels([](Tdatasockets& ch) { return ch.HasGpsd(); }));
  EXPECT_TRUE(bad.map->MessagesCenter()->Text().contains("is not host:port"));
}

}  // namespace
