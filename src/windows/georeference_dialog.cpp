/*
 * Asks for the coordinates of two opposite corners of a raster map and writes them to the map's
 * georeference file. Before the dialog is shown, the caller sets MapFileName and hands over the
 * image with SetPicture; each show then fills the fields from the saved file or, failing that,
 * from the image size. Keys pass through a filter that admits decimal numbers, and accepting
 * checks and saves the four texts before closing. GeoResult links these steps: loading sets it
 * when there is something to accept, and cancelling clears it.
 */
#include "windows/georeference_dialog.h"

#include <cerrno>
#include <cstring>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include "platform/message_box.h"
#include "georeference/geo_file.h"
#include "base/data_folder.h"
#include "platform/qt_text.h"
#include "base/cp1252.h"

namespace orvanta {

namespace {

const char* const kTitle = "Raster Georeference ";
// The carriage return marks the line break; FormShow turns it into a newline for the label.
const char* const kNote = "Give the extreme coords to georeference\rthe image. By default the size in pixels is used.";
const char* const kNotValid = "Extreme coords are not valid.";
// B4 is the acute accent in code page 1252. The escape ends there because the t after it is not a
// hexadecimal digit.
const char* const kCannotLoad = "Map can\xB4t be loaded";

constexpr QSize kPreviewSize(161, 121);

// A windowless-looking shape: a filled rectangle or ellipse with an optional
// outline, painted under or over its neighbours by creation order.
class Shape : public QWidget {
 public:
  enum Kind { Rectangle, Circle };
  Shape(QWidget* parent, const char* name, Kind kind, QRect geometry, QColor brush, QColor pen = {})
      : QWidget(parent), kind_(kind), brush_(brush), pen_(pen) {
    setObjectName(name);
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks drag the window
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, kind_ == Circle);
    // A colour left at its default is invalid, and that is how a shape asks for no outline or no
    // filling.
    p.setPen(pen_.isValid() ? QPen(pen_) : QPen(Qt::NoPen));
    p.setBrush(brush_.isValid() ? QBrush(brush_) : QBrush(Qt::NoBrush));
    // A one-pixel pen is centred on the path, so the box is drawn half a pixel inside the widget.
    // At a width of 120 it runs from 0.5 to 119.5, and the outline is not cut off at the edges.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (kind_ == Circle)
      p.drawEllipse(box);
    else
      p.drawRect(box);
  }

 private:
  Kind kind_;
  QColor brush_;
  QColor pen_;
};

QLabel* boldLabel(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->move(x, y);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

// Screens the keys of one coordinate field before the field sees them. Returning true swallows a
// key, false lets the field handle it. The field is its parent and so deletes it.
class DecimalKeyFilter : public QObject {
 public:
  explicit DecimalKeyFilter(QLineEdit* edit) : QObject(edit), edit_(edit) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter moves on to the next field and is swallowed, so it does not reach the dialog as an
    // order to accept.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (QWidget* next = edit_->nextInFocusChain()) next->setFocus(Qt::TabFocusReason);
      return true;
    }
    QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace) return false;  // editing and cursor keys
    if (key->modifiers() & Qt::ControlModifier) return false;            // clipboard shortcuts
    // Typing over a selection replaces it, so the rule looks at what stays.
    QString staying = edit_->text();
    // With "12.5" in the field and ".5" selected, "12" stays, so a new point is allowed.
    if (edit_->hasSelectedText()) staying.remove(edit_->selectionStart(), edit_->selectedText().size());
    QChar typed = text.at(0);
    if (!Tfrmgeoreference::decimalKeyPress(staying, typed)) return true;
    // The event still carries the comma, so the changed character is inserted by hand and the
    // event is swallowed. insert() also replaces any selected text, as ordinary typing would.
    if (typed != text.at(0)) {  // "," typed as "."
      edit_->insert(QString(typed));
      return true;
    }
    return false;
  }

 private:
  QLineEdit* edit_;
};

QLineEdit* coordinateEdit(QWidget* parent, const char* name, int x, int y) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setFrame(false);
  e->setGeometry(x, y, 112, 19);
  e->setMaxLength(32);
  e->installEventFilter(new DecimalKeyFilter(e));
  return e;
}

}  // namespace

Tfrmgeoreference::Tfrmgeoreference(QWidget* owner, std::string dataDir)
    : SmallDialog(owner, 402, 310, "frmgeoreference"), dataDir_(std::move(dataDir)) {
  // Creation order is painting order, as the form lays the controls out.
  new Shape(this, "shapeEvaluacion", Shape::Rectangle, QRect(0, 0, 403, 33), QColor(187, 187, 0));
  new Shape(this, "Shape1", Shape::Rectangle, QRect(0, 25, 402, 239), QColor(255, 255, 234), QColor(192, 192, 192));

  lbltitle = new QLabel(this);
  lbltitle->setObjectName("lbltitle");
  QFont titleFont("Arial");
  titleFont.setPixelSize(12);
  lbltitle->setFont(titleFont);
  lbltitle->setStyleSheet("color: white; background: transparent;");
  lbltitle->move(5, 5);
  lbltitle->setAttribute(Qt::WA_TransparentForMouseEvents);

  ImageMap = new QLabel(this);
  ImageMap->setObjectName("ImageMap");
  ImageMap->setGeometry(QRect(QPoint(72, 64), kPreviewSize));
  ImageMap->setScaledContents(true);
  ImageMap->setAttribute(Qt::WA_TransparentForMouseEvents);

  // The dots mark the two corners being asked for. The preview covers x 72 to 233 and y 64 to 185;
  // this dot is centred at about (72, 184), its lower left corner, and the next at about (232,
  // 64), its upper right.
  new Shape(this, "Shape6", Shape::Circle, QRect(62, 176, 20, 17), Qt::red);
  new Shape(this, "Shape7", Shape::Circle, QRect(222, 56, 20, 17), Qt::red);

  boldLabel(this, "Label1", "X0", 6, 208);
  boldLabel(this, "Label5", "Y0", 5, 237);
  boldLabel(this, "Label2", "X1", 254, 37);
  boldLabel(this, "Label6", "Y1", 253, 66);

  const QColor frameGrey(181, 181, 181);
  new Shape(this, "Shape2", Shape::Rectangle, QRect(28, 204, 120, 26), Qt::white, frameGrey);
  new Shape(this, "Shape3", Shape::Rectangle, QRect(28, 233, 120, 26), Qt::white, frameGrey);
  new Shape(this, "Shape4", Shape::Rectangle, QRect(276, 33, 120, 26), Qt::white, frameGrey);
  new Shape(this, "Shape5", Shape::Rectangle, QRect(276, 62, 120, 26), Qt::white, frameGrey);
  // The fields have no frame of their own and sit 4 pixels inside the white shapes made just
  // before. Created earlier, they would be painted over by those shapes.
  edxmin = coordinateEdit(this, "edxmin", 32, 208);
  edymin = coordinateEdit(this, "edymin", 32, 237);
  edxmax = coordinateEdit(this, "edxmax", 280, 37);
  edymax = coordinateEdit(this, "edymax", 280, 66);

  // Hidden behind the bottom panel; holds the focus on show so that no
  // coordinate field shows a caret.
  edmagic = new QLineEdit(this);
  edmagic->setObjectName("edmagic");
  edmagic->setGeometry(232, 280, 73, 21);
  focusHolder_ = edmagic;

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  // With the form height of 310 the panel starts at 264, just where Shape1 ends, and covers
  // edmagic, which spans 280 to 301.
  Panel1->setGeometry(0, height() - 46, width(), 46);
  Panel1->setFrameShape(QFrame::NoFrame);
  Panel1->setAutoFillBackground(true);  // covers edmagic
  lblnota = new QLabel(Panel1);
  lblnota->setObjectName("lblnota");
  lblnota->move(7, 8);
  lblnota->setAttribute(Qt::WA_TransparentForMouseEvents);

  aceptarBtn = addGlyphButton("aceptarBtn", "BTN_ACCEPT", QRect(310, 6, 43, 35));
  cancelBtn = addGlyphButton("cancelBtn", "BTN_CANCEL", QRect(354, 6, 43, 35));
  for (auto* b : {aceptarBtn, cancelBtn}) {
    b->setParent(Panel1);
    b->show();  // reparenting hides a widget
  }
  connect(aceptarBtn, &QToolButton::clicked, this, &Tfrmgeoreference::aceptarBtnClick);
  connect(cancelBtn, &QToolButton::clicked, this, &Tfrmgeoreference::cancelBtnClick);

  setTabOrder(edmagic, edxmin);
  setTabOrder(edxmin, edymin);
  setTabOrder(edymin, edxmax);
  setTabOrder(edxmax, edymax);

  // The window's thin border stays over the shapes.
  for (auto* frame : findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
    // The border is recognised as an unnamed direct child with a box frame. An unnamed box frame
    // added to this form would be raised too.
    if (frame->objectName().isEmpty() && frame->frameShape() == QFrame::Box) frame->raise();
  }
}

// pictureSize_ keeps the full size, not that of the preview, because FormShow offers it as the
// default coordinates. It must therefore be set before the dialog is shown. A null picture clears
// both size and preview.
void Tfrmgeoreference::SetPicture(const QImage& picture) {
  pictureSize_ = picture.isNull() ? QSize() : picture.size();
  if (picture.isNull()) {
    ImageMap->clear();
    return;
  }
  // A big map is shrunk once here instead of on every repaint.
  ImageMap->setPixmap(QPixmap::fromImage(
      picture.scaled(kPreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// Runs on every show, so anything typed in an earlier showing is replaced by what FormShow loads.
void Tfrmgeoreference::showEvent(QShowEvent* event) {
  SmallDialog::showEvent(event);
  FormShow();
}

void Tfrmgeoreference::FormShow() {
  lbltitle->setText(kTitle);
  lbltitle->adjustSize();
  QString note = toQString(kNote);
  note.replace('\r', '\n');
  lblnota->setText(note);
  lblnota->adjustSize();
  GeoResult = false;

  // The order is xmin, ymin, xmax, ymax, the same in which aceptarBtnClick builds its GeoTexts.
  // Changing one without the other would swap coordinates.
  QLineEdit* fields[4] = {edxmin, edymin, edxmax, edymax};
  // Saved coordinates win over the image size. Without them, an image of 800 by 600 gives 0, 0 and
  // 800, 600.
  if (auto texts = ReadGeoTexts(GeoFileName(dataDir_, MapFileName))) {
    for (size_t i = 0; i < 4; ++i) fields[i]->setText(toQString((*texts)[i]));
    GeoResult = true;
  } else if (!pictureSize_.isEmpty()) {
    edxmin->setText("0");
    edymin->setText("0");
    edxmax->setText(QString::number(pictureSize_.width()));
    edymax->setText(QString::number(pictureSize_.height()));
    GeoResult = true;
  } else {
    for (auto* f : fields) f->clear();
    // GeoResult is still false here, so the accept button will only close the dialog as a cancel.
    ShowMessageBox(kCannotLoad, mkWarning);
  }
  edmagic->setFocus();
}

// Decides whether a character may join the text that stays in the field, and may rewrite it: a
// comma becomes a point. "12" takes a point or a comma, "1.5" takes neither, and a minus is taken
// only when nothing else stays. This judges single keys; the complete texts are checked on
// accepting.
bool Tfrmgeoreference::decimalKeyPress(const QString& fieldText, QChar& typed) {
  if (typed == QChar('-')) return fieldText.isEmpty();
  if (typed == QChar(',')) {
    if (fieldText.contains('.')) return false;
    typed = QChar('.');
    return true;
  }
  if (typed == QChar('.')) return !fieldText.contains('.');
  return typed == QChar('\b') || (typed >= QChar('0') && typed <= QChar('9'));
}

void Tfrmgeoreference::aceptarBtnClick() {
  if (!GeoResult) {
    reject();
    return;
  }
  GeoTexts texts{fromQString(edxmin->text()), fromQString(edymin->text()), fromQString(edxmax->text()),
                 fromQString(edymax->text())};
  // The file is replaced atomically, so a failed write keeps the old one.
  if (!CheckGeoTexts(texts)) {
    // The dialog stays open with the texts as typed, and nothing has been written yet.
    ShowMessageBox(kNotValid, mkWarning);
    return;
  }
  const std::string file = GeoFileName(dataDir_, MapFileName);
  if (!WriteGeoTexts(file, texts)) {
    // The reason is copied before the message is put together, since later calls may change errno.
    const std::string reason = std::strerror(errno);
    ShowMessageBox("The georeference can\xB4t be saved:\r" + cp1252::shownName(file) + "\r" + reason, mkError);
    return;
  }
  // GeoResult stays true on this path, which tells an accepted dialog from a cancelled one.
  accept();
}

void Tfrmgeoreference::cancelBtnClick() {
  GeoResult = false;
  // Calls the base class by name, because the override of reject() leads back here and would
  // recurse without end.
  QDialog::reject();
}

// Escape arrives through reject() as well, so it clears GeoResult just as the cancel button does.
void Tfrmgeoreference::reject() { cancelBtnClick(); }

}  // namespace orvanta
