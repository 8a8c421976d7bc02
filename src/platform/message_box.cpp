/*
 * Lays out a fixed-size modal box whose icon and buttons depend on the message kind, and turns the
 * pressed button into a result code. ShowMessageBox builds the box on the stack without an owner
 * and runs it through modal::exec, so an installed responder can answer in the operator's place.
 * The button slots end the box with done(), and that code travels back to the caller.
 * ConfirmReplace asks its question by the same path.
 */
#include "platform/message_box.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "base/cp1252.h"
#include "base/files.h"
#include "platform/message_text.h"
#include "platform/builtin_resources.h"
#include "platform/modal.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"

namespace orvanta {

TfrmZELMSGS* TfrmZELMSGS::Current = nullptr;

namespace {

QFrame* shape(QWidget* parent, const char* name, QRect geometry, QColor colour) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setGeometry(geometry);
  f->setAutoFillBackground(true);
  QPalette pal = f->palette();
  pal.setColor(QPalette::Window, colour);
  f->setPalette(pal);
  return f;
}

QToolButton* bigButton(QWidget* parent, const char* name, const char* glyph) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
  b->setIconSize(QSize(20, 20));
  b->resize(90, 45);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

TfrmZELMSGS::TfrmZELMSGS(QWidget* owner, int kind, const std::string& text) : QDialog(owner) {
  setObjectName("frmZELMSGS");
  setWindowTitle("Orvanta");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(403, 239);
  setModal(true);

  shape(this, "Shape2", QRect(48, 7, 350, 171), QColor(128, 128, 128));
  // Created after Shape2, so it lies on top and leaves a one-pixel grey rim: 49 to 396 across,
  // inside 48 to 397.
  shape(this, "Shape1", QRect(49, 8, 348, 169), toQColor(13828095));

  icon = new QLabel(this);
  icon->setObjectName("icon");
  icon->move(6, 7);
  // Kinds 0 to 3 pick the pictures I0 to I3; a kind outside that range falls back to I0.
  QImage picture = BuiltinBitmap(kind >= mkWarning && kind <= mkQuestion ? "I" + std::to_string(kind) : "I0");
  if (!picture.isNull()) {
    icon->setPixmap(QPixmap::fromImage(picture));
    icon->adjustSize();
  }

  lblMsg = new QLabel(this);
  lblMsg->setObjectName("lblMsg");
  QFont font("MS Sans Serif");
  font.setPixelSize(13);
  lblMsg->setFont(font);
  lblMsg->setAttribute(Qt::WA_TranslucentBackground);
  lblMsg->move(59, 15);
  QString wrapped = toQString(WrapMessageText(text));
  // WrapMessageText joins its lines with CR, while the label is given LF as its line break.
  wrapped.replace('\r', '\n');
  lblMsg->setText(wrapped);
  lblMsg->adjustSize();

  okBtn = bigButton(this, "okBtn", "BTN_ACCEPT");
  cancelarBtn = bigButton(this, "cancelarBtn", "BTN_CANCEL");
  okBtn->move(215, 188);
  cancelarBtn->move(307, 188);
  connect(okBtn, &QToolButton::clicked, this, &TfrmZELMSGS::OkBtnClick);
  connect(cancelarBtn, &QToolButton::clicked, this, &TfrmZELMSGS::cancelarBtnClick);

  if (kind >= mkWarning && kind <= mkError) {
    okBtn->setText("Accept");
    // The only button takes the right-hand place, over the hidden cancel button.
    okBtn->move(307, 188);
    cancelarBtn->hide();
  } else if (kind == mkQuestion) {
    okBtn->setText("Yes");
    cancelarBtn->setText("No");
  } else {
    okBtn->setText("Accept");
    cancelarBtn->setText("Cancel");
  }
  Current = this;
}

TfrmZELMSGS::~TfrmZELMSGS() {
  // A box created later may have taken over Current; its pointer must survive the end of this one.
  if (Current == this) Current = nullptr;
}

void TfrmZELMSGS::OkBtnClick() { done(kResultYes); }
void TfrmZELMSGS::cancelarBtnClick() { done(kResultNo); }

int ShowMessageBox(const std::string& text, int kind) {
  TfrmZELMSGS box(nullptr, kind, text);
  return modal::exec(box);
}

bool ConfirmReplace(const std::string& fileName) {
  if (!fileExists(fileName)) return true;
  return ShowMessageBox(cp1252::shownName(extractFileName(fileName)) + " already exists.\rDo you want to replace it?",
                        mkQuestion) == kResultYes;
}

}  // namespace orvanta
