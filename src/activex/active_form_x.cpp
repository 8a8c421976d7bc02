#include "activex/active_form_x.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <cstdlib>
#include <stdexcept>

#include "base/cp1252.h"
#include "control/zelmap.h"
#include "platform/builtin_resources.h"
#include "platform/qt_colour.h"

namespace orvanta {

using namespace activeOrvanta_TLB;

namespace {

// An OLE colour: 0x00BBGGRR, or 0x800000nn for the system colour nn, which
// the widget palette stands in for.
QColor ResolveColor(com::OLE_COLOR color, const QPalette& palette) {
  if ((color & 0xFF000000u) == 0) return toQColor(color);
  if ((color & 0xFF000000u) != 0x80000000u || (color & 0x00FFFFFFu) > 30)
    throw std::invalid_argument("not an OLE colour");
  switch (color & 0xFFu) {
    case 5: return palette.color(QPalette::Base);         // COLOR_WINDOW
    case 8: return palette.color(QPalette::WindowText);   // COLOR_WINDOWTEXT
    case 15: return palette.color(QPalette::Button);      // COLOR_BTNFACE
    default: return palette.color(QPalette::Window);
  }
}

// The framework's cursor numbers: its own below zero, the control's
// registered ones (20 to 23) above.
Qt::CursorShape CursorShapeFor(int16_t number) {
  switch (number) {
    case -1: return Qt::BlankCursor;
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11:
    case -17: return Qt::WaitCursor;
    case -12: return Qt::ClosedHandCursor;
    case -13:
    case -18: return Qt::ForbiddenCursor;
    case -14: return Qt::SplitHCursor;
    case -15: return Qt::SplitVCursor;
    case -16: return Qt::DragCopyCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

TActiveFormX::TActiveFormX(QWidget* parent) : QWidget(parent) {
  setObjectName("ActiveFormX");
  // The form as designed: 808 x 634 at (401, 242), then fitted to its map.
  setGeometry(401, 242, 808, 634);
  setWindowTitle("ActiveFormX");
  font_ = {"MS Sans Serif", -11, 1, clWindowText, false, false, false, false};
  SetFont(font_);
  SetColor(color_);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::ClickFocus);

  zelmap1 = new Tzelmap(this);
  zelmap1->setObjectName("zelmap1");
  zelmap1->move(0, 0);
  zelmap1->installEventFilter(this);
  FitToMap();

  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &TActiveFormX::FocusChanged);
  // The form's create comes before any container could listen: it is told
  // once the container has had the chance to connect.
  QTimer::singleShot(0, this, [this] {
    if (OnCreate) OnCreate();
  });
}

TActiveFormX::~TActiveFormX() {
  // Nothing of the application reaches a form half destroyed.
  qApp->removeEventFilter(this);
  disconnect(qApp, nullptr, this, nullptr);
  if (OnDestroy) OnDestroy();
  OnActivate = OnClick = OnCreate = OnDblClick = OnDestroy = OnDeactivate = OnPaint = nullptr;
  OnKeyPress = nullptr;
  // The map control's shutdown (session log footer, object file) runs while
  // the form is still whole.
  delete zelmap1;
  zelmap1 = nullptr;
  EventSinkChanged(nullptr);
}

void TActiveFormX::Initialize() {
  OnActivate = [this] { ActivateEvent(); };
  OnClick = [this] { ClickEvent(); };
  OnCreate = [this] { CreateEvent(); };
  OnDblClick = [this] { DblClickEvent(); };
  OnDestroy = [this] { DestroyEvent(); };
  OnDeactivate = [this] { DeactivateEvent(); };
  OnKeyPress = [this](int16_t& key) { KeyPressEvent(key); };
  OnPaint = [this] { PaintEvent(); };
  zelmap1->Events().OnGeofence = [this](const std::string& object, const std::string& fence, bool entering) {
    // Arguments last to first, as a sink reads them.
    com::Variant args[3] = {com::Variant::Bool(entering), com::Variant::String(cp1252::toUtf8(fence)),
                            com::Variant::String(object)};
    FireEvent(dispid::OnGeofence, args, 3);
  };
}

com::HRESULT TActiveFormX::EventSinkChanged(com::IUnknown* sink) {
  com::IDispatch* events = nullptr;
  if (sink && FAILED(sink->QueryInterface(DIID_IActiveFormXEvents, reinterpret_cast<void**>(&events))))
    return com::CONNECT_E_CANNOTCONNECT;
  if (eventSink_) eventSink_->Release();
  eventSink_ = events;
  return com::S_OK;
}

// ------------------------------------------------------------ events

void TActiveFormX::ActivateEvent() { FireEvent(dispid::OnActivate); }
void TActiveFormX::ClickEvent() { FireEvent(dispid::OnClick); }
void TActiveFormX::CreateEvent() { FireEvent(dispid::OnCreate); }
void TActiveFormX::DblClickEvent() { FireEvent(dispid::OnDblClick); }
void TActiveFormX::DestroyEvent() { FireEvent(dispid::OnDestroy); }
void TActiveFormX::DeactivateEvent() { FireEvent(dispid::OnDeactivate); }
void TActiveFormX::PaintEvent() { FireEvent(dispid::OnPaint); }

void TActiveFormX::KeyPressEvent(int16_t& key) {
  if (!eventSink_) return;
  int16_t value = key;
  com::Variant arg = com::Variant::I2Ref(&value);
  FireEvent(dispid::OnKeyPress, &arg, 1);
  // The form takes back the low byte of what the sink left.
  if (value != key) key = static_cast<int16_t>(value & 0xFF);
}

void TActiveFormX::FireEvent(com::DISPID id, com::Variant* args, uint32_t count) {
  if (!eventSink_) return;
  // The sink may disconnect itself, or release the control, while it runs.
  com::IDispatch* sink = eventSink_;
  sink->AddRef();
  ++firing_;
  com::DispParams params{args, count};
  sink->Invoke(id, com::DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  --firing_;
  sink->Release();
}

bool TActiveFormX::event(QEvent* e) {
  switch (e->type()) {
    // The host shows or hides the form; Qt's own hiding while it moves the
    // form into a site (once the form has a window: its messages center
    // may have needed one) is not the host's.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
      if (!reparenting_) visible_ = e->type() == QEvent::ShowToParent;
      break;
    case QEvent::ParentAboutToChange: reparenting_ = true; break;
    // Placed in a site: the form shows as its Visible property says.
    case QEvent::ParentChange:
      reparenting_ = false;
      if (parentWidget()) setVisible(visible_);
      break;
    default: break;
  }
  return QWidget::event(e);
}

bool TActiveFormX::eventFilter(QObject* watched, QEvent* e) {
  if (watched == zelmap1 && e->type() == QEvent::Resize) FitToMap();
  if (e->type() == QEvent::KeyPress && !resending_) return PreviewKey(watched, static_cast<QKeyEvent*>(e));
  return QWidget::eventFilter(watched, e);
}

bool TActiveFormX::PreviewKey(QObject* receiver, QKeyEvent* e) {
  auto* target = qobject_cast<QWidget*>(receiver);
  // A key that no control took goes on to its parent: the form has seen it.
  if (e == previewedKey_ && target == previewedParent_) {
    previewedParent_ = target ? target->parentWidget() : nullptr;
    return false;
  }
  // Without KeyPreview the form sees only the keys sent to itself.
  if (!target || !(target == this || (KeyPreview && Contains(target)))) return false;
  previewedKey_ = e;
  previewedParent_ = target->parentWidget();
  const QString text = e->text();
  if (text.size() != 1 || !OnKeyPress) return false;
  const int16_t sent = static_cast<int16_t>(text.at(0).unicode());
  int16_t key = sent;
  OnKeyPress(key);
  if (key == sent) return false;
  if (key != 0) {
    // The sink changed the key: the control gets the new one instead.
    QKeyEvent changed(QEvent::KeyPress, e->key(), e->modifiers(), QString(QChar(static_cast<uint8_t>(key))),
                      e->isAutoRepeat(), static_cast<ushort>(e->count()));
    resending_ = true;
    QCoreApplication::sendEvent(receiver, &changed);
    resending_ = false;
  }
  return true;
}

void TActiveFormX::FocusChanged(QWidget* old, QWidget* now) {
  const bool was = Contains(old), is = Contains(now);
  if (!was && is && OnActivate) OnActivate();
  if (was && !is && OnDeactivate) OnDeactivate();
}

bool TActiveFormX::Contains(const QWidget* widget) const { return widget && (widget == this || isAncestorOf(widget)); }

bool TActiveFormX::Active() const { return Contains(QApplication::focusWidget()); }

void TActiveFormX::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.end();
  if (OnPaint) OnPaint();
}

void TActiveFormX::mousePressEvent(QMouseEvent* e) {
  pressed_ = e->button() == Qt::LeftButton;
  QWidget::mousePressEvent(e);
}

void TActiveFormX::mouseReleaseEvent(QMouseEvent* e) {
  const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  pressed_ = false;
  if (click && OnClick) OnClick();
}

void TActiveFormX::mouseDoubleClickEvent(QMouseEvent* e) {
  pressed_ = false;
  if (e->button() == Qt::LeftButton && OnDblClick) OnDblClick();
}

// ------------------------------------------------------------ properties

void TActiveFormX::SetFormVisible(bool visible) {
  visible_ = visible;
  // Until a site holds it the form has no window to show.
  if (parentWidget()) setVisible(visible);
}

void TActiveFormX::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize) {
    FitToMap();
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TActiveFormX::FitToMap() {
  if (!autoSize_ || !zelmap1) return;
  if (zelmap1->FillsHost()) {
    // The map follows the form, which follows its site.
    setMinimumSize(zelmap1->minimumSize());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    setFixedSize(zelmap1->size());
  }
}

std::string TActiveFormX::Caption() const { return windowTitle().toStdString(); }

void TActiveFormX::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void TActiveFormX::SetColor(com::OLE_COLOR color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, ResolveColor(color, p));
  color_ = color;
  setPalette(p);
  update();
}

void TActiveFormX::SetFont(const com::FontValue& font) {
  QFont f(QString::fromStdString(font.Name));
  if (font.Height != 0) f.setPixelSize(std::abs(font.Height));
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, ResolveColor(font.Color, p));
  font_ = font;
  setFont(f);
  setPalette(p);
}

void TActiveFormX::SetPixelsPerInch(int32_t pixelsPerInch) {
  if (pixelsPerInch <= 0) throw std::invalid_argument("PixelsPerInch must be positive");
  pixelsPerInch_ = pixelsPerInch;
}

void TActiveFormX::SetCursorNumber(int16_t cursor) {
  cursor_ = cursor;
  if (cursor == 0)
    unsetCursor();
  else if (cursor >= crMapCross && cursor <= crPath)
    setCursor(MapCursorShape(cursor));
  else
    setCursor(CursorShapeFor(cursor));
}

void TActiveFormX::SetSiteRect(const QRect& rect) {
  // While AutoSize is on the fixed size wins over the proposed one.
  setGeometry(rect);
}

}  // namespace orvanta
