/*
 * Collects the entries for one landmark and turns them into a DataRecord when the operator
 * accepts. The constructor builds the widgets once; each showing then sets the captions, resets
 * LandmarkResult and picks the starting picture, while the entry fields keep their text. The
 * caller sets LandmarkId before showing, because the earlier picture is looked up by it. On accept
 * the texts go through LandmarkRecordFrom, and LandmarkResult changes from -1 only if a record
 * comes back. LandmarkPicture is changed together with the preview, so the two name the same
 * picture.
 */
#include "windows/landmark_dialog.h"

#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>

#include "tracking/landmark_record.h"
#include "platform/message_box.h"
#include "settings/object_types.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/key_filters.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "tracking/user_landmark.h"

namespace orvanta {

namespace {

// Counted in UTF-16 units of the whole memo text, line breaks included.
constexpr int kMemoLimit = 255;
constexpr int kLabelX = 12, kEditX = 110, kRowHeight = 30, kFirstRowY = 46;

// Rows share one grid with edit(): row 3 puts the label at y = 46 + 2 + 90 = 138 and its field at
// 136, the 2 pixels lowering the caption towards the field's text.
QLabel* label(QWidget* parent, const char* name, int row) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->move(kLabelX, kFirstRowY + 2 + row * kRowHeight);
  return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength, int row, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setFrame(false);
  e->setMaxLength(maxLength);
  e->setGeometry(kEditX, kFirstRowY + row * kRowHeight, width, 20);
  return e;
}

// Nine characters at most: the largest entry, 999999999, still fits a signed 32-bit integer.
QLineEdit* digitsEdit(QWidget* parent, const char* name, int row) {
  QLineEdit* e = edit(parent, name, 9, row, 90);
  InstallKeyFilter(e, KeyFilterKind::Digits);
  return e;
}

}  // namespace

Tfrmuserhito::Tfrmuserhito(QWidget* owner, std::string dataDir)
    : SmallDialog(owner, 460, 440, "frmuserhito"), dataDir_(std::move(dataDir)) {
  lbltitle = addTitleStrip("lbltitle");
  Label1 = label(this, "Label1", 0);
  eddescripcion = edit(this, "eddescripcion", 64, 0, 330);
  Label2 = label(this, "Label2", 1);
  eddistancia = digitsEdit(this, "eddistancia", 1);
  eddistancia->setText("1");
  Label3 = label(this, "Label3", 2);
  edstatus = digitsEdit(this, "edstatus", 2);
  Label5 = label(this, "Label5", 3);
  edus1 = digitsEdit(this, "edus1", 3);
  Label6 = label(this, "Label6", 4);
  edus2 = digitsEdit(this, "edus2", 4);
  Label7 = label(this, "Label7", 5);
  edus3 = digitsEdit(this, "edus3", 5);
  Label8 = label(this, "Label8", 6);
  edus4 = edit(this, "edus4", 64, 6, 330);
  Label9 = label(this, "Label9", 7);
  edus5 = edit(this, "edus5", 128, 7, 330);
  Label10 = label(this, "Label10", 8);
  edus6 = new QPlainTextEdit(this);
  edus6->setObjectName("edus6");
  edus6->setGeometry(kEditX, kFirstRowY + 8 * kRowHeight, 330, 100);
  edus6->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Otherwise Tab would be typed into the memo and the keyboard could not leave it that way.
  edus6->setTabChangesFocus(true);
  // QPlainTextEdit has no maximum length of its own, so the limit is applied after each change.
  connect(edus6, &QPlainTextEdit::textChanged, this, &Tfrmuserhito::LimitMemo);

  // The picture in a white framed panel beside the number fields.
  auto* panel = new QFrame(this);
  panel->setObjectName("imagePanel");
  panel->setGeometry(250, kFirstRowY + kRowHeight, 96, 89);
  panel->setFrameShape(QFrame::Box);
  panel->setStyleSheet("QFrame#imagePanel { background-color: white; }");
  ImageHito = new QLabel(panel);
  ImageHito->setObjectName("ImageHito");
  // 92 by 85 inside a panel of 96 by 89 leaves 2 pixels on each side, so the picture does not
  // cover the frame.
  ImageHito->setGeometry(2, 2, 92, 85);
  ImageHito->setAlignment(Qt::AlignCenter);
  changeimgbtn = addGlyphButton("changeimgbtn", "BTN_PICTURE", QRect(354, kFirstRowY + kRowHeight, 43, 35));
  changeimgbtn->setToolTip("Assign image to object");

  aceptarBtn = addGlyphButton("aceptarBtn", "BTN_ACCEPT", QRect(360, 397, 43, 35));
  cancelBtn = addGlyphButton("cancelBtn", "BTN_CANCEL", QRect(408, 397, 43, 35));
  connect(changeimgbtn, &QToolButton::clicked, this, &Tfrmuserhito::changeimgbtnClick);
  connect(aceptarBtn, &QToolButton::clicked, this, &Tfrmuserhito::aceptarBtnClick);
  connect(cancelBtn, &QToolButton::clicked, this, &Tfrmuserhito::cancelBtnClick);
  setTabOrder(eddescripcion, eddistancia);
  setTabOrder(eddistancia, edstatus);
  setTabOrder(edstatus, edus1);
  setTabOrder(edus1, edus2);
  setTabOrder(edus2, edus3);
  setTabOrder(edus3, edus4);
  setTabOrder(edus4, edus5);
  setTabOrder(edus5, edus6);
}

void Tfrmuserhito::showEvent(QShowEvent* event) {
  SmallDialog::showEvent(event);
  lbltitle->setText("Place landmark ");
  lbltitle->adjustSize();
  const std::pair<QLabel*, const char*> texts[] = {
      {Label1, "Description "},  {Label2, "Distance "},    {Label3, "Status "},
      {Label5, "User data 1 "},  {Label6, "User data 2 "}, {Label7, "User data 3 "},
      {Label8, "User data 4 "},  {Label9, "User data 5 "}, {Label10, "User data 6 "}};
  for (const auto& [l, text] : texts) {
    l->setText(text);
    l->adjustSize();
  }
  // Until aceptarBtnClick succeeds the result reads as cancelled, even if the same dialog was
  // accepted on an earlier showing.
  LandmarkResult = -1;

  // A picture left by an earlier landmark of this identifier is offered again.
  const std::string own = OwnPictureFile(dataDir_, kLandmarkType, LandmarkId);
  // A missing file and one ReadPicture refuses both give a null image, and so both end in the
  // built-in picture.
  const QImage picture = fileExists(own) ? ReadPicture(own) : QImage();
  if (picture.isNull()) {
    ShowBuiltinPicture();
  } else {
    ShowPicture(picture);
    LandmarkPicture = own;
  }
  eddescripcion->setFocus();
}

QImage Tfrmuserhito::ReadPicture(const std::string& fileName) {
  QImageReader reader(pathToQString(fileName));
  const QSize size = reader.size();
  // A reader that cannot tell the size gives an invalid one and is refused too. 1024 by 1024
  // passes; 1025 by 10 does not.
  if (!size.isValid() || size.width() > kLargestPicture || size.height() > kLargestPicture) return QImage();
  return reader.read();
}

// Only shrinks, never enlarges: 184 by 100 becomes 92 by 50, while a 32 by 32 picture stays as it
// is. The scaling touches the preview alone; LandmarkPicture still names the full-sized source.
void Tfrmuserhito::ShowPicture(const QImage& picture) {
  QPixmap shown = TransparentPixmap(picture);
  if (shown.width() > ImageHito->width() || shown.height() > ImageHito->height())
    shown = shown.scaled(ImageHito->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  ImageHito->setPixmap(shown);
}

void Tfrmuserhito::ShowBuiltinPicture() {
  ShowPicture(BuiltinBitmap("ICOOBJS"));
  LandmarkPicture = kBuiltinLandmarkPicture;
}

// Cuts the memo back to its first kMemoLimit units. Pasting 10 characters at the start of a full
// memo gives 265, so the last 10 are lost and the cursor stays at 10. setPlainText also clears the
// undo history.
void Tfrmuserhito::LimitMemo() {
  const QString text = edus6->toPlainText();
  if (text.size() <= kMemoLimit) return;
  QTextCursor cursor = edus6->textCursor();
  // Taken before setPlainText, which moves the cursor to the start. Typing at the end of a full
  // memo leaves it at 256, beyond the cut text, hence the clamp to 255.
  const int at = std::min(cursor.position(), kMemoLimit);
  // setPlainText would emit textChanged and call this method again from within itself.
  const QSignalBlocker quiet(edus6);
  edus6->setPlainText(text.left(kMemoLimit));
  cursor = edus6->textCursor();
  cursor.setPosition(at);
  edus6->setTextCursor(cursor);
}

void Tfrmuserhito::changeimgbtnClick() {
  const std::optional<QString> chosen =
      modal::chooseFile(this, {modal::FileMode::Open, "Image", "/", "BMP Files (*.BMP *.bmp)"});
  if (!chosen) return;
  const std::string file = pathFromQString(*chosen);
  const QImage picture = ReadPicture(file);
  if (picture.isNull()) {
    // A refused file also discards the picture chosen before it, so preview and LandmarkPicture
    // fall back together.
    ShowBuiltinPicture();
    ShowMessageBox("Invalid image file.", mkWarning);
    return;
  }
  ShowPicture(picture);
  LandmarkPicture = file;
}

void Tfrmuserhito::aceptarBtnClick() {
  LandmarkEntries entries;
  entries.description = fromQString(eddescripcion->text());
  entries.distance = fromQString(eddistancia->text());
  entries.status = fromQString(edstatus->text());
  entries.user1 = fromQString(edus1->text());
  entries.user2 = fromQString(edus2->text());
  entries.user3 = fromQString(edus3->text());
  entries.user4 = fromQString(edus4->text());
  entries.user5 = fromQString(edus5->text());
  // An empty memo still yields one line, an empty one, since split returns at least one part.
  for (const QString& line : edus6->toPlainText().split('\n')) entries.user6Lines.push_back(fromQString(line));
  const std::optional<DataRecord> record = LandmarkRecordFrom(entries);
  if (!record) {
    ShowMessageBox(kMissingDistanceMessage, mkWarning);
    // The dialog stays open with the entries untouched, and LandmarkResult is still -1.
    return;
  }
  LandmarkResult = kLandmarkType;
  eddescripcion->setText(toQString(LandmarkDescription(entries.description)));
  LandmarkRecord = *record;
  accept();
}

void Tfrmuserhito::cancelBtnClick() {
  LandmarkResult = -1;
  reject();
}

}  // namespace orvanta
