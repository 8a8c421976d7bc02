/*
 * Builds a settings page with fixed geometry and carries values between its controls and a
 * GeneralValues. The constructor creates and wires the controls, SetTexts fills in the captions,
 * ShowValues loads a set of values and Values reads the controls back into a new one. Nothing is
 * saved here; between loading and reading, the controls themselves hold the state. Check boxes
 * that stand for settings are found by object name through kConfigFields, so those names must
 * agree with that table.
 */
#include "windows/general_tab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include "windows/mouse_up_widgets.h"
#include "platform/image_loading.h"
#include "platform/form_widgets.h"
#include "platform/key_filters.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "platform/qt_colour.h"
#include "base/number_format.h"

namespace orvanta {

namespace {

// In hexadecimal this is 0xDFFFFF: blue DF, green FF, red FF, which is red 255, green 255, blue
// 223.
constexpr uint32_t kPaleYellow = 14680063;  // 0x00BBGGRR

QLineEdit* edit(QWidget* parent, const char* name, QRect geometry) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(geometry);
  return e;
}

// The operator cannot type in these fields; their text changes through the buttons beside them or
// through ShowValues.
QLineEdit* pathEdit(QWidget* parent, const char* name, QRect geometry) {
  QLineEdit* e = edit(parent, name, geometry);
  e->setReadOnly(true);
  e->setStyleSheet(QString("background-color: %1;").arg(toQColor(kPaleYellow).name()));
  return e;
}

MouseUpCheckBox* check(QWidget* parent, const char* name, QRect geometry) {
  auto* c = new MouseUpCheckBox(parent);
  c->setObjectName(name);
  c->setGeometry(geometry);
  return c;
}

}  // namespace

GeneralTab::GeneralTab(QWidget* parent) : QWidget(parent) {
  setObjectName("TabGeneral");
  // Hidden behind the group box and first in the tab order: it takes the
  // focus so that no field shows a caret when the dialog opens.
  focusHolder = edit(this, "focusHolder", QRect(300, 220, 4, 4));

  Label7 = MakeLabel(this, "Label7", QRect(8, 14, 190, 21), Qt::AlignRight);
  edancho = edit(this, "edancho", QRect(204, 14, 72, 21));
  edalto = edit(this, "edalto", QRect(284, 14, 72, 21));
  for (QLineEdit* e : {edancho, edalto}) {
    // Nine digits reach 999999999 at most, which still fits a 32-bit integer.
    e->setMaxLength(9);
    InstallKeyFilter(e, KeyFilterKind::Digits);
  }

  Label6 = MakeLabel(this, "Label6", QRect(8, 44, 190, 21));
  edmapainicio = pathEdit(this, "edmapainicio", QRect(204, 44, 318, 21));
  // Holds the type of the start-up map as text, out of sight under the path field. It has to
  // change together with edmapainicio, because Values reads the two separately.
  edtipomapa = edit(this, "edtipomapa", QRect(204, 44, 20, 21));
  edtipomapa->hide();
  deldefmap = MakeFlatButton(this, "deldefmap", QRect(528, 42, 26, 25), "BTN_CLEAN");
  btndefmap = MakeFlatButton(this, "btndefmap", QRect(556, 42, 26, 25), "BTN_OPEN");

  Label4 = MakeLabel(this, "Label4", QRect(8, 74, 190, 21));
  edleyenda = pathEdit(this, "edleyenda", QRect(204, 74, 318, 21));
  deldeflegend = MakeFlatButton(this, "deldeflegend", QRect(528, 72, 26, 25), "BTN_CLEAN");
  btnleyenda = MakeFlatButton(this, "btnleyenda", QRect(556, 72, 26, 25), "BTN_OPEN");

  Label5 = MakeLabel(this, "Label5", QRect(8, 104, 190, 21));
  UpDownDecimales = new QSpinBox(this);
  UpDownDecimales->setObjectName("UpDownDecimales");
  UpDownDecimales->setGeometry(204, 104, 52, 21);
  // The limits come from the settings table, so the control and the stored field share one range.
  UpDownDecimales->setRange(FindConfigField("NUMDEC")->min, FindConfigField("NUMDEC")->max);
  UpDownDecimales->setWrapping(false);
  // This is the line edit the spin box makes for itself. Making it read-only stops typing, while
  // the arrows still step the value.
  ednumdecimales = UpDownDecimales->findChild<QLineEdit*>();
  ednumdecimales->setObjectName("ednumdecimales");
  ednumdecimales->setReadOnly(true);

  chkFillDXF = check(this, "chkFillDXF", QRect(8, 132, 400, 21));

  GroupBox3 = new QGroupBox(this);
  GroupBox3->setObjectName("GroupBox3");
  GroupBox3->setGeometry(8, 160, 575, 190);
  chkTCP = check(GroupBox3, "chkTCP", QRect(12, 22, 180, 21));
  btntcp = MakeFlatButton(GroupBox3, "btntcp", QRect(200, 20, 90, 24));
  chkUDP = check(GroupBox3, "chkUDP", QRect(12, 50, 180, 21));
  btnudp = MakeFlatButton(GroupBox3, "btnudp", QRect(200, 48, 90, 24));
  chkRS232 = check(GroupBox3, "chkRS232", QRect(12, 78, 180, 21));
  btrs232 = MakeFlatButton(GroupBox3, "btrs232", QRect(200, 76, 90, 24));
  chkGPS = check(GroupBox3, "chkGPS", QRect(12, 134, 180, 21));
  edgpsd = edit(GroupBox3, "edgpsd", QRect(200, 134, 200, 21));
  // A placeholder is a hint and not a value: with the field left empty, Values returns an empty
  // string.
  edgpsd->setPlaceholderText("localhost:2947");
  LabelGpsType = MakeLabel(GroupBox3, "LabelGpsType", QRect(410, 134, 90, 21));
  spGpsType = new QSpinBox(GroupBox3);
  spGpsType->setObjectName("spGpsType");
  spGpsType->setGeometry(500, 134, 62, 21);
  spGpsType->setRange(FindConfigField("GPSTYPE")->min, FindConfigField("GPSTYPE")->max);
  chkFuncion = check(GroupBox3, "chkFuncion", QRect(12, 106, 180, 21));
  // Kept and written back; no feature reads them yet.
  for (QWidget* w : std::initializer_list<QWidget*>{chkRS232, btrs232, chkFuncion}) w->hide();
  chksilentmode = check(GroupBox3, "chksilentmode", QRect(300, 22, 270, 21));
  chkchangemap = check(GroupBox3, "chkchangemap", QRect(300, 50, 270, 21));
  chkloadMap = check(GroupBox3, "chkloadMap", QRect(300, 78, 270, 21));
  chksesionlog = check(GroupBox3, "chksesionlog", QRect(300, 106, 270, 21));
  LabelCrs = MakeLabel(GroupBox3, "LabelCrs", QRect(12, 160, 180, 21));
  edpositioncrs = edit(GroupBox3, "edpositioncrs", QRect(200, 160, 362, 21));
  edpositioncrs->setPlaceholderText("map units");

  setTabOrder(focusHolder, edancho);
  setTabOrder(edancho, edalto);
  // Lowered instead of hidden with hide(), because a hidden widget cannot take the focus.
  focusHolder->lower();

  connect(btndefmap, &QToolButton::clicked, this, &GeneralTab::btndefmapClick);
  connect(deldefmap, &QToolButton::clicked, this, &GeneralTab::deldefmapClick);
  connect(btnleyenda, &QToolButton::clicked, this, &GeneralTab::btnleyendaClick);
  connect(deldeflegend, &QToolButton::clicked, this, &GeneralTab::deldeflegendClick);
  // These callbacks keep each "Configure..." button in step with its box while the operator
  // clicks. ShowValues sets the buttons itself after loading.
  chkTCP->OnMouseUp = [this] { chkTCPMouseUp(); };
  chkUDP->OnMouseUp = [this] { chkUDPMouseUp(); };
  chkRS232->OnMouseUp = [this] { chkRS232MouseUp(); };
}

void GeneralTab::SetTexts() {
  Label7->setText("Size (pixels): width - height ");
  Label6->setText("Begining Map ");
  Label4->setText("Show this image as legend ");
  Label5->setText("Number of decimals in coords ");
  chkFillDXF->setText(" Fill closed areas with color (only DXF format)");
  GroupBox3->setTitle("  Data origin and processing  ");
  chkTCP->setText(" TCP Protocol");
  chkUDP->setText(" UDP Protocol");
  chkRS232->setText(" Serial Port RS-232");
  chkGPS->setText(" Data from GPS (gpsd)");
  edgpsd->setToolTip("Where gpsd runs, host:port. It reads the GPS receivers and AIS decoders;\n"
                     "their positions are WGS84 latitude and longitude.");
  LabelGpsType->setText(" GPS type");
  spGpsType->setToolTip("The object type of a receiver's own position");
  chkFuncion->setText(" Function call");
  for (QToolButton* b : {btntcp, btnudp, btrs232}) b->setText("Configure...");
  chksilentmode->setText(" Comunications: use silent mode");
  chkchangemap->setText(" Actual map: change with server request");
  chkloadMap->setText(" Map loader: always use local copy");
  chksesionlog->setText(" Active session: record incomming data");
  LabelCrs->setText(" Positions' coordinate system");
  edpositioncrs->setToolTip("What the servers' positions are in: EPSG:4326 for GPS latitude and longitude,\n"
                            "another EPSG code, a PROJ string or WKT. Empty: the map's own units.");
}

// Width and height travel as text, so they are shown exactly as given and not reformatted as
// numbers.
void GeneralTab::ShowValues(const GeneralValues& v) {
  const struct_CONFIG_DATA& c = v.Settings;
  edancho->setText(QString::fromStdString(v.Width));
  edalto->setText(QString::fromStdString(v.Height));
  edmapainicio->setText(pathToQString(c.DefMap));
  edtipomapa->setText(QString::number(c.TypeMap));
  edleyenda->setText(pathToQString(c.Legend));
  UpDownDecimales->setValue(c.NumDec);
  edpositioncrs->setText(QString::fromStdString(c.PositionCrs));
  edgpsd->setText(QString::fromStdString(c.Gpsd));
  spGpsType->setValue(c.GpsType);
  // The table names the box for each on/off setting. findChild searches nested children too, so it
  // reaches the boxes inside GroupBox3 from here. A table entry with a checkBox name needs a bool
  // member and a box created under that same object name in the constructor; the lookup result is
  // used directly.
  for (const ConfigField& field : kConfigFields)
    if (field.checkBox) findChild<QCheckBox*>(field.checkBox)->setChecked(c.*std::get<bool struct_CONFIG_DATA::*>(field.member));
  // The buttons are set from the loaded settings, so a channel that is off opens with its button
  // disabled.
  btntcp->setEnabled(c.Tcp);
  btnudp->setEnabled(c.Udp);
  btrs232->setEnabled(c.Rs232);
}

// Starts from a new GeneralValues, so a setting without a control on this page comes back with its
// initial value and not with what ShowValues was given. A caller that needs the others must keep
// them itself.
GeneralValues GeneralTab::Values() const {
  GeneralValues v;
  struct_CONFIG_DATA& c = v.Settings;
  v.Width = edancho->text().toStdString();
  v.Height = edalto->text().toStdString();
  c.DefMap = pathFromQString(edmapainicio->text());
  // The fallback of 0 is the same type that deldefmapClick writes when there is no start-up map.
  c.TypeMap = strToIntDef(edtipomapa->text().toStdString(), 0);
  c.Legend = pathFromQString(edleyenda->text());
  // The cast to 16 bits relies on the NUMDEC range, which bounds the spin box, fitting in an
  // int16_t.
  c.NumDec = static_cast<int16_t>(UpDownDecimales->value());
  // Trimming turns a field of spaces into an empty string, which stands for the map's own units.
  c.PositionCrs = edpositioncrs->text().trimmed().toStdString();
  c.Gpsd = edgpsd->text().trimmed().toStdString();
  c.GpsType = spGpsType->value();
  // The mirror of the loop in ShowValues, over the same table: a setting added there with its box
  // is both loaded and read back without further code.
  for (const ConfigField& field : kConfigFields)
    if (field.checkBox) c.*std::get<bool struct_CONFIG_DATA::*>(field.member) = findChild<QCheckBox*>(field.checkBox)->isChecked();
  return v;
}

// Cancelling the file dialog leaves both path and type as they were. Otherwise the type is worked
// out from the chosen file and both fields are replaced together.
void GeneralTab::btndefmapClick() {
  const std::optional<QString> chosen = modal::chooseFile(this, {modal::FileMode::Open, "Maps", {}, "All (*.*)"});
  if (!chosen) return;
  edtipomapa->setText(QString::number(MapTypeForFile(pathFromQString(*chosen))));
  edmapainicio->setText(*chosen);
}

// Clears the path and resets the type with it, so that no type is left behind from the map just
// removed.
void GeneralTab::deldefmapClick() {
  edtipomapa->setText("0");
  edmapainicio->clear();
}

void GeneralTab::btnleyendaClick() {
  // The picture is checked when the legend is loaded, not here.
  const std::optional<QString> chosen =
      modal::chooseFile(this, {modal::FileMode::Open, "Legends", {}, PictureFileFilter()});
  // A cancelled choice keeps the current legend; deldeflegendClick is the way to empty the field.
  if (chosen) edleyenda->setText(*chosen);
}

void GeneralTab::deldeflegendClick() { edleyenda->clear(); }

// Relies on the box already having its new state when the callback runs. The same holds for the
// two below.
void GeneralTab::chkTCPMouseUp() { btntcp->setEnabled(chkTCP->isChecked()); }
void GeneralTab::chkUDPMouseUp() { btnudp->setEnabled(chkUDP->isChecked()); }
void GeneralTab::chkRS232MouseUp() { btrs232->setEnabled(chkRS232->isChecked()); }

}  // namespace orvanta
