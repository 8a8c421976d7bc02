// One text message of the communicate window on its way: a short TCP
// connection that connects, writes the bytes and disconnects, all without
// blocking the user-interface thread. A host that does not answer costs a
// time-out, never a frozen control.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QTcpSocket;
class QTimer;

namespace orvanta {

class TextMessageSender : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { Delivered, Refused, HostNotFound, TimedOut, Failed };
  // Called once; `detail` is the socket's own words for Failed.
  using Done = std::function<void(Outcome outcome, const QString& detail)>;

  // Starts sending `bytes` to host:port and returns at once. The sender is
  // a child of `parent` and deletes itself when done. `timeoutMs` bounds the
  // wait for the connection and then for each step of the writing.
  static void Send(QObject* parent, const QString& host, quint16 port, QByteArray bytes, int timeoutMs, Done done);

  ~TextMessageSender() override;

 private:
  TextMessageSender(QObject* parent, QByteArray bytes, int timeoutMs, Done done);
  void Connected();
  void Written(qint64 count);
  void Failed();
  void TimedOut();
  void Report(Outcome outcome, const QString& detail = {});
  void Close();

  QTcpSocket* socket_;
  QTimer* timer_;
  QByteArray bytes_;
  qint64 written_ = 0;
  int timeoutMs_;
  Done done_;
  bool reported_ = false;
};

}  // namespace orvanta
