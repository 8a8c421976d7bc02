// The communicate window's server: listens on a local TCP port for text
// messages from other hosts and hands their lines, ready to show, to the
// window. Any host on the network may connect, so everything a peer can
// make it hold is bounded: open connections, line length, lines per
// message and silence (see IncomingTextMessage).
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "channels/incoming_text_message.h"

class QTcpServer;

namespace orvanta {

class TextMessageServer : public QObject {
  Q_OBJECT
 public:
  struct Limits : IncomingTextMessage::Limits {
    // Further connections are closed as soon as they are accepted.
    int maxConnections = 64;
  };
  using LineSink = IncomingTextMessage::LineSink;

  explicit TextMessageServer(LineSink show, QObject* parent = nullptr);

  // Listens on `port` of `address` (port 0: one the system picks). Listening
  // there already changes nothing. The new port is opened before the old
  // one is closed, so a port that cannot be had leaves the server where it
  // was. On failure `why` says what went wrong, for the operator.
  bool Listen(const QHostAddress& address, quint16 port, std::string* why);
  bool IsListening() const;
  quint16 Port() const;
  // Connections being read or waiting for their header.
  int OpenConnections() const { return open_; }

  Limits limits;

 private:
  void Accept();

  LineSink show_;
  QTcpServer* server_ = nullptr;
  int open_ = 0;
  bool refusing_ = false;  // the operator has been told; not again until a place frees
};

}  // namespace orvanta
