/*
 * Lets an operator edit a numbered list of message texts and attach a bitmap to each. The list
 * widget is the working copy: showing the dialog fills it from the file, typing changes the
 * selected row, and accepting writes the rows back. LabelComandoTag ties the parts together. A
 * mouse release in the list sets it to the row's number, and the text and picture handlers act on
 * files or rows only while it is positive.
 */
#include "windows/user_commands_editor.h"

#include <QEvent>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/message_box.h"
#include "base/data_folder.h"
#include "base/files.h"
#include "platform/modal.h"
#include "platform/qt_text.h"
#include "base/text.h"
#include "tracking/user_commands.h"
#include "windows/command_picture.h"
#include "base/cp1252.h"

namespace orvanta {

namespace {
// Gives the label neither text nor size. Whoever sets its text has to call adjustSize afterwards,
// as showEvent and ListBoxMsgsMouseUp do.
QLabel* label(QWidget* parent, const char* name, int x, int y) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->move(x, y);
  return l;
}
}  // namespace

Tfrmusercmd::Tfrmusercmd(QWidget* owner, const FilePaths& paths) : SmallDialog(owner, 460, 277, "frmusercmd"), paths_(paths) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  lbltitle = addTitleStrip("lbltitle");
  Label1 = label(this, "Label1", 10, 42);
  ListBoxMsgs = new QListWidget(this);
  ListBoxMsgs->setObjectName("ListBoxMsgs");
  ListBoxMsgs->setFrameShape(QFrame::NoFrame);
  ListBoxMsgs->setGeometry(10, 60, 250, 150);
  // A Qt scroll area gets its mouse events through its viewport, so a filter on the list itself
  // would miss the release.
  ListBoxMsgs->viewport()->installEventFilter(this);

  Label2 = label(this, "Label2", 280, 42);
  ImageBoton = new QLabel(this);
  ImageBoton->setObjectName("ImageBoton");
  ImageBoton->setGeometry(280, 60, 92, 85);
  ImageBoton->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  changeimgbtn = addGlyphButton("changeimgbtn", "BTN_PICTURE", QRect(380, 60, 32, 30));
  delimgbtn = addGlyphButton("delimgbtn", "BTN_DELETE", QRect(380, 94, 32, 30));
  LabelComando = label(this, "LabelComando", 280, 152);

  Label3 = label(this, "Label3", 10, 218);
  edcommand = new QLineEdit(this);
  edcommand->setObjectName("edcommand");
  edcommand->setFrame(false);
  edcommand->setMaxLength(254);
  edcommand->setGeometry(10, 236, 250, 20);
  aceptarBtn = addGlyphButton("aceptarBtn", "BTN_ACCEPT", QRect(408, 234, 43, 35));

  connect(edcommand, &QLineEdit::textChanged, this, &Tfrmusercmd::edcommandChange);
  connect(changeimgbtn, &QToolButton::clicked, this, &Tfrmusercmd::changeimgbtnClick);
  connect(delimgbtn, &QToolButton::clicked, this, &Tfrmusercmd::delimgbtnClick);
  connect(aceptarBtn, &QToolButton::clicked, this, &Tfrmusercmd::aceptarBtnClick);
}

// A command is known by its position, so order matters: the first text becomes command 1.
void Tfrmusercmd::SetCommands(const std::vector<std::string>& texts) {
  ListBoxMsgs->clear();
  for (const std::string& text : texts) ListBoxMsgs->addItem(toQString(text));
}

std::vector<std::string> Tfrmusercmd::Commands() const {
  std::vector<std::string> texts;
  for (int i = 0; i < ListBoxMsgs->count(); ++i) texts.push_back(fromQString(ListBoxMsgs->item(i)->text()));
  return texts;
}

void Tfrmusercmd::showEvent(QShowEvent* event) {
  SmallDialog::showEvent(event);
  lbltitle->setText("Predefined messages ");
  Label1->setText("User messages ");
  Label2->setText("Icon (.BMP) ");
  Label3->setText("Edit message ");
  for (QLabel* l : {lbltitle, Label1, Label2, Label3}) l->adjustSize();
  // Clears the selection before the file is loaded, so that typing before the first click changes
  // no row.
  SelectNone();
  changeimgbtn->setEnabled(false);
  cargaComandos();
}

// Only watches the release and passes it on, so the list still handles it. The selection changes
// on the press, so the new row is already selected here.
bool Tfrmusercmd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBoxMsgs->viewport() && event->type() == QEvent::MouseButtonRelease) ListBoxMsgsMouseUp();
  return SmallDialog::eventFilter(watched, event);
}

void Tfrmusercmd::cargaComandos() {
  const std::string& path = paths_.UserCommandsFile;
  if (fileExists(path)) SetCommands(ReadUserCommandLines(path));
}

void Tfrmusercmd::SelectNone() {
  LabelComando->clear();
  // Fails the "> 0" tests in the other handlers, which turns typing and both picture buttons away
  // from rows and files.
  LabelComandoTag = -1;
}

void Tfrmusercmd::ListBoxMsgsMouseUp() {
  SelectNone();
  ImageBoton->clear();
  const QList<QListWidgetItem*> selected = ListBoxMsgs->selectedItems();
  if (selected.isEmpty()) return;
  // Rows count from 0 and commands from 1: row 0 is command 1, and edcommandChange subtracts the 1
  // again.
  const int number = ListBoxMsgs->row(selected.front()) + 1;
  LabelComando->setText(toQString(CommandName(number)));
  LabelComando->adjustSize();
  LabelComandoTag = number;
  changeimgbtn->setEnabled(true);
  {
    // Showing a line must not change it: the edit keeps 254 characters, a
    // line of the file may be longer.
    const QSignalBlocker quiet(edcommand);
    // LabelComandoTag already points at this row, so an unblocked textChanged would write the
    // shortened text back: a line of 300 characters would end with 254.
    edcommand->setText(selected.front()->text());
  }
  const QImage picture = LoadCommandPicture(CommandPictureFile(paths_.DataDir, number));
  if (!picture.isNull()) ImageBoton->setPixmap(QPixmap::fromImage(picture));
}

void Tfrmusercmd::edcommandChange() {
  if (LabelComandoTag > 0 && LabelComandoTag <= ListBoxMsgs->count())
    ListBoxMsgs->item(LabelComandoTag - 1)->setText(edcommand->text());
}

// Needs a selected command, because the name comes from LabelComando and would be just ".BMP"
// without one. No separator is added, so DataDir has to end with its own.
std::string Tfrmusercmd::SelectedPictureFile() const {
  return paths_.DataDir + fromQString(LabelComando->text()) + ".BMP";
}

void Tfrmusercmd::changeimgbtnClick() {
  if (LabelComandoTag <= 0) return;  // no command, no picture name
  const std::optional<QString> chosen =
      modal::chooseFile(this, {modal::FileMode::Open, "Image", "/", "BMP Files (*.BMP *.bmp)"});
  if (!chosen) return;
  const std::string from = pathFromQString(*chosen);
  const std::string target = SelectedPictureFile();
  // When the chosen file is the command's own picture, removing the target would destroy the
  // source before the copy.
  const bool same = SameText(from, target);
  if (!same) {
    // Failures here show as the picture failing to load below.
    if (fileExists(target)) removeFile(target);
    copyFile(from, target);
  }
  const QImage picture = LoadCommandPicture(same ? from : target);
  if (picture.isNull()) {
    ImageBoton->clear();
    ShowMessageBox("Invalid image file.", mkWarning);
    return;
  }
  ImageBoton->setPixmap(QPixmap::fromImage(picture));
}

void Tfrmusercmd::delimgbtnClick() {
  ImageBoton->clear();
  // With no command selected there is no picture to delete.
  if (LabelComandoTag > 0 && fileExists(SelectedPictureFile())) removeFile(SelectedPictureFile());
}

// Reads the rows and not edcommand: each change of the edit has already reached its row, so no
// typing is pending here.
void Tfrmusercmd::aceptarBtnClick() {
  // The operator's texts are lost if the editor closes on a failed save: it
  // stays open, so that the texts can be copied or the cause mended.
  if (!SaveUserCommands(paths_.UserCommandsFile, Commands())) {
    // Taken before the message is put together, since later calls may overwrite errno.
    const std::string reason = std::strerror(errno);
    ShowMessageBox("The user commands can\xB4t be saved:\r" + cp1252::shownName(paths_.UserCommandsFile) + "\r" + reason,
                   mkError);
    return;
  }
  accept();
}

}  // namespace orvanta
