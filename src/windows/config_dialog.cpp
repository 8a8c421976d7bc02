/*
 * Fills four tabs from the files on disk when the dialog is shown and writes them back when it is
 * accepted. The constructor builds the tabs and connects the buttons, FormShow sets the texts and
 * then reads, and aceptarBtnClick runs write_ConfigFile, which stops at the first step that fails.
 * SavedSettings and SavedView are the record of what reached the disk, and stay empty after a
 * cancel.
 */
#include "windows/config_dialog.h"

#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <variant>

#include "windows/general_tab.h"
#include "windows/maps_tab.h"
#include "platform/message_box.h"
#include "windows/objects_tab.h"
#include "windows/view_tab.h"
#include "base/data_folder.h"
#include "platform/form_widgets.h"
#include "platform/modal.h"
#include "windows/channel_dialog.h"
#include "base/cp1252.h"

namespace orvanta {

TfrmConfig::TfrmConfig(QWidget* owner, const FilePaths& paths) : QDialog(owner), paths_(paths) {
  setObjectName("frmConfig");
  setWindowTitle("Configuraci\u00F3n");  // the design caption; the English one is set when shown
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no border icons
  setFixedSize(614, 446);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setGeometry(8, 8, 599, 388);
  General = new GeneralTab(PageControl1);
  Maps = new MapsTab(PageControl1, *this);
  Objects = new ObjectsTab(PageControl1, paths_);
  PageControl1->addTab(General, "General");
  PageControl1->addTab(Maps, "Mapas");
  PageControl1->addTab(Objects, "Objetos");
  View = new ViewTab(PageControl1);
  PageControl1->addTab(View, "View");

  aceptarBtn = MakeFlatButton(this, "aceptarBtn", QRect(514, 402, 43, 35), "BTN_ACCEPT", 20);
  cancelBtn = MakeFlatButton(this, "cancelBtn", QRect(562, 402, 43, 35), "BTN_CANCEL", 20);

  connect(aceptarBtn, &QToolButton::clicked, this, &TfrmConfig::aceptarBtnClick);
  connect(cancelBtn, &QToolButton::clicked, this, &TfrmConfig::cancelBtnClick);
  connect(General->btntcp, &QToolButton::clicked, this, &TfrmConfig::btntcpClick);
  connect(General->btnudp, &QToolButton::clicked, this, &TfrmConfig::btnudpClick);
  // The results are reset here and not at each showing, so a dialog shown again still holds those
  // of the time before.
  FormCreate();
}

void TfrmConfig::FormCreate() {
  SelectedMap.clear();
  SelectedMapType = 0;
  StartPath = false;
  ChannelsChanged = false;
  SavedSettings.reset();
  SavedView.reset();
}

void TfrmConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, as when a minimised window is restored;
  // reading the files then would throw away the operator's edits.
  if (!event->spontaneous()) FormShow();
}

void TfrmConfig::FormShow() {
  setWindowTitle("Orvanta - Configuration");
  PageControl1->setTabText(0, "  General  ");
  PageControl1->setTabText(1, "  Maps  ");
  PageControl1->setTabText(2, "  Objetcs  ");
  PageControl1->setTabText(3, "  View  ");
  aceptarBtn->setToolTip("Aceptar");
  cancelBtn->setToolTip("Cancelar");
  General->SetTexts();
  Maps->SetTexts();
  Objects->SetTexts();
  Objects->FillPredefined();
  read_ConfigFile();
  General->focusHolder->setFocus();
}

void TfrmConfig::read_ConfigFile() {
  Maps->LoadLibraries();
  General->ShowValues(ReadGeneralValues(paths_.CfgFile));
  Objects->Prepare();
  View->ShowValues(ReadViewOptions(paths_.ViewOptionsFile));
}

// The values are checked before anything is written. After that come the libraries, the settings,
// the user types and the view options; a failure ends the run, but what was written before it
// stays written.
TfrmConfig::SaveResult TfrmConfig::write_ConfigFile() {
  const std::variant<struct_CONFIG_DATA, std::string> checked = CheckGeneralValues(General->Values());
  if (const auto* message = std::get_if<std::string>(&checked)) {
    ShowMessageBox(*message, mkWarning);
    return SaveResult::NotSaved;
  }
  // StayOpen is the one result that keeps the dialog up, so the edits to the libraries are still
  // there for another try.
  if (!Maps->SaveLibraries()) return SaveResult::StayOpen;
  // The background colour has a command of its own: the file's stays.
  struct_CONFIG_DATA settings = std::get<struct_CONFIG_DATA>(checked);
  settings.BkColor = ReadSettings(paths_.CfgFile).BkColor;
  if (!SaveSettings(paths_.CfgFile, settings)) {
    ShowMessageBox("The settings can\xB4t be saved:\r" + cp1252::shownName(paths_.CfgFile) + "\r" + std::strerror(errno), mkError);
    return SaveResult::NotSaved;
  }
  if (!WriteUserTypes(paths_.UserObjectsFile, Objects->UserTypes())) {
    ShowMessageBox("The user objects can\xB4t be saved:\r" + cp1252::shownName(paths_.UserObjectsFile) + "\r" + std::strerror(errno),
                   mkError);
    return SaveResult::NotSaved;
  }
  // Set once the settings and the user types are both written. A failure with the view options
  // further down leaves it set, and only SavedView stays empty.
  SavedSettings = settings;
  const ViewOptions view = View->Values();
  if (!WriteViewOptions(paths_.ViewOptionsFile, view)) {
    ShowMessageBox("The view options can\xB4t be saved:\r" + cp1252::shownName(paths_.ViewOptionsFile) + "\r" + std::strerror(errno),
                   mkError);
    return SaveResult::NotSaved;
  }
  SavedView = view;
  return SaveResult::Saved;
}

void TfrmConfig::aceptarBtnClick() {
  // NotSaved closes the dialog as accepted too, so an accepted dialog does not prove a save;
  // SavedSettings and SavedView tell that.
  if (write_ConfigFile() == SaveResult::StayOpen) return;
  accept();
}

void TfrmConfig::cancelBtnClick() { reject(); }

// The mode, 1 for the TCP button and 2 for the UDP one, has to be set before the table runs.
// ChannelsChanged is set however the table was closed, so it means the channels may have changed.
void TfrmConfig::openChannelTable(int mode) {
  TfrmTCPUDP table(this, paths_);
  table.Mode = mode;
  modal::exec(table);
  ChannelsChanged = true;
}

void TfrmConfig::btntcpClick() { openChannelTable(1); }
void TfrmConfig::btnudpClick() { openChannelTable(2); }

}  // namespace orvanta
