// The communicate window as the operator uses it, with a real data folder
// and real loopback peers on both sides: a test server receives what the
// window sends, test clients send it messages.
#include "windows/communicate_window.h"

#include <QHostInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

#include "channels/text_message_server.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "support/loopback.h"
#include "support/qt_test_support.h"
#include "windows/line_memo.h"

namespace orvanta {
namespace {

using namespace test;

// Fixture shared by the tests of the window. Each test keeps the window as a local of its own, so
// it is destroyed before the data folder and the listener it works with. A test that needs files
// in the folder writes them before calling openWindow().
class CommunicateWindowTest : public ::testing::Test {
 protected:

  // The window, shown, its server on a loopback port of its own, sending to
  // `listener`.
  std::unique_ptr<TfrmComunicarse> openWindow() {
    auto window = std::make_unique<TfrmComunicarse>(nullptr, MakeFilePaths(data.path()));
    window->ListenAddress = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port. The one it really got is read back from the server
    // and put in the edit box, so the box agrees with the running server.
    EXPECT_TRUE(window->StartServer(0));
    window->edtLocalPort->setText(QString::number(window->Server().Port()));
    // The listener starts only if it is not listening yet, so a test may start it first and keep
    // its port. Here too port 0 means a free one.
    EXPECT_TRUE(listener.isListening() || listener.listen(QHostAddress::LocalHost, 0));
    window->edtRemotePort->setText(QString::number(listener.serverPort()));
    window->show();
    return window;
  }

  // What one connection to the listener carried, once the window closed it.
  QByteArray received() {
    // Each call takes one connection, so a test with two sends calls this twice. Without a
    // connection it returns a text that matches no expected message, and the caller's comparison
    // fails with a readable reason.
    std::unique_ptr<QTcpSocket> peer = acceptOne(listener);
    if (!peer) return "<no connection>";
    QByteArray bytes;
    // The condition collects bytes as well as testing the state, because data can come in several
    // pieces before the window closes its end.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      bytes += peer->readAll();
      return peer->state() == QAbstractSocket::UnconnectedState;
    }));
    // The last read picks up bytes that came in between the final readAll() and the state check
    // above.
    return bytes + peer->readAll();
  }

  // Compares whole lines: a line that merely contains the text does not count.
  static bool hasLine(TfrmComunicarse& window, const QString& line) {
    return window.memRecv->Lines().contains(line);
  }

  ScopedDataDir data;
  QTcpServer listener;
};

TEST_F(CommunicateWindowTest, FirstUseCreatesTheCommandsAndButtonOneSendsAlert) {
  auto window = openWindow();
  std::string content;
  // Nothing wrote this file before openWindow(), so its content is what the window itself creates:
  // two real commands and five placeholders, seven lines in all.
  ASSERT_TRUE(readWholeFile(data.file("user_btn.cmd"), content));
  EXPECT_EQ(content, "ALERT\r\nSTOP\r\nNot defined\r\nNot defined\r\nNot defined\r\nNot defined\r\nNot defined\r\n");
  EXPECT_EQ(window->windowTitle(), "Communicate");
  EXPECT_EQ(window->btnActivateServer->text(), "Change / Connect");
  EXPECT_EQ(window->btnSend->text(), "Send");
  EXPECT_EQ(window->edtRemoteHost->text(), "127.0.0.1");

  // The first button sends the first line of the file, with CR LF added. The send box was empty,
  // so nothing goes before it.
  window->SpeedButtons[0]->click();
  EXPECT_EQ(received(), "ALERT\r\n");
  EXPECT_TRUE(window->memSend->toPlainText().isEmpty());
  // A delivered message changes nothing visible.
  EXPECT_TRUE(window->memRecv->Lines().isEmpty());
}

TEST_F(CommunicateWindowTest, EnterSendsEveryLineAndEmptiesTheBox) {
  auto window = openWindow();
  window->memSend->setPlainText("first\nSe\xc3\xb1or\n");  // UTF-8 of "Señor"
  // setPlainText() leaves the cursor at the start. Without this move "third" would be typed in
  // front of "first".
  window->memSend->moveCursor(QTextCursor::End);
  QTest::keyClicks(window->memSend, "third");
  QTest::keyClick(window->memSend, Qt::Key_Return);
  EXPECT_TRUE(window->memSend->toPlainText().isEmpty());
  EXPECT_EQ(received(), "first\r\nSe\xf1or\r\nthird\r\n");  // code page 1252 on the wire

  // Enter on an empty box sends nothing.
  QTest::keyClick(window->memSend, Qt::Key_Return);
  window->SpeedButtons[1]->click();  // the next connection carries STOP alone
  // If Enter on the empty box had opened a connection, received() would take that one first and
  // this comparison would fail.
  EXPECT_EQ(received(), "STOP\r\n");
}

TEST_F(CommunicateWindowTest, AMessageFromAPeerShowsWithItsSender) {
  auto window = openWindow();
  window->Server().limits.lookupMs = 60000;  // the name always arrives here
  QTcpSocket peer;
  // Connecting is asynchronous. The socket buffers what is written meanwhile, and
  // disconnectFromHost() closes only after the buffer has gone out, so no waiting is needed
  // between these calls.
  peer.connectToHost(QHostAddress::LocalHost, window->Server().Port());
  peer.write("Convoy at gate 4\r\nAll clear\r\n");
  peer.disconnectFromHost();

  // The name of the loopback address differs between machines, so the test asks the same system
  // for it and expects the bare address when the lookup fails.
  const QHostInfo info = QHostInfo::fromName("127.0.0.1");
  const QString name = info.error() == QHostInfo::NoError ? info.hostName() : "127.0.0.1";
  const QStringList expected = {"..... Incomming message from: " + name + " (127.0.0.1)", "      Convoy at gate 4",
                                "      All clear", "      End of message", ""};
  // Waits for the number of lines only. The comparison after it checks the text and also catches a
  // line too many.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->memRecv->Lines().size() >= expected.size(); }));
  EXPECT_EQ(window->memRecv->Lines(), expected);

  window->btnclean->click();
  EXPECT_TRUE(window->memRecv->Lines().isEmpty());
}

TEST_F(CommunicateWindowTest, ARefusedSendKeepsTheTextAndSaysWhy) {
  auto window = openWindow();
  HeldTcpPort nobody;  // bound, not listening: connecting is refused
  // One row per way a send can fail: what is typed as host and port, and the exact line the window
  // must then show.
  struct Case {
    const char* name;
    QString host, port;
    QString line;
  };
  const QString refused = QString::number(nobody.port());
  const Case cases[] = {
      {"refused", "127.0.0.1", refused, "..... Message not delivered to 127.0.0.1:" + refused + ": connection refused"},
      {"no host", "", refused, "..... Message not delivered to :" + refused + ": host not found"},
      {"port 0", "127.0.0.1", "0", "..... Message not delivered: the remote port must be a number from 1 to 65535"},
      {"port 65536", "127.0.0.1", "65536",
       "..... Message not delivered: the remote port must be a number from 1 to 65535"},
      {"no port", "127.0.0.1", "", "..... Message not delivered: the remote port must be a number from 1 to 65535"},
  };
  for (const Case& c : cases) {
    // Three of the cases expect the same line. Without emptying the box first, the line left by
    // one case would satisfy the next.
    window->btnclean->click();
    window->edtRemoteHost->setText(c.host);
    window->edtRemotePort->setText(c.port);
    window->memSend->setPlainText("Stop the convoy\nat gate 4");
    window->btnSend->click();
    // A refused connection or a failed lookup is reported later, from the event loop, so the line
    // is waited for. If it is already there, the wait ends at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasLine(*window, c.line); })) << c.name;
    EXPECT_EQ(window->memSend->toPlainText(), "Stop the convoy\nat gate 4") << c.name;
  }
}

// A host that never answers: the control goes on (a timer keeps firing,
// the operator types on) and the send gives up after its time-out, putting
// its text back before what was typed since.
TEST_F(CommunicateWindowTest, AnUnansweredSendTimesOutWithoutFreezing) {
  auto window = openWindow();
  StalledTcpPort stalled;
  // The test means something only if connecting to this port really hangs, so that is checked
  // first.
  ASSERT_TRUE(stalled.stalled());
  // Shortened so that the test ends soon; the wait for the line below allows 10 seconds, far more
  // than these 400 ms.
  window->ConnectTimeoutMs = 400;
  window->edtRemotePort->setText(QString::number(stalled.port()));
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);

  window->memSend->setPlainText("anyone there?");
  window->btnSend->click();
  EXPECT_TRUE(window->memSend->toPlainText().isEmpty());  // on its way
  // Counted from after the click, so only ticks fired while the send is pending are compared. A 10
  // ms timer could fire about 40 times in 400 ms; asking for more than 3 leaves room for a slow
  // machine.
  const int ticksAtSend = ticks;
  QTest::keyClicks(window->memSend, "hello?");
  const QString line = "..... Message not delivered to 127.0.0.1:" + QString::number(stalled.port()) + ": time-out";
  EXPECT_TRUE(QTest::qWaitFor([&] { return hasLine(*window, line); }, 10000));
  EXPECT_GT(ticks - ticksAtSend, 3);
  EXPECT_EQ(window->memSend->toPlainText(), "anyone there?\nhello?");
}

TEST_F(CommunicateWindowTest, TheServerTellsWhyItCouldNotStart) {
  auto window = openWindow();
  // Remembered before the failed attempts, to show that none of them moves the running server.
  const quint16 port = window->Server().Port();
  QTcpServer busy;
  ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
  struct Case {
    QString text;
    QString line;
  };
  const Case cases[] = {
      {QString::number(busy.serverPort()),
       "..... Server not started: local port " + QString::number(busy.serverPort()) + " is in use"},
      {"0", "..... Server not started: the local port must be a number from 1 to 65535"},
      {"65536", "..... Server not started: the local port must be a number from 1 to 65535"},
      {"", "..... Server not started: the local port must be a number from 1 to 65535"},
  };
  for (const Case& c : cases) {
    window->btnclean->click();
    window->edtLocalPort->setText(c.text);
    window->btnActivateServer->click();
    // There is no wait here: the reason must be in the box by the time click() returns. The box
    // was emptied first, so the list holds that one line and nothing else.
    EXPECT_EQ(window->memRecv->Lines(), QStringList{c.line}) << c.text.toStdString();
    // The server stays where it was.
    EXPECT_EQ(window->Server().Port(), port);
  }
}

TEST_F(CommunicateWindowTest, PortEditsTakeDigitsOnly) {
  auto window = openWindow();
  // The boxes are filled by openWindow(), hence the clear(). The text is typed key by key as an
  // operator would: the letter, dot, minus and space are dropped and "1234" is left.
  for (QLineEdit* edit : {window->edtRemotePort, window->edtLocalPort}) {
    edit->clear();
    QTest::keyClicks(edit, "1a2.-3 4");
    EXPECT_EQ(edit->text(), "1234");
  }
}

TEST_F(CommunicateWindowTest, CommandsComeFromTheFileAndTheirPictures) {
  // The command file and the pictures must be in place before the window opens, since it loads
  // them then.
  ASSERT_TRUE(writeTextLines(data.file("user_btn.cmd"), {"GO", "HOLD"}));
  QImage picture(24, 20, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(data.file("CMD1.BMP")), "BMP"));
  // Starts with the letters of a bitmap file but cannot be decoded. The second button must then go
  // without a picture, just like those with no file at all.
  ASSERT_TRUE(writeFileAtomic(data.file("CMD2.BMP"), "BM not a picture"));
  auto window = openWindow();
  // The file has two lines; the rest of the eight entries are filled up with empty texts.
  EXPECT_EQ(window->CommandTexts, (std::vector<std::string>{"GO", "HOLD", "", "", "", "", "", ""}));
  EXPECT_FALSE(window->SpeedButtons[0]->icon().isNull());
  for (int i = 1; i < 7; ++i) EXPECT_TRUE(window->SpeedButtons[static_cast<size_t>(i)]->icon().isNull()) << i;

  // A command the file does not define sends an empty line.
  window->SpeedButtons[4]->click();
  EXPECT_EQ(received(), "\r\n");
  // Typed text goes first, the command after it.
  window->memSend->setPlainText("Unit 7:");
  window->SpeedButtons[1]->click();
  EXPECT_EQ(received(), "Unit 7:\r\nHOLD\r\n");
}

TEST_F(CommunicateWindowTest, RecvKeepsTheLastTenThousandLines) {
  LineMemo memo(TfrmComunicarse::kRecvLines, nullptr);
  for (int i = 0; i < 10500; ++i) {
    memo.AddLine("line " + QString::number(i));
    if (i == 5000) memo.Lines();  // a frame in between
  }
  const QStringList lines = memo.Lines();
  ASSERT_EQ(lines.size(), 10000);
  EXPECT_EQ(lines.front(), "line 500");
  EXPECT_EQ(lines.back(), "line 10499");
}

}  // namespace
}  // namespace orvanta
