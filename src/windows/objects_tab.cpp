#include "windows/objects_tab.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include "platform/message_box.h"
#include "windows/mouse_up_widgets.h"
#include "windows/user_type_dialog.h"
#include "platform/image_loading.h"
#include "platform/builtin_resources.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/form_widgets.h"
#include "platform/modal.h"
#include "platform/qt_text.h"

namespace orvanta {

namespace {

QLabel* image(QWidget* parent, const char* name, QPoint at) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->move(at);
  return l;
}

// The file in the data folder when there is a readable one, else the
// built-in picture; the picture sizes the image.
void showPicture(QLabel* target, const std::string& fileName, const std::string& builtinName) {
  QImage picture;
  if (fileExists(fileName)) picture = LoadImageFile(fileName);
  if (picture.isNull()) picture = BuiltinBitmap(builtinName);
  target->setPixmap(TransparentPixmap(picture));
  target->adjustSize();
}

int selectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

}  // namespace

ObjectsTab::ObjectsTab(QWidget* parent, const FilePaths& paths) : QWidget(parent), paths_(paths) {
  setObjectName("TabObjects");
  Label1 = MakeLabel(this, "Label1", QRect(8, 8, 260, 18));
  ListBoxObjZel = new MouseUpListBox(this);
  ListBoxObjZel->setObjectName("ListBoxObjZel");
  ListBoxObjZel->setGeometry(8, 28, 200, 150);
  ImageObjZel = image(this, "ImageObjZel", QPoint(230, 60));
  lbltypezel = MakeLabel(this, "lbltypezel", QRect(300, 28, 120, 18), Qt::AlignRight);
  changezelobject = MakeFlatButton(this, "changezelobject", QRect(230, 28, 28, 28), "BTN_PICTURE");

  Label8 = MakeLabel(this, "Label8", QRect(8, 186, 260, 18));
  ListBoxObjUser = new MouseUpListBox(this);
  ListBoxObjUser->setObjectName("ListBoxObjUser");
  ListBoxObjUser->setGeometry(8, 206, 200, 140);
  ListBoxusertypes = new QListWidget(this);
  ListBoxusertypes->setObjectName("ListBoxusertypes");
  ListBoxusertypes->hide();
  ImageObjUser = image(this, "ImageObjUser", QPoint(230, 240));
  lbltypeuser = MakeLabel(this, "lbltypeuser", QRect(300, 206, 120, 18), Qt::AlignRight);
  deluserobject = MakeFlatButton(this, "deluserobject", QRect(440, 206, 28, 28), "BTN_DELETE");
  addusertype = MakeFlatButton(this, "addusertype", QRect(472, 206, 28, 28), "BTN_ADD");
  changeuserobject = MakeFlatButton(this, "changeuserobject", QRect(230, 206, 28, 28), "BTN_PICTURE");

  ListBoxObjZel->OnMouseUp = [this] { ListBoxObjZelMouseUp(); };
  ListBoxObjUser->OnMouseUp = [this] { ListBoxObjUserMouseUp(); };
  connect(addusertype, &QToolButton::clicked, this, &ObjectsTab::addusertypeClick);
  connect(deluserobject, &QToolButton::clicked, this, &ObjectsTab::deluserobjectClick);
  connect(changezelobject, &QToolButton::clicked, this, &ObjectsTab::changezelobjectClick);
  connect(changeuserobject, &QToolButton::clicked, this, &ObjectsTab::changeuserobjectClick);
}

void ObjectsTab::SetTexts() {
  Label1->setText("Orvanta predefined objects ");
  Label8->setText("User defined objects ");
  changezelobject->setToolTip("Assign image to object");
  changeuserobject->setToolTip("Assign image to object");
  deluserobject->setToolTip("Delete object");
  addusertype->setToolTip("Add objetc");
}

void ObjectsTab::FillPredefined() {
  ListBoxObjZel->clear();
  for (const PredefinedType& t : PredefinedTypes()) ListBoxObjZel->addItem(t.displayName);
}

void ObjectsTab::Prepare() {
  lbltypezel->clear();
  ImageObjZel->clear();
  changezelobject->hide();
  loadUserObjects();
}

void ObjectsTab::loadUserObjects() {
  ListBoxusertypes->clear();
  ListBoxObjUser->clear();
  lbltypeuser->clear();
  ImageObjUser->clear();
  deluserobject->setEnabled(false);
  changeuserobject->hide();
  for (const UserType& t : ReadUserTypes(paths_.UserObjectsFile)) {
    ListBoxusertypes->addItem(toQString(t.type));
    ListBoxObjUser->addItem(toQString(t.description));
  }
}

std::vector<UserType> ObjectsTab::UserTypes() const {
  std::vector<UserType> types;
  for (int i = 0; i < ListBoxusertypes->count() && i < ListBoxObjUser->count(); ++i)
    types.push_back({fromQString(ListBoxusertypes->item(i)->text()), fromQString(ListBoxObjUser->item(i)->text())});
  return types;
}

void ObjectsTab::ListBoxObjZelMouseUp() {
  lbltypezel->clear();
  changezelobject->hide();
  ImageObjZel->clear();
  const int i = selectedRow(ListBoxObjZel);
  if (i < 0 || i >= static_cast<int>(PredefinedTypes().size())) return;
  const PredefinedType& t = PredefinedTypes()[static_cast<size_t>(i)];
  lbltypezel->setText("TYPE " + QString::number(100 + i));
  showPicture(ImageObjZel, paths_.DataDir + t.bitmapName + ".BMP", t.bitmapName);
  changezelobject->show();
}

void ObjectsTab::showUserType(int i) {
  const std::string type = fromQString(ListBoxusertypes->item(i)->text());
  lbltypeuser->setText(toQString("TYPE " + type));
  showPicture(ImageObjUser, paths_.DataDir + "TYPE_" + type + ".BMP", kDefaultPictureName);
  deluserobject->setEnabled(true);
  changeuserobject->show();
}

void ObjectsTab::ListBoxObjUserMouseUp() {
  lbltypeuser->clear();
  changeuserobject->hide();
  ImageObjUser->clear();
  deluserobject->setEnabled(false);
  const int i = selectedRow(ListBoxObjUser);
  if (i >= 0 && i < ListBoxusertypes->count()) showUserType(i);
}

void ObjectsTab::addusertypeClick() {
  Tfrmuserobj dialog(window());
  modal::exec(dialog);
  if (dialog.UserType <= 0) return;
  const QString number = QString::number(dialog.UserType);
  bool exists = false;
  for (int i = 0; i < ListBoxusertypes->count(); ++i) {
    if (ListBoxusertypes->item(i)->text() != number) continue;
    ShowMessageBox(kUserTypeExistsMessage + number.toStdString(), mkWarning);
    exists = true;
  }
  if (exists) return;
  ListBoxObjUser->addItem(toQString(dialog.UserTypeName));
  ListBoxusertypes->addItem(number);
  const int last = ListBoxObjUser->count() - 1;
  ListBoxObjUser->setCurrentRow(last);
  ListBoxObjUserMouseUp();
}

void ObjectsTab::deluserobjectClick() {
  const int i = selectedRow(ListBoxObjUser);
  if (i < 0 || i >= ListBoxusertypes->count()) return;
  lbltypeuser->clear();
  deluserobject->setEnabled(false);
  const std::string picture = paths_.DataDir + "TYPE_" + fromQString(ListBoxusertypes->item(i)->text()) + ".BMP";
  if (fileExists(picture)) removeFile(picture);
  delete ListBoxObjUser->takeItem(i);
  delete ListBoxusertypes->takeItem(i);
  changeuserobject->hide();
  ImageObjUser->clear();
}

void ObjectsTab::replacePicture(const std::string& target, QLabel* image) {
  const std::optional<QString> chosen =
      modal::chooseFile(this, {modal::FileMode::Open, "Bitmaps", "/", "BMP Files (*.bmp)"});
  if (!chosen) return;
  // Failures here leave the old picture or none; they are not reported.
  const std::string from = pathFromQString(*chosen);
  if (from != target) {
    if (fileExists(target)) removeFile(target);
    copyFile(from, target);
  }
  QImage picture = LoadImageFile(target);
  image->setPixmap(TransparentPixmap(picture));
  image->adjustSize();
}

void ObjectsTab::changezelobjectClick() {
  const int i = selectedRow(ListBoxObjZel);
  if (i < 0 || i >= static_cast<int>(PredefinedTypes().size())) return;
  replacePicture(paths_.DataDir + PredefinedTypes()[static_cast<size_t>(i)].bitmapName + ".BMP", ImageObjZel);
}

void ObjectsTab::changeuserobjectClick() {
  const int i = selectedRow(ListBoxObjUser);
  if (i < 0 || i >= ListBoxusertypes->count()) return;
  replacePicture(paths_.DataDir + "TYPE_" + fromQString(ListBoxusertypes->item(i)->text()) + ".BMP", ImageObjUser);
}

}  // namespace orvanta
