// The map control's part in the communicate window: created hidden with
// the control, shown by the Communicate button, none while designing.
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "channels/text_message_server.h"
#include "control/zelmap.h"
#include "support/control_on_map.h"
#include "base/files.h"
#include "support/qt_test_support.h"
#include "tracking/user_commands.h"
#include "windows/communicate_window.h"

namespace orvanta {
namespace {

TEST(CommunicateAction, TheButtonShowsTheWindowCreatedHiddenAtStartUp) {
  test::ScopedDataDir data;
  Tzelmap map(nullptr);
  TfrmComunicarse* window = map.CommunicateWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->parentWidget(), &map);
  EXPECT_EQ(ReadUserCommandLines(data.file("user_btn.cmd")), DefaultUserCommands());
  // Nobody listens before the window is first shown.
  EXPECT_FALSE(window->Server().IsListening());

  // Where it will listen: loopback, on a port the system picks.
  window->ListenAddress = QHostAddress::LocalHost;
  ASSERT_TRUE(window->StartServer(0));
  const quint16 port = window->Server().Port();
  window->edtLocalPort->setText(QString::number(port));

  map.Button("communicateBtn")->click();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowTitle(), "Communicate");
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(window->size(), QSize(600, 440));
  EXPECT_EQ(window->Server().Port(), port);

  // Closing hides it; the server stays up.
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->Server().IsListening());
  map.Button("communicateBtn")->click();
  EXPECT_TRUE(window->isVisible());
}

TEST(CommunicateAction, NoWindowWhileDesigning) {
  test::ScopedDataDir data;
  Tzelmap map(nullptr, true);
  EXPECT_EQ(map.CommunicateWindow(), nullptr);
  map.Button("communicateBtn")->click();  // does nothing, and nothing breaks
  EXPECT_FALSE(fileExists(data.file("user_btn.cmd")));
}

}  // namespace
}  // namespace orvanta
