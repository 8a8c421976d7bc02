// TActiveFormX, the ActiveForm: a borderless form holding the map control
// zelmap1 at its top-left corner and, while AutoSize is on, sized to it
// whatever size its site proposes. Its own events (activate, click, create,
// double click, destroy, deactivate, key press, paint) become the control's
// events once Initialize has wired them, and reach the container's sink
// while one is connected.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "component/active_orvanta_tlb.h"

namespace orvanta {

class Tzelmap;

class TActiveFormX : public QWidget {
  Q_OBJECT
 public:
  explicit TActiveFormX(QWidget* parent = nullptr);
  ~TActiveFormX() override;

  // Connects the form's own events to the handlers that fire the control's.
  void Initialize();
  // The container's event sink: kept as an IActiveFormXEvents reference;
  // none clears it. CONNECT_E_CANNOTCONNECT for a sink without that interface.
  com::HRESULT EventSinkChanged(com::IUnknown* sink);
  bool HasEventSink() const { return eventSink_ != nullptr; }
  // The control has no property pages.
  void DefinePropertyPages() {}
  // An event is on its way to the sink: the form must outlive it.
  bool Firing() const { return firing_ > 0; }

  Tzelmap* zelmap1 = nullptr;

  // The form's events, as the framework has them.
  std::function<void()> OnActivate, OnClick, OnCreate, OnDblClick, OnDestroy, OnDeactivate, OnPaint;
  std::function<void(int16_t& key)> OnKeyPress;

  // Properties Qt has no use for, kept as written.
  bool AutoScroll = false;
  int32_t AxBorderStyle = activeOrvanta_TLB::afbNone;
  bool KeyPreview = false;
  int32_t PrintScale = activeOrvanta_TLB::poProportional;
  bool Scaled = true;
  std::string HelpFile;
  bool DoubleBuffered = false;
  int32_t HelpType = activeOrvanta_TLB::htContext;
  std::string HelpKeyword;

  // Properties with an effect. Setters throw std::invalid_argument for a
  // value the property cannot take.
  bool FormVisible() const { return visible_; }
  void SetFormVisible(bool visible);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  com::OLE_COLOR Color() const { return color_; }
  void SetColor(com::OLE_COLOR color);
  const com::FontValue& Font() const { return font_; }
  void SetFont(const com::FontValue& font);
  int32_t PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int32_t pixelsPerInch);
  bool Active() const;
  bool DropTarget() const { return acceptDrops(); }
  void SetDropTarget(bool dropTarget) { setAcceptDrops(dropTarget); }
  bool AlignDisabled() const { return false; }
  int32_t VisibleDockClientCount() const { return 0; }
  int16_t CursorNumber() const { return cursor_; }
  void SetCursorNumber(int16_t cursor);

  // The site proposes where the form goes and how large it is.
  void SetSiteRect(const QRect& rect);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The handlers Initialize connects; each fires its event at the sink.
  void ActivateEvent();
  void ClickEvent();
  void CreateEvent();
  void DblClickEvent();
  void DestroyEvent();
  void DeactivateEvent();
  void KeyPressEvent(int16_t& key);
  void PaintEvent();
  void FireEvent(com::DISPID id, com::Variant* args = nullptr, uint32_t count = 0);

  // A character key on its way to the form or, with KeyPreview, to any
  // control in it; true when the form took it.
  bool PreviewKey(QObject* receiver, QKeyEvent* key);
  void FocusChanged(QWidget* old, QWidget* now);
  bool Contains(const QWidget* widget) const;
  void FitToMap();

  com::IDispatch* eventSink_ = nullptr;
  int firing_ = 0;
  bool visible_ = true;
  bool reparenting_ = false;
  bool autoSize_ = true;
  com::OLE_COLOR color_ = activeOrvanta_TLB::clBtnFace;
  com::FontValue font_;
  int32_t pixelsPerInch_ = 96;
  int16_t cursor_ = 0;
  bool pressed_ = false;
  bool resending_ = false;  // a key the sink changed is on its way again
  const QKeyEvent* previewedKey_ = nullptr;
  const QWidget* previewedParent_ = nullptr;
};

}  // namespace orvanta
