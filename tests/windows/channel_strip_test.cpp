// The channel strip of the messages center: rates over a five-second ring,
// and real channels over loopback sockets as the operator sees them.
#include "windows/channel_strip.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "channels/datasockets.h"
#include "settings/view_options.h"
#include "support/answering_handler.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "windows/messages_center.h"

namespace orvanta {
namespace {

using namespace test;

TEST(RecordRates, AveragesTheLastFiveSamples) {
  struct Step {
    std::uint64_t count;  // the channel's running count
    std::int64_t ms;      // when it is sampled
    double perSecond;     // what the strip shows then
  };
  const std::vector<Step> steps = {
      {0, 0, 0},                 // first sample: nothing to compare with
      {1000, 1000, 1000},        // 1,000 in the first second
      {4000, 2000, 4000 / 2.0},  // 3,000 in the next
      {4000, 4000, 4000 / 4.0},  // a late sample counts the time it took
      {4000, 5000, 4000 / 5.0},
      {4000, 6000, 4000 / 6.0},  // five slots full
      {4000, 7000, 3000 / 6.0},  // the first second falls out
      {4000, 8000, 0},           // and the second
      {4100, 8000, 0},           // no time passed: nothing taken yet
      {4100, 9000, 100 / 5.0},   // the 100 are counted with the next sample
  };
  RecordRates rates;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.ms);
    ChannelStatus channel;
    channel.name = "TCP_ZEL_127001";
    channel.records = s.count;
    const std::vector<ChannelStripEntry> entries = rates.Sample({channel}, s.ms);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NEAR(entries[0].perSecond, s.perSecond, 1e-9);
  }
}

TEST(ChannelStrip, ShowsEachChannelsStateRateAndLastRecord) {
  AnsweringHandler handler;
  Tdatasockets module(handler, {0, 0}, Tdatasockets::ReconnectDelays{50, 400});
  TfrmMsgsBox box(nullptr);
  std::int64_t now = 1000;
  box.SetClock([&] { return now; });
  ViewOptions view;
  view.channelStrip = true;
  box.ApplyViewOptions(view);
  box.SetChannelSource([&] { return module.ChannelStatuses(); });
  const int plainHeight = 101;

  // A UDP channel whose port another program holds, and a TCP client whose
  // server is up.
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
  module.ConfigureUdpChannel("127001", "127.0.0.1", holder.localPort(), 5555);
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  module.ConfigureTcpChannel("127001", "127.0.0.1", server.serverPort());
  std::unique_ptr<QTcpSocket> peer = acceptOne(server);
  ASSERT_TRUE(peer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return module.isTcpConnected("127001"); }, 5000));

  // No record yet on either.
  const QString tcp = QString("TCP client 127.0.0.1:%1  ").arg(server.serverPort());
  box.RefreshChannelStrip();
  ASSERT_EQ(box.channelStrip->rowCount(), 2);
  EXPECT_TRUE(box.channelStrip->isVisibleTo(&box));
  EXPECT_EQ(box.height(), plainHeight + box.channelStrip->RowsHeight());
  EXPECT_EQ(box.channelStrip->RowText(0),
            QString("UDP server %1 for 127.0.0.1:5555  port busy  0.0 rec/s  no records yet").arg(holder.localPort()));
  EXPECT_EQ(box.channelStrip->RowText(1), tcp + "connected  0.0 rec/s  no records yet");

  // Records arrive: a rate and the time of the last one.
  for (int i = 0; i < 50; ++i) peer->write(toQ(encoded(positionRecord(i))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return handler.records == 50; }, 5000));
  now += 1000;
  box.RefreshChannelStrip();
  const QRegularExpression flowing("^" + QRegularExpression::escape(tcp) +
                                   R"(connected  [1-9][0-9.]* rec/s  last \d\d:\d\d:\d\d$)");
  EXPECT_TRUE(flowing.match(box.channelStrip->RowText(1)).hasMatch()) << box.channelStrip->RowText(1).toStdString();

  // The server stops: the channel waits to try again, once a second the
  // strip says so.
  server.close();
  peer->abort();
  EXPECT_TRUE(QTest::qWaitFor([&] { return box.channelStrip->RowText(1).contains("  reconnecting in 1 s  "); }, 5000))
      << box.channelStrip->RowText(1).toStdString();

  // gpsd's channel has a row of its own, and a fix is a record.
  QTcpServer gpsd;
  ASSERT_TRUE(gpsd.listen(QHostAddress::LocalHost, 0));
  test::TempDir dir;
  module.ConfigureGpsd({true, "127.0.0.1:" + std::to_string(gpsd.serverPort()), 101, dir.file("aistypes.cfg")});
  std::unique_ptr<QTcpSocket> daemon = acceptOne(gpsd);
  ASSERT_TRUE(daemon);
  daemon->write(R"({"class":"TPV","device":"/dev/ttyUSB0","mode":2,"lat":40.4,"lon":-3.7})" "\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return handler.records == 51; }, 5000));
  box.RefreshChannelStrip();
  ASSERT_EQ(box.channelStrip->rowCount(), 3);
  EXPECT_TRUE(box.channelStrip->RowText(2).startsWith(QString("gpsd 127.0.0.1:%1  connected  ").arg(gpsd.serverPort())))
      << box.channelStrip->RowText(2).toStdString();

  // Off again: the window is as it always was.
  view.channelStrip = false;
  box.ApplyViewOptions(view);
  EXPECT_FALSE(box.channelStrip->isVisibleTo(&box));
  EXPECT_EQ(box.height(), plainHeight);
}

}  // namespace
}  // namespace orvanta
