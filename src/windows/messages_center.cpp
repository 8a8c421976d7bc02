#include "windows/messages_center.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "platform/builtin_resources.h"
#include "platform/draggable_window.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"

namespace orvanta {

TfrmMsgsBox::TfrmMsgsBox(QWidget* owner) : QDialog(owner) {
  setObjectName("frmMsgsBox");
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(592, 101);
  new DragToMove(this);

  auto* frame = new QFrame(this);  // the thin border
  frame->setGeometry(rect());
  frame->setFrameShape(QFrame::Box);
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);

  auto* strip = new QFrame(this);
  strip->setObjectName("shapeEvaluacion");
  strip->setGeometry(0, 0, 592, 33);
  strip->setAttribute(Qt::WA_TransparentForMouseEvents);
  strip->setStyleSheet("background-color: #2d5b9a;");
  LabelTitulo = new QLabel("Messages center", this);
  LabelTitulo->setObjectName("LabelTitulo");
  LabelTitulo->setStyleSheet("color: white; font-weight: bold;");
  LabelTitulo->move(8, 8);
  LabelTitulo->setAttribute(Qt::WA_TransparentForMouseEvents);

  auto button = [this](const char* name, const char* glyph, const char* hint, int left) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setGeometry(left, 6, 23, 21);
    b->setIcon(TransparentPixmap(BuiltinBitmap(glyph)));
    b->setToolTip(hint);
    b->setStyleSheet("background-color: #e8eef8;");
    return b;
  };
  cleanBtn = button("cleanBtn", "BTN_CLEAN", "Clean content", 592 - 54);
  closeBtn = button("closeBtn", "BTN_CLOSE", "Close", 592 - 28);
  connect(cleanBtn, &QToolButton::clicked, this, &TfrmMsgsBox::cleanBtnClick);
  connect(closeBtn, &QToolButton::clicked, this, &TfrmMsgsBox::closeBtnClick);

  magiced = new QLineEdit(this);
  magiced->setObjectName("magiced");
  magiced->setGeometry(10, 40, 10, 10);

  MemoMsg = new QPlainTextEdit(this);
  MemoMsg->setObjectName("MemoMsg");
  MemoMsg->setReadOnly(true);
  MemoMsg->setFrameShape(QFrame::NoFrame);
  MemoMsg->setGeometry(5, 33, 583, 69 - 3);
  MemoMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoMsg->setMaximumBlockCount(kMaxLines);
  QPalette pal = MemoMsg->palette();
  pal.setColor(QPalette::Base, toQColor(15398143));
  MemoMsg->setPalette(pal);

  flushTimer_ = new QTimer(this);
  flushTimer_->setSingleShot(true);
  flushTimer_->setInterval(16);
  connect(flushTimer_, &QTimer::timeout, this, &TfrmMsgsBox::FlushPending);
}

void TfrmMsgsBox::AddMessage(const std::string& text, bool noRepeat) {
  if (noRepeat && lines_ > 0 && last_ == text) return;
  pending_.push_back(toQString(text));
  if (pending_.size() > static_cast<size_t>(kMaxLines)) pending_.pop_front();
  last_ = text;
  lines_ = std::min(lines_ + 1, kMaxLines);
  if (!flushTimer_->isActive()) flushTimer_->start();
}

void TfrmMsgsBox::FlushPending() {
  if (pending_.empty()) return;
  QString text;
  for (const QString& line : pending_) {
    if (!text.isEmpty()) text += '\n';
    text += line;
  }
  pending_.clear();
  MemoMsg->appendPlainText(text);
}

QString TfrmMsgsBox::Text() {
  FlushPending();
  return MemoMsg->toPlainText();
}

void TfrmMsgsBox::ShowWindow() {
  if (!isVisible()) show();
}

void TfrmMsgsBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!placed_) {
    // Centred on the owner the first time it is shown.
    placed_ = true;
    if (QWidget* owner = parentWidget()) {
      QPoint centre = owner->mapToGlobal(owner->rect().center());
      move(centre - rect().center());
    }
  }
  magiced->setFocus();
}

void TfrmMsgsBox::cleanBtnClick() {
  pending_.clear();
  MemoMsg->clear();
  lines_ = 0;
  last_.clear();
}

void TfrmMsgsBox::closeBtnClick() { hide(); }

}  // namespace orvanta
