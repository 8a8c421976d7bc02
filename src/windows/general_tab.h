// The "General" tab of the configuration dialog: size, start-up map, legend,
// decimals, DXF fill, the channel kinds with their "Configure..." buttons,
// the communication, map and session options, and the coordinate system the
// servers' positions are in.
#pragma once

#include <QWidget>

#include "settings/general_settings.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace orvanta {

class MouseUpCheckBox;

class GeneralTab : public QWidget {
  Q_OBJECT
 public:
  explicit GeneralTab(QWidget* parent);

  // The English texts, set when the dialog is shown.
  void SetTexts();
  void ShowValues(const GeneralValues& values);
  GeneralValues Values() const;

  QLineEdit* focusHolder = nullptr;
  QLabel* Label7 = nullptr;
  QLineEdit* edancho = nullptr;
  QLineEdit* edalto = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* edmapainicio = nullptr;
  QLineEdit* edtipomapa = nullptr;
  QToolButton* deldefmap = nullptr;
  QToolButton* btndefmap = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* edleyenda = nullptr;
  QToolButton* deldeflegend = nullptr;
  QToolButton* btnleyenda = nullptr;
  QLabel* Label5 = nullptr;
  QSpinBox* UpDownDecimales = nullptr;
  QLineEdit* ednumdecimales = nullptr;  // the up-down's read-only edit
  MouseUpCheckBox* chkFillDXF = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  MouseUpCheckBox* chkTCP = nullptr;
  QToolButton* btntcp = nullptr;
  MouseUpCheckBox* chkUDP = nullptr;
  QToolButton* btnudp = nullptr;
  MouseUpCheckBox* chkRS232 = nullptr;
  QToolButton* btrs232 = nullptr;
  MouseUpCheckBox* chkGPS = nullptr;
  MouseUpCheckBox* chkFuncion = nullptr;
  MouseUpCheckBox* chksilentmode = nullptr;
  MouseUpCheckBox* chkchangemap = nullptr;
  MouseUpCheckBox* chkloadMap = nullptr;
  MouseUpCheckBox* chksesionlog = nullptr;
  QLabel* LabelCrs = nullptr;
  QLineEdit* edpositioncrs = nullptr;
  QLineEdit* edgpsd = nullptr;
  QLabel* LabelGpsType = nullptr;
  QSpinBox* spGpsType = nullptr;

  void btndefmapClick();
  void deldefmapClick();
  void btnleyendaClick();
  void deldeflegendClick();
  void chkTCPMouseUp();
  void chkUDPMouseUp();
  void chkRS232MouseUp();
};

}  // namespace orvanta
