/*
 * Listens on one TCP port and hands connections to IncomingTextMessage objects, which share the
 * line sink. Accept counts them in open_, and their finished signal gives the place back, so the
 * limit spans a change of port.
 */
#include "channels/text_message_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "platform/qt_text.h"

namespace orvanta {

TextMessageServer::TextMessageServer(LineSink show, QObject* parent) : QObject(parent), show_(std::move(show)) {}

bool TextMessageServer::Listen(const QHostAddress& address, quint16 port, std::string* why) {
  // Port 0 never matches here, so asking for it again opens a new listener.
  if (server_ && server_->serverAddress() == address && port != 0 && server_->serverPort() == port) return true;
  auto* next = new QTcpServer(this);
  if (!next->listen(address, port)) {
    if (why) {
      *why = next->serverError() == QAbstractSocket::AddressInUseError
                 ? "local port " + std::to_string(port) + " is in use"
                 : "local port " + std::to_string(port) + ": " + fromQString(next->errorString());
    }
    delete next;
    return false;
  }
  delete server_;  // connections already accepted go on
  server_ = next;
  connect(server_, &QTcpServer::newConnection, this, &TextMessageServer::Accept);
  return true;
}

bool TextMessageServer::IsListening() const { return server_ && server_->isListening(); }

quint16 TextMessageServer::Port() const { return server_ ? server_->serverPort() : 0; }

void TextMessageServer::Accept() {
  // One signal may stand for several waiting connections, so the queue is drained.
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    // With a limit of 64, the 65th connection is aborted while 64 are open.
    if (open_ >= limits.maxConnections) {
      if (!refusing_)
        show_("..... Connections refused: " + std::to_string(limits.maxConnections) + " are open already");
      refusing_ = true;
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++open_;
    auto* message = new IncomingTextMessage(socket, limits, show_, this);
    connect(message, &IncomingTextMessage::finished, this, [this] {
      // Relies on finished coming exactly once per message; otherwise the count drifts.
      --open_;
      refusing_ = false;
    });
  }
}

}  // namespace orvanta
