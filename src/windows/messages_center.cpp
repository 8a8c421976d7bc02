#include "windows/messages_center.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>

#include "settings/view_options.h"
#include "platform/builtin_resources.h"
#include "platform/draggable_window.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "windows/line_memo.h"

namespace orvanta {

TfrmMsgsBox::TfrmMsgsBox(QWidget* owner, std::string viewOptionsFile)
    : QDialog(owner), viewOptionsFile_(std::move(viewOptionsFile)) {
  clock_ = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  setObjectName("frmMsgsBox");
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(592, 101);
  new DragToMove(this);

  border_ = new QFrame(this);  // the thin border
  border_->setGeometry(rect());
  border_->setFrameShape(QFrame::Box);
  border_->setAttribute(Qt::WA_TransparentForMouseEvents);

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

  MemoMsg = new LineMemo(kMaxLines, this);
  MemoMsg->setObjectName("MemoMsg");
  MemoMsg->setFrameShape(QFrame::NoFrame);
  MemoMsg->setGeometry(5, 33, 583, 69 - 3);
  MemoMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette pal = MemoMsg->palette();
  pal.setColor(QPalette::Base, toQColor(15398143));
  MemoMsg->setPalette(pal);

  channelStrip = new ChannelStrip(this);
  channelStrip->setAttribute(Qt::WA_TransparentForMouseEvents);  // dragging still moves the window
  channelStrip->hide();
  stripTimer_ = new QTimer(this);
  stripTimer_->setInterval(1000);
  connect(stripTimer_, &QTimer::timeout, this, &TfrmMsgsBox::RefreshChannelStrip);
  border_->raise();
}

TfrmMsgsBox::~TfrmMsgsBox() {
  if (isVisible()) RememberPlace();
}

void TfrmMsgsBox::AddMessage(const std::string& text, bool noRepeat) {
  if (noRepeat && MemoMsg->LineCount() > 0 && last_ == text) return;
  QString line = toQString(text);
  if (view_.timeStamps) line.prepend(QTime::currentTime().toString("hh:mm:ss "));
  MemoMsg->AddLine(line);
  last_ = text;
}

int TfrmMsgsBox::lineCount() const { return MemoMsg->LineCount(); }

QString TfrmMsgsBox::Text() const { return MemoMsg->Text(); }

void TfrmMsgsBox::ShowWindow() {
  if (!isVisible()) show();
}

void TfrmMsgsBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Place();
  magiced->setFocus();
}

void TfrmMsgsBox::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  RememberPlace();
}

void TfrmMsgsBox::Place() {
  QWidget* owner = parentWidget();
  // Kept on the screen the owner (or the window) is on.
  auto onScreen = [&](QPoint at) {
    const QScreen* s = owner ? owner->screen() : screen();
    if (!s) return at;
    const QRect room = s->availableGeometry();
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    return at;
  };
  const ViewOptions& view = view_;
  if (view.centerPlace == ViewOptions::CenterPlace::BelowMap && owner) {
    // Every time it opens: under the control, map and toolbar left free.
    const QPoint bottomCentre = owner->mapToGlobal(QPoint(owner->width() / 2, owner->height()));
    move(onScreen(QPoint(bottomCentre.x() - width() / 2, bottomCentre.y())));
  } else if (view.centerPlace == ViewOptions::CenterPlace::WhereLeft && view.centerX >= 0 && view.centerY >= 0) {
    move(onScreen(QPoint(view.centerX, view.centerY)));
  } else if (!placed_ && owner) {
    // Centred on the owner the first time it is shown.
    QPoint centre = owner->mapToGlobal(owner->rect().center());
    move(centre - rect().center());
  }
  placed_ = true;
}

void TfrmMsgsBox::RememberPlace() {
  ViewOptions& view = view_;
  if (view.centerPlace != ViewOptions::CenterPlace::WhereLeft || !placed_) return;
  const QPoint at(std::max(0, x()), std::max(0, y()));
  if (at == QPoint(view.centerX, view.centerY)) return;
  view.centerX = at.x();
  view.centerY = at.y();
  if (!viewOptionsFile_.empty()) WriteViewOptions(viewOptionsFile_, view);
}

void TfrmMsgsBox::SetChannelSource(ChannelSource source) {
  channelSource_ = std::move(source);
  ApplyViewOptions(view_);
}

void TfrmMsgsBox::ApplyViewOptions(const ViewOptions& options) {
  view_ = options;
  const bool strip = view_.channelStrip && channelSource_;
  if (strip == stripTimer_->isActive()) return;
  if (strip) {
    RefreshChannelStrip();
    stripTimer_->start();
  } else {
    stripTimer_->stop();
    rates_ = {};
  }
  channelStrip->setVisible(strip);
  LayOut();
}

void TfrmMsgsBox::RefreshChannelStrip() {
  if (!channelSource_) return;
  const int rows = channelStrip->rowCount();
  channelStrip->SetEntries(rates_.Sample(channelSource_(), clock_()));
  if (channelStrip->rowCount() != rows) LayOut();
}

void TfrmMsgsBox::LayOut() {
  const int strip = channelStrip->isVisibleTo(this) ? channelStrip->RowsHeight() : 0;
  setFixedSize(592, 101 + strip);
  border_->setGeometry(rect());
  channelStrip->setGeometry(1, 33, 590, strip);
  magiced->move(10, 40 + strip);
  MemoMsg->move(5, 33 + strip);
}

void TfrmMsgsBox::cleanBtnClick() {
  MemoMsg->Clear();
  last_.clear();
}

void TfrmMsgsBox::closeBtnClick() { hide(); }

}  // namespace orvanta
