// The view options of the control as the messages center shows them: the
// channel strip of the control's own channels, time stamps and placement,
// read from the data folder at start and taken at once when changed.
#include <QRegularExpression>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "settings/view_options.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "windows/messages_center.h"

using namespace orvanta;

TEST(MessagesCenterView, TheViewOptionsFileShapesTheMessagesCenter) {
  test::ScopedDataDir dir;
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
  const QString port = QString::number(holder.localPort());
  ASSERT_TRUE(writeTextLines(dir.file("orvanta.cfg"), {"[ORVANTA]", "SESIONLOG=0", "WIDTH=400", "HEIGHT=250"}));
  ASSERT_TRUE(writeTextLines(dir.file("map.udp"), {"127.0.0.1#" + port.toStdString() + "@5555"}));
  ASSERT_TRUE(writeTextLines(dir.file("orvanta.view"), {"[VIEW]", "CHANNELS=1", "TIMESTAMPS=1", "CENTERPLACE=1"}));
  Tzelmap map(nullptr);
  TfrmMsgsBox& box = *map.MessagesCenter();

  // The busy port's notice opens it below the control, stamped, with the
  // channel in the strip.
  ASSERT_TRUE(box.isVisible());
  EXPECT_GE(box.y(), map.mapToGlobal(QPoint(0, map.height())).y());
  ASSERT_EQ(box.channelStrip->rowCount(), 1);
  EXPECT_TRUE(box.channelStrip->RowText(0).startsWith("UDP server " + port + " for 127.0.0.1:5555  port busy  "))
      << box.channelStrip->RowText(0).toStdString();
  EXPECT_TRUE(QRegularExpression(R"((^|\n)\d\d:\d\d:\d\d UDP port )" + port + " could not be bound")
                  .match(box.Text())
                  .hasMatch())
      << box.Text().toStdString();

  // Every option off at once: plain lines and no strip.
  map.ApplyViewOptions(ViewOptions{});
  EXPECT_FALSE(box.channelStrip->isVisibleTo(&box));
  EXPECT_EQ(box.height(), 101);
  map.PostMessage("plain", false);
  EXPECT_TRUE(box.Text().endsWith("\nplain"));
}
