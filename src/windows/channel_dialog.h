// TfrmTCPUDP: edits one channel table, map.tcp (mode 1) or map.udp (mode 2),
// as a grid of 1023 rows. It only writes the file; the channels change when
// the map control sets them up again.
#pragma once

#include <QChar>
#include <QDialog>
#include <string>

#include "base/data_folder.h"

class QFrame;
class QLabel;
class QTableWidget;
class QToolButton;

namespace orvanta {

class TfrmTCPUDP : public QDialog {
  Q_OBJECT
 public:
  TfrmTCPUDP(QWidget* owner, const FilePaths& paths);

  int Mode = 1;  // 1 TCP, 2 UDP; set by the opener before showing
  // Files edited in each mode; the opener may point them elsewhere.
  std::string TcpFile;
  std::string UdpFile;

  QLabel* lbltxt = nullptr;
  QTableWidget* StringGridCanales = nullptr;
  QFrame* Shape1 = nullptr;
  QToolButton* aceptarBtn = nullptr;

  void FormShow();
  void cargaCanales();
  // What came of saving the rows: a reserved port saves nothing; a file
  // that can't be written is told, with the reason.
  enum class SaveResult { Saved, Refused, WriteFailed };
  SaveResult salvaCanales();
  void aceptarBtnClick();
  // The grid's key filter: Enter moves the focus on; column 0 takes
  // Backspace, "." and digits, the other columns Backspace and digits. A
  // dropped key comes back as QChar(0).
  void StringGridCanalesKeyPress(QChar& key);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const std::string& file() const { return Mode == 2 ? UdpFile : TcpFile; }
};

}  // namespace orvanta
