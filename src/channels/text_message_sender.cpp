#include "channels/text_message_sender.h"

#include <QTcpSocket>
#include <QTimer>

namespace orvanta {

void TextMessageSender::Send(QObject* parent, const QString& host, quint16 port, QByteArray bytes, int timeoutMs,
                             Done done) {
  auto* sender = new TextMessageSender(parent, std::move(bytes), timeoutMs, std::move(done));
  sender->timer_->start(timeoutMs);
  sender->socket_->connectToHost(host, port);
}

TextMessageSender::TextMessageSender(QObject* parent, QByteArray bytes, int timeoutMs, Done done)
    : QObject(parent),
      socket_(new QTcpSocket(this)),
      timer_(new QTimer(this)),
      bytes_(std::move(bytes)),
      timeoutMs_(timeoutMs),
      done_(std::move(done)) {
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &TextMessageSender::TimedOut);
  connect(socket_, &QTcpSocket::connected, this, &TextMessageSender::Connected);
  connect(socket_, &QTcpSocket::bytesWritten, this, &TextMessageSender::Written);
  connect(socket_, &QTcpSocket::errorOccurred, this, &TextMessageSender::Failed);
  connect(socket_, &QTcpSocket::disconnected, this, &TextMessageSender::Close);
}

TextMessageSender::~TextMessageSender() {
  // Going with the window: no report, no signals into a half-destroyed owner.
  socket_->disconnect(this);
  socket_->abort();
}

void TextMessageSender::Connected() {
  timer_->start(timeoutMs_);
  socket_->write(bytes_);
}

void TextMessageSender::Written(qint64 count) {
  timer_->start(timeoutMs_);
  written_ += count;
  if (written_ < bytes_.size()) return;
  // Everything is with the system: as delivered as a message without a
  // reply can be. The connection closes once the bytes have left.
  Report(Outcome::Delivered);
  socket_->disconnectFromHost();
}

void TextMessageSender::Failed() {
  switch (socket_->error()) {
    case QAbstractSocket::ConnectionRefusedError: Report(Outcome::Refused); break;
    case QAbstractSocket::HostNotFoundError: Report(Outcome::HostNotFound); break;
    case QAbstractSocket::SocketTimeoutError: Report(Outcome::TimedOut); break;
    default: Report(Outcome::Failed, socket_->errorString()); break;
  }
  Close();
}

void TextMessageSender::TimedOut() {
  Report(Outcome::TimedOut);
  Close();
}

void TextMessageSender::Report(Outcome outcome, const QString& detail) {
  if (reported_) return;
  reported_ = true;
  done_(outcome, detail);
}

void TextMessageSender::Close() {
  // The peer closing before all was written is a failure; after, it is
  // the end of an ordinary exchange.
  if (!reported_) Report(Outcome::Failed, socket_->errorString());
  timer_->stop();
  socket_->disconnect(this);
  socket_->abort();
  deleteLater();
}

}  // namespace orvanta
