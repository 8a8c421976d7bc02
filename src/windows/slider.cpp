#include "windows/slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <stdexcept>
#include <string>

#include "platform/builtin_resources.h"

namespace orvanta {

namespace {

constexpr const char* kBuiltinNames[4] = {"W95_HTB", "W95_HRL", "W95_VTB", "W95_VRL"};
constexpr int kRepeatMs = 400;

QRect toQRect(const slider::Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

}  // namespace

TZELCustomSlider::TZELCustomSlider(QWidget* parent) : QWidget(parent) {
  setObjectName("ZELSlider");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  resize(150, 40);
  for (int i = 0; i < 4; ++i) images_[static_cast<size_t>(i)] = BuiltinBitmap(kBuiltinNames[i]);
  repeatTimer_ = new QTimer(this);
  repeatTimer_->setInterval(kRepeatMs);
  connect(repeatTimer_, &QTimer::timeout, this, &TZELCustomSlider::RepeatStep);
  range_.smooth = (options_ & soSmooth) != 0;
  creating_ = false;
  AdjustElements();
}

TZELCustomSlider::~TZELCustomSlider() {
  OnChange = OnChanged = OnDrawPoints = nullptr;
  OnMouseDown = OnMouseUp = nullptr;
}

// ------------------------------------------------------------- properties

void TZELCustomSlider::SetImage(int index, const QImage& image) {
  if (index < 0 || index > 3) return;
  if (image.isNull()) {
    images_[static_cast<size_t>(index)] = BuiltinBitmap(kBuiltinNames[index]);
    userImages_ &= ~(1 << index);
    options_ &= ~(index % 2 == 0 ? soThumbOpaque : soRulerOpaque);
  } else {
    images_[static_cast<size_t>(index)] = image;
    userImages_ |= 1 << index;
  }
  if (!creating_) AdjustElements();
}

void TZELCustomSlider::SetNumThumbStates(int states) {
  if (states != 1 && states != 2) return;
  numThumbStates_ = states;
  AdjustElements();
}

void TZELCustomSlider::SetOrientation(slider::Orientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  resize(height(), width());  // a 150 by 40 slider turns into 40 by 150
  AdjustElements();
}

void TZELCustomSlider::SetOptions(int options) {
  options_ = options;
  range_.smooth = (options_ & soSmooth) != 0;
  refreshPixmaps();
  update();
}

void TZELCustomSlider::SetBevelStyle(BevelStyle style) {
  bevel_ = style;
  AdjustElements();
  repaint();
}

bool TZELCustomSlider::SetEdgeSize(int size) {
  const QImage& ruler = images_[horizontal() ? ImageHRuler : ImageVRuler];
  const int length = horizontal() ? ruler.width() : ruler.height();
  if (size < 0 || 2 * size >= length) return false;
  edgeSize_ = size;
  AdjustElements();
  return true;
}

void TZELCustomSlider::SetRange(int min, int max) {
  if (!slider::SetBounds(range_, min, max)) return;
  if (options_ & soShowPoints) update();
  SetValue(value_);
  RangeChanged();
}

void TZELCustomSlider::SetIncrement(int increment) {
  if (!slider::IncrementAllowed(range_, increment))
    throw std::invalid_argument("Value must be between 1 and " + std::to_string(range_.max - range_.min));
  range_.increment = increment;
  update();
}

void TZELCustomSlider::SetValue(int value) {
  const int clamped = slider::ClampValue(range_, value);
  const bool changed = clamped != value_;
  value_ = clamped;
  SetThumbOffset(slider::ValueToOffset(track(), range_, value_));
  if (changed) Change();
}

void TZELCustomSlider::Step(int kind) {
  const int target = slider::StepTarget(range_, value_, kind);
  if (target != value_) SetValue(target);
}

void TZELCustomSlider::Change() {
  if (OnChange) OnChange(this);
}

void TZELCustomSlider::Changed() {
  if (OnChanged) OnChanged(this);
}

// --------------------------------------------------------------- geometry

slider::Rect TZELCustomSlider::GetSliderRect() const {
  slider::Rect r{0, 0, width(), height()};
  if (bevel_ != bvNone) r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  return r;
}

int TZELCustomSlider::thumbWidth() const { return thumbImage().width() / numThumbStates_; }

slider::Track TZELCustomSlider::track() const {
  slider::Track t;
  t.slider = GetSliderRect();
  t.orientation = orientation_;
  t.rulerLength = horizontal() ? rulerBitmap_.width() - thumbWidth() : rulerBitmap_.height() - thumbHeight();
  t.thumbHeight = thumbHeight();
  t.clientHeight = height();
  return t;
}

void TZELCustomSlider::BuildRuler() {
  const QImage& picture = images_[horizontal() ? ImageHRuler : ImageVRuler];
  const slider::Rect r = GetSliderRect();
  const int target = slider::RulerTargetLength(horizontal() ? r.width() : r.height(), orientation_);
  if (target <= 0 || picture.isNull()) {
    rulerBitmap_ = QImage();
    rulerPixmap_ = QPixmap();
    return;
  }
  const int pictureLength = horizontal() ? picture.width() : picture.height();
  rulerBitmap_ = horizontal() ? QImage(target, picture.height(), QImage::Format_RGB32)
                              : QImage(picture.width(), target, QImage::Format_RGB32);
  rulerBitmap_.fill(picture.pixelColor(0, picture.height() - 1));
  QPainter p(&rulerBitmap_);
  for (const slider::Strip& s : slider::RulerStrips(target, pictureLength, edgeSize_)) {
    if (horizontal())
      p.drawImage(QPoint(s.target, 0), picture, QRect(s.source, 0, s.length, picture.height()));
    else
      p.drawImage(QPoint(0, s.target), picture, QRect(0, s.source, picture.width(), s.length));
  }
}

void TZELCustomSlider::AdjustElements() {
  if (creating_) return;
  BuildRuler();
  layout_ = slider::AdjustElements(GetSliderRect(), orientation_, thumbWidth(), thumbHeight(), rulerBitmap_.width(),
                                   rulerBitmap_.height());
  thumbRect_ = layout_.thumb;
  refreshPixmaps();
  SetValue(value_);
  update();
}

void TZELCustomSlider::refreshPixmaps() {
  // The key colour (bottom-left pixel) becomes transparent through a mask.
  rulerPixmap_ = rulerBitmap_.isNull() ? QPixmap()
                 : (options_ & soRulerOpaque) ? QPixmap::fromImage(rulerBitmap_)
                                               : TransparentPixmap(rulerBitmap_);
  thumbPixmap_ = thumbImage().isNull() ? QPixmap()
                 : (options_ & soThumbOpaque) ? QPixmap::fromImage(thumbImage())
                                               : TransparentPixmap(thumbImage());
}

void TZELCustomSlider::SetThumbOffset(int offset) {
  const slider::Track t = track();
  const int o = t.origin();
  const int last = o + std::max(t.rulerLength, 0);
  offset = std::clamp(offset, o, last);
  const int value = slider::OffsetToValue(t, range_, offset);
  offset = std::min(slider::ValueToOffset(t, range_, value), last);
  update(toQRect(thumbRect_));
  const int w = thumbRect_.width(), h = thumbRect_.height();
  if (horizontal())
    thumbRect_ = {offset, thumbRect_.top, offset + w, thumbRect_.top + h};
  else
    thumbRect_ = {thumbRect_.left, offset, thumbRect_.left + w, offset + h};
  update(toQRect(thumbRect_));
  if (tracking_ && value != value_) {
    value_ = value;
    Change();
  }
}

// ---------------------------------------------------------------- painting

void TZELCustomSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect client = rect();
  p.fillRect(client, palette().color(backgroundRole()));
  if (bevel_ != bvNone) {
    const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
    const QColor topLeft = bevel_ == bvLowered ? shadow : light, bottomRight = bevel_ == bvLowered ? light : shadow;
    p.setPen(topLeft);
    p.drawLine(0, 0, client.width() - 1, 0);
    p.drawLine(0, 0, 0, client.height() - 1);
    p.setPen(bottomRight);
    p.drawLine(client.width() - 1, 0, client.width() - 1, client.height() - 1);
    p.drawLine(0, client.height() - 1, client.width() - 1, client.height() - 1);
  }
  if (!rulerPixmap_.isNull()) p.drawPixmap(layout_.rulerPos.x, layout_.rulerPos.y, rulerPixmap_);
  if ((options_ & soShowFocus) && hasFocus()) {
    const slider::Rect r = GetSliderRect();
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(r.left + 2, r.top + 2, r.width() - 5, r.height() - 5));
  }
  if (options_ & soShowPoints) {
    if (OnDrawPoints)
      OnDrawPoints(this);
    else
      DrawPoints(p);
  }
  if (!thumbPixmap_.isNull()) {
    const int tw = thumbWidth();
    const bool pressed = numThumbStates_ == 2 && (thumbDown_ || !isEnabled());
    p.drawPixmap(QPoint(thumbRect_.left, thumbRect_.top), thumbPixmap_,
                 QRect(pressed ? tw : 0, 0, tw, thumbHeight()));
  }
}

void TZELCustomSlider::DrawPoints(QPainter& painter) {
  painter.setPen(palette().color(QPalette::WindowText));
  const slider::Rect& area = layout_.points;
  for (const slider::Tick& tick : slider::Ticks(track(), range_, thumbWidth(), thumbHeight())) {
    if (horizontal())
      painter.drawLine(tick.at, area.top, tick.at, area.top + tick.length - 1);
    else
      painter.drawLine(area.left, tick.at, area.left + tick.length - 1, tick.at);
  }
}

// ------------------------------------------------------------------- mouse

slider::Rect TZELCustomSlider::rulerHitRect() const {
  const slider::Point at = layout_.rulerPos;
  slider::Rect r{at.x, at.y, at.x + rulerBitmap_.width(), at.y + rulerBitmap_.height()};
  if (horizontal()) {
    r.top -= 3;
    r.bottom += 3;
  } else {
    r.left -= 3;
    r.right += 3;
  }
  return r;
}

void TZELCustomSlider::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, e->button(), at.x(), at.y());
  if (e->button() != Qt::LeftButton) return;
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  if (thumbRect_.containsClosed(at.x(), at.y())) {
    ThumbMouseDown(at.x(), at.y());
  } else if (rulerHitRect().containsClosed(at.x(), at.y())) {
    grabMouse();
    rulerPressed_ = true;
    mousePos_ = at;
    repeatDirection_ = slider::HitDirection(thumbRect_, orientation_, at.x(), at.y());
    RepeatStep();
  }
}

void TZELCustomSlider::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double click goes no further than the event.
  const QPoint at = e->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, e->button(), at.x(), at.y());
}

void TZELCustomSlider::RepeatStep() {
  if (!rulerPressed_) {
    repeatTimer_->stop();
    return;
  }
  // The thumb has reached the mouse: nothing more.
  if (slider::HitDirection(thumbRect_, orientation_, mousePos_.x(), mousePos_.y()) != repeatDirection_) return;
  Step(repeatDirection_);
  if (!repeatTimer_->isActive()) repeatTimer_->start();
}

void TZELCustomSlider::ThumbMouseDown(int x, int y) {
  tracking_ = true;
  thumbDown_ = true;
  hitOffset_ = horizontal() ? x - thumbRect_.left : y - thumbRect_.top;
  repaint(toQRect(thumbRect_));
}

void TZELCustomSlider::ThumbMouseMove(int x, int y) { SetThumbOffset((horizontal() ? x : y) - hitOffset_); }

void TZELCustomSlider::ThumbMouseUp() {
  tracking_ = false;
  thumbDown_ = false;
  repaint(toQRect(thumbRect_));
  Changed();
}

void TZELCustomSlider::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if ((e->buttons() & Qt::LeftButton) && tracking_)
    ThumbMouseMove(at.x(), at.y());
  else if (rulerPressed_)
    mousePos_ = at;
  setCursor(thumbRect_.containsClosed(at.x(), at.y()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TZELCustomSlider::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (rulerPressed_) {
    repeatTimer_->stop();
    rulerPressed_ = false;
    releaseMouse();
    Changed();
  }
  if (tracking_ && e->button() == Qt::LeftButton) ThumbMouseUp();
  if (OnMouseUp) OnMouseUp(this, e->button(), at.x(), at.y());
}

// ---------------------------------------------------------- keys and focus

void TZELCustomSlider::keyPressEvent(QKeyEvent* e) {
  int kind = 0;
  if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
    switch (e->key()) {
      case Qt::Key_Home: kind = slider::kToMin; break;
      case Qt::Key_End: kind = slider::kToMax; break;
      case Qt::Key_Right: kind = horizontal() ? slider::kUp : 0; break;
      case Qt::Key_Left: kind = horizontal() ? slider::kDown : 0; break;
      case Qt::Key_Up: kind = horizontal() ? 0 : slider::kUp; break;
      case Qt::Key_Down: kind = horizontal() ? 0 : slider::kDown; break;
      default: break;
    }
  }
  if (kind == 0) {
    QWidget::keyPressEvent(e);
    return;
  }
  Step(kind);
  Changed();
  e->accept();
}

void TZELCustomSlider::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (options_ & soShowFocus) update();
}

void TZELCustomSlider::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  if (options_ & soShowFocus) update();
}

void TZELCustomSlider::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  AdjustElements();
}

void TZELCustomSlider::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) update(toQRect(thumbRect_));
}

}  // namespace orvanta
