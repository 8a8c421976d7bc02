/*
 * Runs the map library page of the configuration dialog: one list of DXF maps and one of raster
 * maps, both naming files in the data folder. LoadLibraries fills the lists from the library
 * files, and additions and removals change only the lists until SaveLibraries writes them back,
 * which loading a map or starting a path does first. Map copies and georeference files, by
 * contrast, change on disk at once. A click in either list goes through selectIn, which records
 * the name and type that the buttons below the lists act on. Results reach the opener through
 * fields of dialog_, set before it is accepted.
 */
#include "windows/maps_tab.h"

#include <cerrno>
#include <cstring>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "windows/config_dialog.h"
#include "platform/message_box.h"
#include "windows/mouse_up_widgets.h"
#include "platform/image_loading.h"
#include "georeference/geo_file.h"
#include "georeference/geo_raster.h"
#include "georeference/vector_overlay.h"
#include "windows/georeference_dialog.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/form_widgets.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "base/number_format.h"
#include "base/cp1252.h"

namespace orvanta {

namespace {

// 0xB4 is the acute accent in Windows-1252, held here as a single byte. The escape ends at the "t"
// because that is no hex digit; a letter from a to f in its place would be read as part of the
// number.
const char* const kCannotLoad = "Map can\xB4t be loaded";
const char* const kNotFound = "Requested map not found";

MouseUpListBox* listBox(QWidget* parent, const char* name, QRect geometry) {
  auto* l = new MouseUpListBox(parent);
  l->setObjectName(name);
  l->setGeometry(geometry);
  // At most one item can be selected, which is why selectIn and removeFrom take just the first.
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setUniformItemSizes(true);  // a library of thousands of lines stays quick
  return l;
}

}  // namespace

// Captions and tooltips are not set here but in SetTexts. dialog_ is used by the button handlers,
// so the dialog must outlive the tab.
MapsTab::MapsTab(QWidget* parent, TfrmConfig& dialog) : QWidget(parent), dialog_(dialog) {
  setObjectName("TabMaps");
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, 8, 575, 300);
  Label1 = new QLabel(GroupBox1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(12, 20, 300, 18);
  ListBoxDXF = listBox(GroupBox1, "ListBoxDXF", QRect(12, 40, 499, 90));
  removeDXFBtn = MakeFlatButton(GroupBox1, "removeDXFBtn", QRect(518, 40, 28, 28), "BTN_DELETE");
  addDXFBtn = MakeFlatButton(GroupBox1, "addDXFBtn", QRect(518, 72, 28, 28), "BTN_ADD");
  Label2 = new QLabel(GroupBox1);
  Label2->setObjectName("Label2");
  Label2->setGeometry(12, 138, 300, 18);
  ListBoxJPG = listBox(GroupBox1, "ListBoxJPG", QRect(12, 158, 499, 90));
  removeJPGBtn = MakeFlatButton(GroupBox1, "removeJPGBtn", QRect(518, 158, 28, 28), "BTN_DELETE");
  addJPGBtn = MakeFlatButton(GroupBox1, "addJPGBtn", QRect(518, 190, 28, 28), "BTN_ADD");

  auto* strip = new QLabel(this);
  strip->setObjectName("selectedStrip");
  strip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  strip->setGeometry(8, 318, 200, 26);
  lblselectedMapa = new QLabel(strip);
  lblselectedMapa->setObjectName("lblselectedMapa");
  lblselectedMapa->setGeometry(6, 3, 188, 20);
  lblselectedMapa->setStyleSheet("color: navy;");
  // Never shown: it holds the type of the selected map as text, "0" for none, "1" for DXF and "2"
  // for raster, and is read back when a map is loaded or a path started.
  edtmpTipo = new QLineEdit(this);
  edtmpTipo->setObjectName("edtmpTipo");
  edtmpTipo->hide();
  addOverlayBtn = MakeFlatButton(this, "addOverlayBtn", QRect(212, 318, 100, 26));
  mapNowBtn = MakeFlatButton(this, "mapNowBtn", QRect(316, 318, 84, 26));
  geoMapBtn = MakeFlatButton(this, "geoMapBtn", QRect(404, 318, 96, 26));
  trazaBtn = MakeFlatButton(this, "trazaBtn", QRect(504, 318, 70, 26));

  ListBoxDXF->OnMouseUp = [this] { ListBoxDXFMouseUp(); };
  ListBoxJPG->OnMouseUp = [this] { ListBoxJPGMouseUp(); };
  connect(addDXFBtn, &QToolButton::clicked, this, &MapsTab::addDXFBtnClick);
  connect(addJPGBtn, &QToolButton::clicked, this, &MapsTab::addJPGBtnClick);
  connect(removeDXFBtn, &QToolButton::clicked, this, &MapsTab::removeDXFBtnClick);
  connect(removeJPGBtn, &QToolButton::clicked, this, &MapsTab::removeJPGBtnClick);
  connect(mapNowBtn, &QToolButton::clicked, this, &MapsTab::mapNowBtnClick);
  connect(addOverlayBtn, &QToolButton::clicked, this, &MapsTab::addOverlayBtnClick);
  connect(geoMapBtn, &QToolButton::clicked, this, &MapsTab::geoMapBtnClick);
  connect(trazaBtn, &QToolButton::clicked, this, &MapsTab::trazaBtnClick);
}

void MapsTab::SetTexts() {
  GroupBox1->setTitle("  Map library  ");
  Label1->setText("Vectorial format (DXF ) ");
  Label2->setText("Raster format  ");
  removeDXFBtn->setToolTip("Delete map");
  removeJPGBtn->setToolTip("Delete map");
  addDXFBtn->setToolTip("Add map");
  addJPGBtn->setToolTip("Add map");
  addOverlayBtn->setText("Overlay...");
  addOverlayBtn->setToolTip("Adds a GeoJSON, GPX or KML file drawn over every map that has a coordinate system");
  mapNowBtn->setText("Load now");
  geoMapBtn->setText("Georeference");
  trazaBtn->setText("Path");
}

// Leaves the buttons alone; each caller decides which of them to switch.
void MapsTab::clearSelection() {
  selectedName_.clear();
  lblselectedMapa->clear();
  edtmpTipo->setText("0");
}

// Replaces whatever the lists hold, so changes not yet saved are lost. Nothing is selected
// afterwards, hence the buttons that need a selection go off while the add buttons stay usable.
void MapsTab::LoadLibraries() {
  ListBoxDXF->clear();
  ListBoxJPG->clear();
  for (const std::string& name : ReadMapLibrary(dialog_.Paths().DxfLibFile)) addEntry(ListBoxDXF, name);
  for (const std::string& name : ReadMapLibrary(dialog_.Paths().RasterLibFile)) addEntry(ListBoxJPG, name);
  clearSelection();
  for (QToolButton* b : {mapNowBtn, geoMapBtn, trazaBtn, removeDXFBtn, removeJPGBtn}) b->setEnabled(false);
}

// The name is kept twice: as text to show, and as its exact bytes under UserRole. Saving,
// selecting and removing read the bytes, so a name returns unchanged whatever the conversion for
// display does to it.
void MapsTab::addEntry(MouseUpListBox* list, const std::string& name) {
  auto* item = new QListWidgetItem(pathToQString(name), list);
  item->setData(Qt::UserRole, QByteArray::fromStdString(name));
}

std::vector<std::string> MapsTab::Entries(const MouseUpListBox* list) const {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->item(i)->data(Qt::UserRole).toByteArray().toStdString());
  return entries;
}

// Writes the DXF library first and stops at the first failure: if that one fails the raster
// library is not tried, and if the raster one fails the DXF file has already been written.
bool MapsTab::SaveLibraries() {
  for (const auto& [list, file] : {std::pair{ListBoxDXF, dialog_.Paths().DxfLibFile}, std::pair{ListBoxJPG, dialog_.Paths().RasterLibFile}}) {
    if (WriteMapLibrary(file, Entries(list))) continue;
    // Taken at once and copied, since the calls that build the message may change errno or reuse
    // strerror's buffer.
    const std::string reason = std::strerror(errno);
    ShowMessageBox("The map library can\xB4t be saved:\r" + cp1252::shownName(file) + "\r" + reason, mkError);
    return false;
  }
  return true;
}

void MapsTab::selectIn(MouseUpListBox* list, int type) {
  clearSelection();
  // Each list keeps its own selection, so only the remove button belonging to this list is
  // switched here.
  QToolButton* remove = list == ListBoxDXF ? removeDXFBtn : removeJPGBtn;
  remove->setEnabled(false);
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return;
  selectedName_ = selected.first()->data(Qt::UserRole).toByteArray().toStdString();
  lblselectedMapa->setText(selected.first()->text());
  edtmpTipo->setText(QString::number(type));
  remove->setEnabled(true);
  mapNowBtn->setEnabled(true);
  trazaBtn->setEnabled(true);
  // Only raster maps, type 2, take a georeference from the operator.
  geoMapBtn->setEnabled(type == 2);
}

void MapsTab::ListBoxDXFMouseUp() { selectIn(ListBoxDXF, 1); }
void MapsTab::ListBoxJPGMouseUp() { selectIn(ListBoxJPG, 2); }

// Returns nothing when the operator refuses to replace a different map of the same name. After a
// yes it returns NameTaken, which makes bringIn copy over the existing file.
std::optional<MapPlacement> MapsTab::askPlacement(const std::string& chosenPath) {
  const MapPlacement placement = PlaceMap(chosenPath, dialog_.Paths().DataDir);
  if (placement != MapPlacement::NameTaken) return placement;
  const std::string question = "A different map named " + cp1252::shownName(extractFileName(chosenPath)) +
                               " is already in the data folder.\rDo you want to replace it?";
  if (ShowMessageBox(question, mkQuestion) != kResultYes) return std::nullopt;
  return placement;
}

// True means the file is in the data folder and may be listed. A map chosen from that folder, or
// one with the same copy already there, needs no copying.
bool MapsTab::bringIn(const std::string& chosenPath, MapPlacement placement) {
  if (placement == MapPlacement::InDataFolder || placement == MapPlacement::SameCopyThere) return true;
  std::string reason;
  if (CopyMapIntoDataFolder(chosenPath, dialog_.Paths().DataDir, reason)) return true;
  // A library entry without its file would name a map that cannot load.
  ShowMessageBox("The map can\xB4t be copied into the data folder, so it is not added:\r" +
                     cp1252::shownName(extractFileName(chosenPath)) + ": " + reason,
                 mkError);
  return false;
}

void MapsTab::addDXFBtnClick() {
  const std::optional<QString> chosen =
      modal::chooseFile(this, {modal::FileMode::Open, "Vector Maps", {}, "DXF Files (*.dxf)"});
  if (!chosen) return;
  const std::string path = pathFromQString(*chosen);
  const std::optional<MapPlacement> placement = askPlacement(path);
  // The order matters: the entry is added only once the file is in place. It holds the bare file
  // name, because maps are later opened as DataDir plus name.
  if (placement && bringIn(path, *placement)) addEntry(ListBoxDXF, extractFileName(path));
}

void MapsTab::addOverlayBtnClick() {
  const std::optional<QString> chosen = modal::chooseFile(
      this, {modal::FileMode::Open, "Overlays", {}, "Overlays (*.geojson *.json *.gpx *.kml);;All (*.*)"});
  if (!chosen) return;
  std::string error;
  // An overlay goes into neither list, so SaveLibraries has no part in keeping it.
  if (!AddOverlayFile(dialog_.Paths().DataDir, pathFromQString(*chosen), error)) ShowMessageBox(error, mkWarning);
}

void MapsTab::addJPGBtnClick() {
  const std::optional<QString> chosen =
      modal::chooseFile(this, {modal::FileMode::Open, "Raster Maps", {}, PictureFileFilter()});
  if (!chosen) return;
  const std::string path = pathFromQString(*chosen);
  // A GeoTIFF, an image with a world file or a tile set places itself: no
  // georeference to ask for, and no need to read it whole.
  std::string why;
  if (GeoRaster::Open(path, why)) {
    const std::optional<MapPlacement> placement = askPlacement(path);
    if (placement && bringIn(path, *placement)) addEntry(ListBoxJPG, extractFileName(path));
    return;
  }
  const QImage picture = LoadImageFile(path);
  if (picture.isNull()) {
    // `why` holds what GeoRaster::Open reported, if anything; it is shown in preference to the
    // general message.
    ShowMessageBox(why.empty() ? kCannotLoad : cp1252::shownName(why), mkWarning);
    return;
  }
  // Asked before the georeference: its file would otherwise replace the
  // one of the map the operator decides to keep.
  const std::optional<MapPlacement> placement = askPlacement(path);
  if (!placement) return;
  Tfrmgeoreference geo(this, dialog_.Paths().DataDir);
  geo.MapFileName = path;
  geo.SetPicture(picture);
  modal::exec(geo);
  // Without usable coordinates nothing is copied and no entry is added.
  if (!geo.GeoResult) return;
  if (bringIn(path, *placement)) addEntry(ListBoxJPG, extractFileName(path));
}

void MapsTab::removeFrom(MouseUpListBox* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return;
  QListWidgetItem* item = selected.first();
  // Copied out before the item is deleted, because the georeference file name is built from it
  // afterwards.
  const std::string name = item->data(Qt::UserRole).toByteArray().toStdString();
  // The removed map need not be the one selected last. After a click on a DXF map and then on a
  // raster one, removing the DXF map leaves the raster name in the strip and its buttons enabled.
  if (name == selectedName_ && !lblselectedMapa->text().isEmpty()) {
    clearSelection();
    for (QToolButton* b : {mapNowBtn, geoMapBtn, trazaBtn}) b->setEnabled(false);
  }
  // Deleting a QListWidgetItem also takes it out of its list.
  delete item;
  // The map file stays; only a raster's georeference goes with its entry.
  if (list == ListBoxJPG) {
    const std::string geo = GeoFileName(dialog_.Paths().DataDir, name);
    // Done immediately, not when the libraries are saved.
    if (fileExists(geo)) removeFile(geo);
  }
}

void MapsTab::removeDXFBtnClick() { removeFrom(ListBoxDXF); }
void MapsTab::removeJPGBtnClick() { removeFrom(ListBoxJPG); }

void MapsTab::mapNowBtnClick() {
  // If saving fails the dialog stays open with SelectedMap and SelectedMapType unchanged.
  if (!SaveLibraries()) return;
  dialog_.SelectedMap = selectedName_;
  dialog_.SelectedMapType = strToIntDef(edtmpTipo->text().toStdString(), 0);
  dialog_.accept();
}

void MapsTab::geoMapBtnClick() {
  std::string why;
  // An existing georeference file skips the Open test, so it can still be edited here even for a
  // map that places itself.
  if (!fileExists(GeoFileName(dialog_.Paths().DataDir, selectedName_)) &&
      GeoRaster::Open(dialog_.Paths().DataDir + selectedName_, why)) {
    ShowMessageBox("This map places itself (its own georeference or a world file): it needs no other",
                   mkInformation);
    return;
  }
  // The folder and the name are simply joined, so DataDir has to end with its separator.
  const QImage picture = LoadImageFile(dialog_.Paths().DataDir + selectedName_);
  if (picture.isNull()) {
    ShowMessageBox(kCannotLoad, mkWarning);
    return;
  }
  Tfrmgeoreference geo(this, dialog_.Paths().DataDir);
  geo.MapFileName = selectedName_;
  geo.SetPicture(picture);
  // GeoResult is not needed here: the map is already in the library, and the dialog writes the
  // georeference file itself.
  modal::exec(geo);
}

void MapsTab::trazaBtnClick() {
  if (!fileExists(dialog_.Paths().DataDir + selectedName_)) {
    // Clears any earlier choice, so the dialog does not go on naming a map while the requested one
    // is missing; it stays open for another selection.
    dialog_.SelectedMap.clear();
    dialog_.SelectedMapType = 0;
    dialog_.StartPath = false;
    ShowMessageBox(kNotFound, mkWarning);
    return;
  }
  if (!SaveLibraries()) return;
  dialog_.SelectedMap = selectedName_;
  dialog_.SelectedMapType = strToIntDef(edtmpTipo->text().toStdString(), 0);
  // Tells the opener to start a path on this map as well as select it; like the other results, it
  // is set before accept() closes the dialog.
  dialog_.StartPath = true;
  dialog_.accept();
}

}  // namespace orvanta
