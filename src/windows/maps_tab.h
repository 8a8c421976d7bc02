// The "Maps" tab of the configuration dialog: the vector and raster map
// libraries, adding maps (copied into the data folder), removing them,
// georeferencing a raster map, and choosing a map to load now or to trace a
// path on.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "settings/map_library.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orvanta {

class MouseUpListBox;
class TfrmConfig;

class MapsTab : public QWidget {
  Q_OBJECT
 public:
  MapsTab(QWidget* parent, TfrmConfig& dialog);

  void SetTexts();
  // Clears the selection and fills both lists from their files.
  void LoadLibraries();
  // Writes both files; tells the operator and gives false when one fails.
  bool SaveLibraries();
  // The entries as they will be written.
  std::vector<std::string> Entries(const MouseUpListBox* list) const;

  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  MouseUpListBox* ListBoxDXF = nullptr;
  MouseUpListBox* ListBoxJPG = nullptr;
  QToolButton* removeDXFBtn = nullptr;
  QToolButton* removeJPGBtn = nullptr;
  QToolButton* addDXFBtn = nullptr;
  QToolButton* addJPGBtn = nullptr;
  QLabel* lblselectedMapa = nullptr;
  QLineEdit* edtmpTipo = nullptr;
  QToolButton* addOverlayBtn = nullptr;
  QToolButton* mapNowBtn = nullptr;
  QToolButton* geoMapBtn = nullptr;
  QToolButton* trazaBtn = nullptr;

  void ListBoxDXFMouseUp();
  void ListBoxJPGMouseUp();
  void addDXFBtnClick();
  void addOverlayBtnClick();
  void addJPGBtnClick();
  void removeDXFBtnClick();
  void removeJPGBtnClick();
  void mapNowBtnClick();
  void geoMapBtnClick();
  void trazaBtnClick();

 private:
  void clearSelection();
  void selectIn(MouseUpListBox* list, int type);
  void removeFrom(MouseUpListBox* list);
  static void addEntry(MouseUpListBox* list, const std::string& name);
  // The chosen map's standing against the data folder; nothing when a file
  // of its name lies there with other content and the operator keeps it.
  std::optional<MapPlacement> askPlacement(const std::string& chosenPath);
  // Copies the map in when the placement needs it; a failure is reported
  // and gives false.
  bool bringIn(const std::string& chosenPath, MapPlacement placement);

  TfrmConfig& dialog_;
  std::string selectedName_;  // bytes of the entry in lblselectedMapa
};

}  // namespace orvanta
