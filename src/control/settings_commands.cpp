// The settings commands of the toolbar: the configuration dialog and what
// its changes mean for the control, the background colour, and the legend.
#include <QLabel>
#include <QToolButton>
#include <cerrno>
#include <cstring>

#include "settings/config_data.h"
#include "windows/config_dialog.h"
#include "platform/message_box.h"
#include "windows/palette_dialog.h"
#include "control/path_tool.h"
#include "control/overlay_layers.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "platform/modal.h"
#include "platform/qt_colour.h"
#include "base/cp1252.h"

namespace orvanta {

namespace {
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
}  // namespace

void Tzelmap::ConfigAction() {
  if (!CancelPathIfAny()) return;
  std::string selectedMap;
  int32_t selectedMapType = 0;
  bool channelsChanged = false, startPath = false;
  std::optional<struct_CONFIG_DATA> saved;
  std::optional<ViewOptions> view;
  {
    TfrmConfig dialog(nullptr, paths_);
    modal::exec(dialog);
    selectedMap = dialog.SelectedMap;
    selectedMapType = dialog.SelectedMapType;
    channelsChanged = dialog.ChannelsChanged;
    startPath = dialog.StartPath;
    saved = dialog.SavedSettings;
    view = dialog.SavedView;
  }
  if (saved) {
    // The background colour has its own command; the one in use stays.
    const int32_t colour = settings_.BkColor;
    if (saved->Gps != settings_.Gps || saved->Gpsd != settings_.Gpsd || saved->GpsType != settings_.GpsType)
      channelsChanged = true;
    settings_ = *saved;
    settings_.BkColor = colour;
    Engine()->SetSettings(settings_);
    SetFillClosed(settings_.FillClosed);
  }
  // The view options apply at once, whatever else changed.
  if (view && !(*view == viewOptions_)) ApplyViewOptions(*view);
  // A new size: lay the toolbar out again and read the map on show again,
  // fitted to the new map area.
  if (!FillsHost() && (settings_.Width != width() || settings_.Height != height())) {
    setFixedSize(settings_.Width, settings_.Height);
    LayoutChildren();
    reloadingMap_ = true;
    OpenMap(MapOnShow(), static_cast<int32_t>(scene_->Kind()), -1, false);
    reloadingMap_ = false;
  }
  if (settings_.SesionLog)
    BeginSessionLog();  // a log already running goes on
  else
    EndSessionLog();
  cutSessionBtn_->setEnabled(settings_.SesionLog);
  RedrawScene();
  if (channelsChanged) CreateChannels();
  LoadLegend(settings_.Legend);
  if (!blank(selectedMap)) OpenMap(selectedMap, selectedMapType, -1, false);
  if (startPath) StartPathTool();
  // Overlays the Maps tab added show at once.
  overlays_->Refresh();
}

// The path asked for in the dialog is traced on the map just asked for.
void Tzelmap::StartPathTool() {
  WaitForMapLoad();
  if (!path_->Tracing()) PathAction();
}

void Tzelmap::BackColorAction() {
  int32_t colour = -1;
  {
    TfrmPaleta palette(nullptr, static_cast<int32_t>(scene_->Background()));
    modal::exec(palette);
    colour = palette.PaletteColor;
  }
  if (colour < 0) return;
  SetBackground(static_cast<uint32_t>(colour));
  if (!WriteBkColor(Paths().CfgFile, colour)) {
    ShowMessageBox("The background color is used now but can\xB4t be saved:\r" + cp1252::shownName(Paths().CfgFile) + "\r" +
                       std::strerror(errno),
                   mkError);
  }
  if (events_.OnZoomout) events_.OnZoomout(this);
}

void Tzelmap::SetFillClosed(bool fill) {
  if (fill == scene_->FillClosed()) return;
  scene_->SetFillClosed(fill);
  RedrawScene();
}

void Tzelmap::SetBackground(uint32_t colour) {
  if (colour == scene_->Background()) return;
  settings_.BkColor = static_cast<int32_t>(colour);
  scene_->SetBackground(colour);
  RedrawScene();
}

}  // namespace orvanta
