/*
 * Builds the message window and carries text both ways. Incoming lines reach memRecv through the
 * callback given to the server, and the window's own failure notices go to the same memo. Outgoing
 * text runs from the send box, with a command text added when a command button was pressed,
 * through SendLines to TextMessageSender; its outcome comes back to SendFinished, which returns an
 * undelivered text to the box. The server is started when the window is shown and again by its
 * button. The controls have to be built first, as the server's callback and the command pictures
 * use them.
 */
#include "windows/communicate_window.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <optional>

#include "channels/text_message_server.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "platform/key_filters.h"
#include "platform/modal.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "tracking/user_commands.h"
#include "windows/command_picture.h"
#include "windows/line_memo.h"
#include "windows/user_commands_editor.h"

namespace orvanta {

namespace {

constexpr int kCommandButtonSize = 52;

// Empty, signed or overflowing text fails in toUInt, and the range check keeps the cast from
// cutting digits: "65535" passes, "0" and "65536" give no port. Blanks around the number are
// allowed.
std::optional<quint16> portFrom(const QString& text) {
  bool ok = false;
  const uint port = text.trimmed().toUInt(&ok);
  if (!ok || port < 1 || port > 65535) return std::nullopt;
  return static_cast<quint16>(port);
}

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->move(x, y);
  return l;
}

QLineEdit* edit(QWidget* parent, const char* name, const char* text, QRect geometry) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  e->setFrame(false);
  e->setGeometry(geometry);
  return e;
}

// A button with its glyph above its text; a flat one shows its frame only
// under the mouse.
QToolButton* glyphButton(QWidget* parent, const char* name, const char* glyph, QRect geometry, bool flat = false) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setGeometry(geometry);
  b->setAutoRaise(flat);
  b->setCursor(Qt::PointingHandCursor);
  if (glyph) {
    b->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  }
  return b;
}

// A null result means there is no fixed wording, and SendFinished then shows the detail the sender
// gave.
const char* reasonText(TextMessageSender::Outcome outcome) {
  switch (outcome) {
    case TextMessageSender::Outcome::Refused: return "connection refused";
    case TextMessageSender::Outcome::HostNotFound: return "host not found";
    case TextMessageSender::Outcome::TimedOut: return "time-out";
    default: return nullptr;
  }
}

}  // namespace

TfrmComunicarse::TfrmComunicarse(QWidget* owner, const FilePaths& paths) : QDialog(owner), paths_(paths) {
  setObjectName("frmComunicarse");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setWindowTitle("Comunicarse");
  setFixedSize(600, 440);
  CreateControls();
  // Comes after CreateControls because the callback writes to memRecv.
  server_ = new TextMessageServer([this](const std::string& line) { AddRecvLine(line); }, this);

  cargaComandosUsuario();
  btnActivateServer->setText("Change / Connect");
  lblRecv->setText("Incomming messages: ");
  lblRecv->adjustSize();
  btnSend->setText("Send");
  btnclean->setText("Clean");
  btnconfig->setText("Config");
}

// Deleting the server here also takes it off this window's list of children, so it is not deleted
// a second time with them.
TfrmComunicarse::~TfrmComunicarse() {
  // The server and its connections go before the memo they write to.
  delete server_;
}

void TfrmComunicarse::CreateControls() {
  // Each edit follows its label, whatever width the font gives the label.
  int x = 8;
  // x runs along the row from one pair to the next. With a label 70 wide at x = 8, the edit starts
  // at 82, and after its width of 104 the next label starts at 198.
  auto labelledEdit = [&](QLabel*& l, const char* labelName, const char* caption, const char* editName,
                          const char* text, int editWidth) {
    l = label(this, labelName, caption, x, 12);
    x += l->sizeHint().width() + 4;
    QLineEdit* e = edit(this, editName, text, QRect(x, 10, editWidth, 20));
    x += editWidth + 12;
    return e;
  };
  edtRemoteHost = labelledEdit(Label1, "Label1", "Remote Host:", "edtRemoteHost", "127.0.0.1", 104);
  edtRemotePort = labelledEdit(Label2, "Label2", "Remote Port:", "edtRemotePort", "10000", 48);
  edtLocalPort = labelledEdit(Label3, "Label3", "Local Port:", "edtLocalPort", "10001", 48);
  // The filters concern the keys typed; the range is checked by portFrom when a port is used.
  InstallKeyFilter(edtRemotePort, KeyFilterKind::Digits);
  InstallKeyFilter(edtLocalPort, KeyFilterKind::Digits);
  btnActivateServer = glyphButton(this, "btnActivateServer", nullptr, QRect(476, 7, 118, 26), true);
  connect(btnActivateServer, &QToolButton::clicked, this, &TfrmComunicarse::btnActivateServerClick);

  auto* strip = new QFrame(this);
  strip->setObjectName("recvStrip");
  strip->setGeometry(0, 40, 600, 22);
  strip->setStyleSheet("background-color: #2d5b9a;");
  lblRecv = new QLabel(strip);
  lblRecv->setObjectName("lblRecv");
  lblRecv->setStyleSheet("color: white; font-weight: bold;");
  lblRecv->move(8, 3);

  memRecv = new LineMemo(kRecvLines, this);
  memRecv->setObjectName("memRecv");
  memRecv->setFrameShape(QFrame::NoFrame);
  memRecv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memRecv->setGeometry(0, 62, 600, 232);
  QPalette recvColours = memRecv->palette();
  recvColours.setColor(QPalette::Base, toQColor(16710899));
  memRecv->setPalette(recvColours);

  btnSend = glyphButton(this, "btnSend", "BTN_SEND", QRect(4, 298, 56, kCommandButtonSize));
  btnclean = glyphButton(this, "btnclean", "BTN_CLEAN", QRect(62, 298, 56, kCommandButtonSize));
  btnconfig = glyphButton(this, "btnconfig", "CONFIG", QRect(120, 298, 56, kCommandButtonSize));
  connect(btnSend, &QToolButton::clicked, this, &TfrmComunicarse::btnSendClick);
  connect(btnclean, &QToolButton::clicked, this, &TfrmComunicarse::btncleanClick);
  connect(btnconfig, &QToolButton::clicked, this, &TfrmComunicarse::btnconfigClick);
  for (int n = 1; n <= kUserCommandButtons; ++n) {
    const std::string name = "SpeedButton" + std::to_string(n);
    // Buttons stand 58 apart: the first at 190, the seventh at 538, ending at 590 within the
    // window's 600.
    QToolButton* b = glyphButton(this, name.c_str(), nullptr,
                                 QRect(190 + (n - 1) * 58, 298, kCommandButtonSize, kCommandButtonSize));
    // n is captured by value, so each button keeps its own number after the loop has moved on.
    connect(b, &QToolButton::clicked, this, [this, n] { SpeedButtonClick(n); });
    SpeedButtons[static_cast<size_t>(n - 1)] = b;
  }

  memSend = new QPlainTextEdit(this);
  memSend->setObjectName("memSend");
  memSend->setFrameShape(QFrame::NoFrame);
  memSend->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memSend->setGeometry(0, 356, 600, 84);
  QPalette sendColours = memSend->palette();
  sendColours.setColor(QPalette::Base, Qt::white);
  memSend->setPalette(sendColours);
  // Lets eventFilter see Enter before the box turns it into a line break.
  memSend->installEventFilter(this);
}

void TfrmComunicarse::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // restored by the window system, not shown by us
  setWindowTitle("Communicate");
  if (!placed_) {
    placed_ = true;
    // Centred over the owner at the first showing only; later the window comes back where the
    // operator left it.
    if (QWidget* owner = parentWidget()) move(owner->mapToGlobal(owner->rect().center()) - rect().center());
  }
  // Runs at each showing, after the placing; a failure is only written to memRecv and the window
  // can still send.
  btnActivateServerClick();
  memSend->setFocus();
}

// memSendKeyPress: Enter sends.
bool TfrmComunicarse::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memSend && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Enter is the one on the number pad. Modifiers are not looked at, so Shift+Enter sends
    // too, and returning true keeps the line break out of the box.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      btnSendClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Replaces the texts and the pictures together, so it serves both the first load and the reload
// after editing. Button n takes picture n and sends text n - 1 of the vector.
void TfrmComunicarse::cargaComandosUsuario() {
  CommandTexts = LoadUserCommands(paths_.UserCommandsFile);
  for (int n = 1; n <= kUserCommandButtons; ++n) {
    QToolButton* button = SpeedButtons[static_cast<size_t>(n - 1)];
    // A picture deleted or spoilt since the last load leaves no glyph.
    const QImage picture = LoadCommandPicture(CommandPictureFile(paths_.DataDir, n));
    button->setIcon(picture.isNull() ? QIcon() : QIcon(TransparentPixmap(picture)));
    // Each side is cut to at most 52 - 6 = 46, leaving room for the frame: a 64 x 32 picture gets
    // an icon size of 46 x 32, a 20 x 20 one stays as it is.
    button->setIconSize(picture.size().boundedTo(QSize(kCommandButtonSize - 6, kCommandButtonSize - 6)));
  }
}

void TfrmComunicarse::btnActivateServerClick() {
  const std::optional<quint16> port = portFrom(edtLocalPort->text());
  // Returns before Listen is reached, so a bad number does not touch a server that is already
  // running.
  if (!port) {
    AddRecvLine("..... Server not started: the local port must be a number from 1 to 65535");
    return;
  }
  StartServer(*port);
}

bool TfrmComunicarse::StartServer(quint16 port) {
  std::string why;
  if (server_->Listen(ListenAddress, port, &why)) return true;
  AddRecvLine("..... Server not started: " + why);
  return false;
}

void TfrmComunicarse::btnSendClick() { SendLines(SendBoxLines()); }

// The command goes out as the last line, after whatever was typed. The box gets the joined text
// before sending, so a bad remote port leaves all of it there for another try.
void TfrmComunicarse::SpeedButtonClick(int number) {
  QStringList lines = SendBoxLines();
  lines << toQString(CommandTexts.at(static_cast<size_t>(number - 1)));
  memSend->setPlainText(lines.join('\n'));
  SendLines(lines);
}

// "a\nb\n" gives "a" and "b", and "a\n\n" gives "a" and an empty line. A box holding just a line
// break gives one empty line, which is sent.
QStringList TfrmComunicarse::SendBoxLines() const {
  QString text = memSend->toPlainText();
  if (text.isEmpty()) return {};
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

void TfrmComunicarse::SendLines(const QStringList& lines) {
  if (lines.isEmpty()) return;
  const std::optional<quint16> port = portFrom(edtRemotePort->text());
  // Checked before the box is cleared, so a refused port leaves the text in place.
  if (!port) {
    AddRecvLine("..... Message not delivered: the remote port must be a number from 1 to 65535");
    return;
  }
  QByteArray bytes;
  for (const QString& line : lines) {
    // Each line gets its own CR LF, the last one too: "a" and "b" become "a\r\nb\r\n".
    bytes += QByteArray::fromStdString(fromQString(line));
    bytes += "\r\n";
  }
  const QString host = edtRemoteHost->text().trimmed();
  // The text and the destination are copied for the callback, because the operator may change the
  // box and the edits before the outcome is known.
  const QString unsent = lines.join('\n');
  const QString destination = host + ':' + QString::number(*port);
  // The box empties at once, as it always has; a failure puts the text back.
  memSend->clear();
  TextMessageSender::Send(this, host, *port, std::move(bytes), ConnectTimeoutMs,
                          [this, unsent, destination](TextMessageSender::Outcome outcome, const QString& detail) {
                            SendFinished(unsent, destination, outcome, detail);
                          });
}

void TfrmComunicarse::SendFinished(const QString& unsent, const QString& destination,
                                   TextMessageSender::Outcome outcome, const QString& detail) {
  if (outcome == TextMessageSender::Outcome::Delivered) return;
  const char* reason = reasonText(outcome);
  AddRecvLine("..... Message not delivered to " + fromQString(destination) + ": " +
              (reason ? std::string(reason) : fromQString(detail)));
  KeepUnsent(unsent);
}

// The unsent text goes back before anything typed since, so nothing is lost
// and the order stays.
void TfrmComunicarse::KeepUnsent(const QString& unsent) {
  const QString typed = memSend->toPlainText();
  // With "a" unsent and "b" typed meanwhile, the box holds "a\nb"; the cursor then goes to the end
  // so that typing can go on.
  memSend->setPlainText(typed.isEmpty() ? unsent : unsent + '\n' + typed);
  memSend->moveCursor(QTextCursor::End);
}

void TfrmComunicarse::btncleanClick() { memRecv->Clear(); }

void TfrmComunicarse::btnconfigClick() {
  Tfrmusercmd editor(this, paths_);
  editor.SetCommands(CommandTexts);
  modal::exec(editor);
  // The commands are read from the file again however the editor was closed, so the buttons follow
  // what is on disk and not what was merely typed.
  cargaComandosUsuario();
}

void TfrmComunicarse::AddRecvLine(const std::string& line) { memRecv->AddLine(toQString(line)); }

}  // namespace orvanta
