/*
 * Hosts the control in a Qt widget. CreateControl obtains the object and its window, makes the
 * window a child of the site and then connects a sink. Properties go out through Invoke; events
 * come back through the sink to Dispatched, which runs the host's handlers. Release empties the
 * control pointers but keeps the sink, so the same site can create a control again.
 */
#include "activex/container/active_form_x.h"

#include "activex/container/com_runtime.h"

namespace orvanta::activeOrvanta_TLB {

// Receives IActiveFormXEvents and hands each event to the site.
class TActiveFormX::EventSink final : public IDispatch {
 public:
  explicit EventSink(TActiveFormX* site) : site_(site) {}
  // A control that outlives the site may still hold the sink; from here on Invoke answers S_OK and
  // passes nothing on.
  void Detach() { site_ = nullptr; }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID_IActiveFormXEvents) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetIDsOfNames(const std::string*, uint32_t, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, uint16_t, DispParams* params, Variant*, ExcepInfo*, uint32_t*) override {
    if (site_) site_->Dispatched(id, params ? params->args : nullptr, params ? params->count : 0);
    return S_OK;
  }

 private:
  ~EventSink() = default;
  TActiveFormX* site_;
  // The first reference is the site's own, given back in its destructor; the private destructor
  // leaves Release to delete the sink.
  uint32_t refs_ = 1;
};

TActiveFormX::TActiveFormX(QWidget* parent) : QWidget(parent) {}

TActiveFormX::~TActiveFormX() {
  // Comes before Detach, so a destroy event fired by this release still reaches the host's
  // handler.
  Release();
  if (sink_) {
    sink_->Detach();
    sink_->Release();
  }
}

HRESULT TActiveFormX::CreateControl() {
  if (control_) return S_FALSE;
  HRESULT hr = CoCreateInstance(CLSID_ActiveFormX, nullptr, IID_IActiveFormX, reinterpret_cast<void**>(&control_));
  if (FAILED(hr)) return hr;
  hr = control_->QueryInterface(IID_IWidgetObject, reinterpret_cast<void**>(&widgetObject_));
  QWidget* window = nullptr;
  if (SUCCEEDED(hr)) hr = widgetObject_->GetWidget(&window);
  // Release gives back whatever was obtained before the failure, so a later call starts from an
  // empty site.
  if (FAILED(hr)) {
    Release();
    return hr;
  }
  window_ = window;
  window_->setParent(this);
  PlaceControl();

  // The form announces its creation from a zero timer, so a sink connected before returning to the
  // event loop is in time for OnCreate. A control without this connection point still counts as
  // created.
  IConnectionPointContainer* points = nullptr;
  if (SUCCEEDED(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
    points->FindConnectionPoint(DIID_IActiveFormXEvents, &connection_);
    points->Release();
  }
  if (connection_) {
    if (!sink_) sink_ = new EventSink(this);
    connection_->Advise(sink_, &cookie_);
  }
  return S_OK;
}

HRESULT TActiveFormX::Release() {
  if (!control_) return S_FALSE;
  // The sink stays connected to the end, so the control's destroy event
  // reaches the host; the control lets it go as it goes.
  if (connection_) connection_->Release();
  if (widgetObject_) widgetObject_->Release();
  // The members are emptied before the final release because the destroy event can run host code:
  // a handler calling Release again gets S_FALSE instead of releasing twice.
  IActiveFormX* control = control_;
  control_ = nullptr;
  connection_ = nullptr;
  widgetObject_ = nullptr;
  window_ = nullptr;
  cookie_ = 0;
  control->Release();
  return S_OK;
}

HRESULT TActiveFormX::GetProperty(DISPID id, Variant& value, HRESULT* failure) {
  if (!control_) return E_UNEXPECTED;
  ExcepInfo error;
  HRESULT hr = control_->Invoke(id, DISPATCH_PROPERTYGET, nullptr, &value, &error, nullptr);
  if (failure) *failure = error.scode;
  return hr;
}

HRESULT TActiveFormX::SetProperty(DISPID id, const Variant& value, HRESULT* failure) {
  if (!control_) return E_UNEXPECTED;
  Variant argument = value;
  DispParams params{&argument, 1};
  ExcepInfo error;
  // A font is put by reference, other values by value.
  const uint16_t flags = value.vt == VT_FONT ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
  HRESULT hr = control_->Invoke(id, flags, &params, nullptr, &error, nullptr);
  if (failure) *failure = error.scode;
  return hr;
}

void TActiveFormX::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceControl();
}

void TActiveFormX::PlaceControl() {
  if (!widgetObject_ || !window_ || placing_) return;
  placing_ = true;
  RECT site{0, 0, width(), height()};
  widgetObject_->SetObjectRects(&site);
  // A control that keeps 808 x 634 in a 400 x 300 site makes the site grow to 808 x 634. That
  // resize can come back through resizeEvent, where placing_ stops the recursion.
  if (window_->size() != size()) resize(window_->size());
  placing_ = false;
}

void TActiveFormX::Dispatched(DISPID id, Variant* args, uint32_t count) {
  auto run = [](const std::function<void()>& handler) {
    if (handler) handler();
  };
  switch (id) {
    case dispid::OnActivate: run(OnActivate); break;
    case dispid::OnClick: run(OnClick); break;
    case dispid::OnCreate: run(OnCreate); break;
    case dispid::OnDblClick: run(OnDblClick); break;
    case dispid::OnDestroy: run(OnDestroy); break;
    case dispid::OnDeactivate: run(OnDeactivate); break;
    case dispid::OnPaint: run(OnPaint); break;
    case dispid::OnKeyPress:
      // The handler writes straight into the control's variable: changing 97 to 65 makes the form
      // resend "A", and 0 drops the key.
      if (OnKeyPress && count == 1 && args[0].vt == (VT_I2 | VT_BYREF) && args[0].piVal) OnKeyPress(*args[0].piVal);
      break;
    default: break;
  }
}

}  // namespace orvanta::activeOrvanta_TLB
