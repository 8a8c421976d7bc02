// The communicate window: the operator sends typed lines, or one of seven
// predefined command texts, to any host over a short TCP connection, and
// reads the text messages that other hosts send to the local port.
// Created hidden with the map control; closing it only hides it.
#pragma once

#include "base/data_folder.h"

#include <QDialog>
#include <QHostAddress>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

#include "channels/text_message_sender.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace orvanta {

class LineMemo;
class TextMessageServer;

class TfrmComunicarse : public QDialog {
  Q_OBJECT
 public:
  TfrmComunicarse(QWidget* owner, const FilePaths& paths);  // FormCreate
  ~TfrmComunicarse() override;

  // The command texts in file order, at least seven once loaded.
  std::vector<std::string> CommandTexts;

  static constexpr int kRecvLines = 10000;  // memRecv keeps the newest lines

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* edtRemoteHost = nullptr;
  QLineEdit* edtRemotePort = nullptr;
  QLineEdit* edtLocalPort = nullptr;
  QToolButton* btnActivateServer = nullptr;
  QLabel* lblRecv = nullptr;  // on the strip above memRecv
  LineMemo* memRecv = nullptr;
  QToolButton* btnSend = nullptr;
  QToolButton* btnclean = nullptr;
  QToolButton* btnconfig = nullptr;
  std::array<QToolButton*, 7> SpeedButtons{};  // SpeedButton1 .. SpeedButton7
  QPlainTextEdit* memSend = nullptr;

  void cargaComandosUsuario();
  void btnActivateServerClick();
  void btnSendClick();
  void btncleanClick();
  void btnconfigClick();
  void SpeedButtonClick(int number);  // 1 to 7

  // Where the server listens: every local address, since other hosts are
  // the point (tests listen on loopback only).
  QHostAddress ListenAddress = QHostAddress::Any;
  // How long a send waits for its connection before it gives up.
  int ConnectTimeoutMs = 5000;
  TextMessageServer& Server() { return *server_; }
  // Listens on `port` of ListenAddress (0: a port the system picks); a
  // failure is told in memRecv.
  bool StartServer(quint16 port);

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FilePaths paths_;
  void CreateControls();
  void AddRecvLine(const std::string& line);
  // The memo's lines as the text box holds them: none when it is empty,
  // and a last line break ends the last line instead of starting another.
  QStringList SendBoxLines() const;
  void SendLines(const QStringList& lines);
  void SendFinished(const QString& unsent, const QString& destination, TextMessageSender::Outcome outcome,
                    const QString& detail);
  void KeepUnsent(const QString& unsent);

  TextMessageServer* server_ = nullptr;
  bool placed_ = false;
};

}  // namespace orvanta
