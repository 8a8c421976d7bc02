// The host's side of ActiveFormX: a site widget that creates the control by
// its class identifier through the registry file and the control library,
// places the control's window in itself, connects an event sink and reads
// and writes the control's properties through its dispatch interface. What
// a host gets from importing the type library.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "component/active_orvanta_tlb.h"

namespace orvanta::activeOrvanta_TLB {

class TActiveFormX : public QWidget {
  Q_OBJECT
 public:
  explicit TActiveFormX(QWidget* parent = nullptr);
  ~TActiveFormX() override;  // releases the control

  // Creates the control, places its window at the site's top-left corner
  // and connects the events. A failure leaves the site empty.
  HRESULT CreateControl();
  // Lets the control go: its form and map control shut down. S_FALSE when
  // there is no control (never created, or already released).
  HRESULT Release();

  IActiveFormX* ControlInterface() const { return control_; }
  QWidget* ControlWindow() const { return window_.data(); }

  // A property by DISPID through Invoke; DISP_E_EXCEPTION with the
  // accessor's result in `failure` when the control refuses it.
  HRESULT GetProperty(DISPID id, Variant& value, HRESULT* failure = nullptr);
  HRESULT SetProperty(DISPID id, const Variant& value, HRESULT* failure = nullptr);

  // The control's events; each runs when assigned.
  std::function<void()> OnActivate, OnClick, OnCreate, OnDblClick, OnDestroy, OnDeactivate, OnPaint;
  std::function<void(int16_t& key)> OnKeyPress;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class EventSink;
  // The site's rectangle goes to the control, which decides its size; the
  // site follows what the control took.
  void PlaceControl();
  void Dispatched(DISPID id, Variant* args, uint32_t count);

  IActiveFormX* control_ = nullptr;
  IConnectionPoint* connection_ = nullptr;
  IWidgetObject* widgetObject_ = nullptr;
  QPointer<QWidget> window_;  // the control owns it
  EventSink* sink_ = nullptr;
  uint32_t cookie_ = 0;
  bool placing_ = false;
};

}  // namespace orvanta::activeOrvanta_TLB
