// One connection to the communicate window's server: the message of one
// peer, shown as a header line with the peer's name and address, its lines
// indented by six blanks, "      End of message" and an empty line.
//
// Everything happens on the user-interface thread without blocking: bytes
// are read as they come, the peer's name is looked up in the background,
// and the lines that arrive before the name is known wait for the header.
// A line is cut at its maximum length, a message at its maximum number of
// lines, and a connection that stays silent for the idle time ends.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tracking/text_line_cutter.h"

class QHostInfo;
class QTcpSocket;
class QTimer;

namespace orvanta {

class IncomingTextMessage : public QObject {
  Q_OBJECT
 public:
  struct Limits {
    std::size_t maxLineBytes = TextLineCutter::kDefaultMaxLineBytes;
    int maxLines = 1000;
    int idleMs = 30000;
    // The peer's address stands in for its name when the lookup fails or
    // takes longer than this.
    int lookupMs = 2000;
  };
  using LineSink = std::function<void(const std::string& line)>;

  // Takes `socket` over; `show` receives the lines to display, in order.
  IncomingTextMessage(QTcpSocket* socket, const Limits& limits, LineSink show, QObject* parent);
  ~IncomingTextMessage() override;

  static std::string HeaderLine(const std::string& host, const std::string& address);

 signals:
  // The whole message is shown and the connection closed; the object
  // deletes itself right after.
  void finished();

 private:
  void Read();
  bool TakeLine(std::string&& line);
  void PeerClosed();
  void End();
  void NameFound(const QHostInfo& info);
  void ShowHeader(const QString& host);
  void Add(std::string line);
  void FinishIfDone();

  QTcpSocket* socket_;
  Limits limits_;
  LineSink show_;
  TextLineCutter cutter_;
  QTimer* idleTimer_;
  QTimer* lookupTimer_;
  QString address_;
  int lookupId_ = -1;
  int lines_ = 0;
  bool headerShown_ = false;
  bool ended_ = false;
  bool finished_ = false;
  std::vector<std::string> waiting_;  // lines that came before the header
};

}  // namespace orvanta
