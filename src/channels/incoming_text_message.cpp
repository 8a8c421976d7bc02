/*
 * A message has two halves that may finish in either order: its text and its header. Socket data
 * is cut into lines that go to the display sink, or to a waiting list until the name lookup or its
 * timer brings the header out. A blank line, the line limit, a closed or failed connection and
 * silence all lead to End, and the second half to finish emits the signal and deletes the object.
 */
#include "channels/incoming_text_message.h"

#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>

#include "platform/qt_text.h"

namespace orvanta {

namespace {
constexpr const char* kIndent = "      ";
constexpr const char* kEndLine = "      End of message";
// Bounds what Qt buffers for us between two reads; we take it all each time.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// An IPv4 peer of a dual-stack socket comes as an IPv6-mapped address; this gives the plain dotted
// form.
QString addressText(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return (isV4 ? QHostAddress(v4) : address).toString();
}
}  // namespace

std::string IncomingTextMessage::HeaderLine(const std::string& host, const std::string& address) {
  return "..... Incomming message from: " + host + " (" + address + ")";
}

IncomingTextMessage::IncomingTextMessage(QTcpSocket* socket, const Limits& limits, LineSink show, QObject* parent)
    : QObject(parent),
      socket_(socket),
      limits_(limits),
      show_(std::move(show)),
      cutter_(limits.maxLineBytes),
      idleTimer_(new QTimer(this)),
      lookupTimer_(new QTimer(this)),
      address_(addressText(socket->peerAddress())) {
  socket_->setParent(this);
  socket_->setReadBufferSize(kReadBufferBytes);
  connect(socket_, &QTcpSocket::readyRead, this, &IncomingTextMessage::Read);
  connect(socket_, &QTcpSocket::disconnected, this, &IncomingTextMessage::PeerClosed);
  connect(socket_, &QTcpSocket::errorOccurred, this, &IncomingTextMessage::PeerClosed);

  idleTimer_->setSingleShot(true);
  connect(idleTimer_, &QTimer::timeout, this, &IncomingTextMessage::PeerClosed);
  idleTimer_->start(limits_.idleMs);

  lookupTimer_->setSingleShot(true);
  connect(lookupTimer_, &QTimer::timeout, this, [this] { ShowHeader(address_); });
  lookupTimer_->start(limits_.lookupMs);
  lookupId_ = QHostInfo::lookupHost(address_, this, &IncomingTextMessage::NameFound);

  Read();  // bytes that came with the connection
}

IncomingTextMessage::~IncomingTextMessage() {
  if (!headerShown_ && lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
  // The socket is a child and is destroyed after this body, so its last signals must not reach a
  // half-destroyed object.
  socket_->disconnect(this);
}

void IncomingTextMessage::Read() {
  if (ended_) return;
  const QByteArray bytes = socket_->readAll();
  if (bytes.isEmpty()) return;
  idleTimer_->start(limits_.idleMs);
  cutter_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
               [this](std::string&& line) { return TakeLine(std::move(line)); });
}

// An empty line ends the message, as does the line beyond the maximum.
bool IncomingTextMessage::TakeLine(std::string&& line) {
  if (line.empty()) {
    End();
    return false;
  }
  // With a limit of 1000, the 1001st line is replaced by the notice; a blank line there ends the
  // message without one.
  if (lines_ >= limits_.maxLines) {
    Add("..... Message cut after " + std::to_string(limits_.maxLines) + " lines");
    End();
    return false;
  }
  ++lines_;
  Add(kIndent + ShowableLine(std::move(line)));
  return true;
}

// The peer closed, failed or went silent: what it sent last still counts,
// an unfinished line included.
void IncomingTextMessage::PeerClosed() {
  if (ended_) return;
  Read();
  // That read may have met the blank line or the limit and ended the message already.
  if (ended_) return;
  std::string rest = cutter_.TakeRest();
  if (!rest.empty()) TakeLine(std::move(rest));
  End();
}

void IncomingTextMessage::End() {
  if (ended_) return;
  ended_ = true;
  idleTimer_->stop();
  // Cut off first, because abort() can emit disconnected, which would come back into PeerClosed.
  socket_->disconnect(this);
  socket_->abort();
  Add(kEndLine);
  Add("");
  FinishIfDone();
}

void IncomingTextMessage::NameFound(const QHostInfo& info) {
  // The lookup is over, so ShowHeader has nothing to abort.
  lookupId_ = -1;
  const bool named = info.error() == QHostInfo::NoError && !info.hostName().isEmpty();
  ShowHeader(named ? info.hostName() : address_);
}

void IncomingTextMessage::ShowHeader(const QString& host) {
  // Lookup and timer both lead here; the first one wins.
  if (headerShown_) return;
  headerShown_ = true;
  lookupTimer_->stop();
  if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
  show_(HeaderLine(fromQString(host), fromQString(address_)));
  for (const std::string& line : waiting_) show_(line);
  waiting_.clear();
  FinishIfDone();
}

void IncomingTextMessage::Add(std::string line) {
  if (headerShown_)
    show_(line);
  else
    waiting_.push_back(std::move(line));
}

void IncomingTextMessage::FinishIfDone() {
  if (!ended_ || !headerShown_ || finished_) return;
  finished_ = true;
  emit finished();
  // Deferred, since callers up the stack, such as the line cutter fed by Read, still use this
  // object's members.
  deleteLater();
}

}  // namespace orvanta
