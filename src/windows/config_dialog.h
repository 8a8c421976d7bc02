// TfrmConfig: the configuration dialog behind the toolbar's "Configuration"
// button. Four tabs ("General", "Maps", "Objects", "View"); accepting saves
// the map libraries, orvanta.cfg, userobjects.lib and the view options and
// hands back the settings and view options saved. Closing hands back a map
// to load now and whether to start a path on it.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "base/data_folder.h"
#include "settings/config_data.h"
#include "settings/view_options.h"

class QTabWidget;
class QToolButton;

namespace orvanta {

class GeneralTab;
class MapsTab;
class ObjectsTab;
class ViewTab;

class TfrmConfig : public QDialog {
  Q_OBJECT
 public:
  TfrmConfig(QWidget* owner, const FilePaths& paths);
  const FilePaths& Paths() const { return paths_; }

  // Results, read by the map control once the dialog has closed.
  std::string SelectedMap;  // empty when nothing is to be loaded
  int32_t SelectedMapType = 0;
  bool StartPath = false;
  bool ChannelsChanged = false;  // a channel table dialog was opened
  // What was saved, when the dialog was accepted.
  std::optional<struct_CONFIG_DATA> SavedSettings;
  std::optional<ViewOptions> SavedView;

  QTabWidget* PageControl1 = nullptr;
  GeneralTab* General = nullptr;
  MapsTab* Maps = nullptr;
  ObjectsTab* Objects = nullptr;
  ViewTab* View = nullptr;
  QToolButton* aceptarBtn = nullptr;
  QToolButton* cancelBtn = nullptr;

  void FormCreate();
  void FormShow();
  void read_ConfigFile();
  enum class SaveResult { Saved, NotSaved, StayOpen };
  // Saves the libraries, the settings and the user types. A refused size or
  // a settings file that cannot be written: the operator is told and
  // nothing (more) is saved. A library that cannot be written: told, and
  // the dialog is to stay open.
  SaveResult write_ConfigFile();
  void aceptarBtnClick();
  void cancelBtnClick();
  void btntcpClick();
  void btnudpClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  FilePaths paths_;
  void openChannelTable(int mode);
};

}  // namespace orvanta
